// zuvuri-pms: the key interface service (see TPmsService and packaging/man/zuvuri-pms.txt).
#include "command_doc/zuvuri-pms.h"
#include "config/uCommandInfo.h"
#include "config/uProgramFolder.h"
#include "db/udmMain.h"
#include "pms/uPmsCheck.h"
#include "pms/uPmsService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <csignal>
#include <systemd/sd-daemon.h>

namespace {
void Quit(int) { QCoreApplication::quit(); }

int Usage(QTextStream& err, const QString& why)
{
    err << "zuvuri-pms: " << why << "\nusage: " << QString::fromUtf8(kCommandSynopsis).trimmed()
        << "\nTry 'zuvuri-pms --help' for more." << Qt::endl;
    return 2;
}

struct TOptions {
    QString Home;
    bool Check = false;
};

// Empty when the words read; else why not.
QString ReadOptions(const QStringList& args, TOptions* options)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& word = args.at(i);
        if (word == QLatin1String("--check")) {
            options->Check = true;
        } else if (word == QLatin1String("--home")) {
            if (i + 1 >= args.size())
                return QStringLiteral("--home needs a folder");
            options->Home = args.at(++i);
            if (!QFileInfo(options->Home).isDir())
                return QStringLiteral("%1: no such folder").arg(options->Home);
        } else {
            return QStringLiteral("unknown argument %1").arg(word);
        }
    }
    return QString();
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
    TOptions options;
    if (const QString why = ReadOptions(args, &options); !why.isEmpty())
        return Usage(err, why);
    ResolveProgramHome(options.Home);
    // Until the service runs, its boxes (the settings, the database) go to the journal
    // with their priorities too.
    TPmsJournal journal(err, TPmsJournal::JournalStream());
    const TPmsPrompter startPrompter([&journal](TMsgKind kind, const QString& text) {
        journal.Write(kind == TMsgKind::Error ? TPmsPriority::Error : TPmsPriority::Warning, text.simplified());
    });
    TdmMain dm;
    dm.OpenExistingOnly();
    if (!dm.Create()) {
        journal.Write(TPmsPriority::Error, QStringLiteral("the database cannot be opened"));
        return 1;
    }
    if (options.Check) {
        QTextStream out(stdout);
        const int problems = CheckPmsSetup(out);
        if (problems > 0) {
            err << "zuvuri-pms: not ready: " << problems << (problems == 1 ? " problem" : " problems") << Qt::endl;
            return 1;
        }
        out << "ready: the service may be enabled (systemctl enable --now zuvuri-pms)" << Qt::endl;
        return 0;
    }
    TPmsService service(err);
    QString error;
    if (!service.Start(&error)) {
        journal.Write(TPmsPriority::Error, error);
        return 1;
    }
    // systemd stops the service with SIGTERM: leave the event loop and close cleanly.
    std::signal(SIGTERM, Quit);
    std::signal(SIGINT, Quit);
    // Type=notify: the service is ready once it listens (or, as a client, connects).
    sd_notify(0, "READY=1");
    const int code = app.exec();
    sd_notify(0, "STOPPING=1");
    return code;
}
