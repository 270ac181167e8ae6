// zuvuri-card: blank cards, the virtual reader, dumps and explanations of cards and the
// simulated lock (card/tool), issuing, disabling and the blacklist, guest stays, the
// card check and the record cards (issuing/tool).
#include "command_doc/zuvuri-card.h"
#include "tools/zuvuri-card/uCardCommands.h"

#include "config/uQtStart.h"
#include "db/udmMain.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    PrepareQtStart();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    TCommandRegistry registry(QStringLiteral("zuvuri-card"), kCommandHelp, QString::fromUtf8(kCommandSynopsis));
    AddZuvuriCardCommands(registry);
    const int code = registry.Run(app.arguments().mid(1), out, err);
    // Work that went on past a failed statement is no success.
    if (code == 0 && FailedStatementCount() > 0) {
        err << "zuvuri-card: a statement of this command failed (see above)" << Qt::endl;
        return 1;
    }
    return code;
}
