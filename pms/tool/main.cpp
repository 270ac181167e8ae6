// zuvuri-pms: the key interface service (see TPmsService and packaging/man/zuvuri-pms.txt).
#include "command_doc/zuvuri-pms.h"
#include "config/uCommandInfo.h"
#include "config/uProgramFolder.h"
#include "db/udmMain.h"
#include "pms/uPmsService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <csignal>

namespace {
void Quit(int) { QCoreApplication::quit(); }

int Usage(QTextStream& err, const QString& why)
{
    err << "zuvuri-pms: " << why << "\nusage: " << QString::fromUtf8(kCommandSynopsis).trimmed()
        << "\nTry 'zuvuri-pms --help' for more." << Qt::endl;
    return 2;
}
}  // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (const int code = AnswerCommandInfo(args, QStringLiteral("zuvuri-pms"), kCommandHelp); code >= 0)
        return code;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(ZV_VERSION));
    QTextStream err(stderr);
    QString home;
    if (!args.isEmpty()) {
        if (args.size() != 2 || args.first() != QLatin1String("--home")) return Usage(err, QStringLiteral("unknown arguments"));
        home = args.at(1);
        if (!QFileInfo(home).isDir()) return Usage(err, QStringLiteral("%1: no such folder").arg(home));
    }
    ResolveProgramHome(home);
    TdmMain dm;
    dm.OpenExistingOnly();
    if (!dm.Create()) {
        err << "zuvuri-pms: the database cannot be opened" << Qt::endl;
        return 1;
    }
    TPmsService service(err);
    QString error;
    if (!service.Start(&error)) {
        err << "zuvuri-pms: " << error << Qt::endl;
        return 1;
    }
    // systemd stops the service with SIGTERM: leave the event loop and close cleanly.
    std::signal(SIGTERM, Quit);
    std::signal(SIGINT, Quit);
    return app.exec();
}
