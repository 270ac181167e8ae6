// zuvuri-card: blank cards, the virtual reader, dumps and explanations of cards
// (TCardTool), issuing, disabling and the blacklist (TIssuingTool), and guest stays
// and the card check (TGuestTool).
#include "card/tool/uCardTool.h"
#include "command_doc/zuvuri-card.h"
#include "config/uCommandInfo.h"
#include "config/uProgramFolder.h"
#include "config/uSettings.h"
#include "issuing/tool/uGuestTool.h"
#include "issuing/tool/uIssuingTool.h"
#include "issuing/tool/uRecordsCommand.h"

#include <QCoreApplication>
#include <QFileInfo>

// Handles information requests first, then takes --home out of the arguments, settles the program
// folder, loads the settings and hands the command to the first tool that claims it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    // A negative code means the arguments asked for no such information and the run goes on.
    if (const int code = AnswerCommandInfo(args, QStringLiteral("zuvuri-card"), kCommandHelp); code >= 0)
        return code;
    const QString synopsis = QString::fromUtf8(kCommandSynopsis).trimmed();
    TCardTool cardTool(out, err, synopsis);
    QString homeOption;
    const int home = args.indexOf(QStringLiteral("--home"));
    // The option may stand anywhere. It is removed with its value, so "a --home dir b" leaves "a
    // b" for the tools. Without a value, the card tool is run with an empty command.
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
    if (TIssuingTool::Runs(command))
        return TIssuingTool(out, err, synopsis).Run(command, args);
    if (TGuestTool::Runs(command))
        return TGuestTool(out, err, synopsis).Run(command, args);
    if (TRecordsCommand::Runs(command)) return TRecordsCommand(out, err).Run(args);
    // The card tool gets whatever no other tool claimed, including an empty command.
    return cardTool.Run(command, args);
}
