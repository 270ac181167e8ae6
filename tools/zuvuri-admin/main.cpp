// zuvuri-admin: backup, restore and the operator log (TAdminTool) and the export of
// the data query's pages (AddExportCommand) from the command line.
#include "command_doc/zuvuri-admin.h"
#include "config/uCommandInfo.h"
#include "db/tool/uAdminTool.h"
#include "operators/uCommandLogin.h"
#include "reports/tool/uExportCommand.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    // --help and --version before anything starts (no display, folder or database).
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (const int code = AnswerCommandInfo(args, QStringLiteral("zuvuri-admin"), kCommandHelp); code >= 0)
        return code;
    // PDF pages are painted with fonts, which need a GUI application (no display:
    // the offscreen platform).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    TAdminTool tool(out, err, QString::fromUtf8(kCommandSynopsis).trimmed(), CheckCommandLineOperator);
    AddExportCommand(tool);
    return tool.Run(app.arguments().mid(1));
}
