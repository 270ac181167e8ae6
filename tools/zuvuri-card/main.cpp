// zuvuri-card: blank cards, the virtual reader, dumps and explanations of cards
// (TCardTool), issuing, disabling and the blacklist (TIssuingTool), and guest stays
// and the card check (TGuestTool).
#include "card/tool/uCardTool.h"
#include "command_doc/zuvuri-card.h"
#include "config/uCommandInfo.h"
#include "config/uProgramFolder.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "issuing/tool/uGuestTool.h"
#include "issuing/tool/uIssuingTool.h"
#include "issuing/tool/uRecordsCommand.h"
#include "issuing/tool/uToolSession.h"

#include <QCoreApplication>
#include <QFileInfo>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (const int code = AnswerCommandInfo(args, QStringLiteral("zuvuri-card"), kCommandHelp); code >= 0)
        return code;
    const QString synopsis = QString::fromUtf8(kCommandSynopsis).trimmed();
    TCardTool cardTool(out, err, synopsis);
    QString homeOption;
    const int home = args.indexOf(QStringLiteral("--home"));
    if (home >= 0) {
        if (home + 1 >= args.size())
            return cardTool.Run(QString(), {});
        homeOption = args.at(home + 1);
        if (!QFileInfo(homeOption).isDir()) {
            err << "zuvuri-card: " << homeOption << ": no such folder" << Qt::endl;
            return 1;
        }
        args.remove(home, 2);
    }
    ResolveProgramHome(homeOption);
    LoadSettings();
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    int code;
    if (TIssuingTool::Runs(command))
        code = TIssuingTool(out, err, synopsis).Run(command, args);
    else if (TGuestTool::Runs(command))
        code = TGuestTool(out, err, synopsis).Run(command, args);
    else if (TRecordsCommand::Runs(command))
        code = TRecordsCommand(out, err).Run(args);
    else if (command == QLatin1String("lock")) {
        // The simulated lock knows this system (its system code) from the database.
        TToolSession session(err, false);
        code = session.Connect() ? cardTool.Run(command, args) : 1;
    } else
        code = cardTool.Run(command, args);
    // Work that went on past a failed statement is no success.
    if (code == 0 && FailedStatementCount() > 0) {
        err << "zuvuri-card: a statement of this command failed (see above)" << Qt::endl;
        return 1;
    }
    return code;
}
