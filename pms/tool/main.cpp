// zuvuri-pms: the key interface service (see TPmsService and packaging/man/zuvuri-pms.txt).
#include "command_doc/zuvuri-pms.h"
#include "config/uQtStart.h"
#include "pms/tool/uPmsCommands.h"

#include <QCoreApplication>
#include <QTextStream>

// The order counts: PrepareQtStart runs before the application object exists, and the commands are
// registered before Run. Run gets the arguments without the program's name, and its result becomes
// the exit code.
int main(int argc, char** argv)
{
    PrepareQtStart();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(ZV_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);
    TCommandRegistry registry(QStringLiteral("zuvuri-pms"), kCommandHelp, QString::fromUtf8(kCommandSynopsis));
    AddZuvuriPmsCommands(registry);
    return registry.Run(app.arguments().mid(1), out, err);
}
