// zuvuri-admin: backup, restore and the operator log (db/tool) and the export of the
// data query's pages (reports/tool) from the command line.
#include "command_doc/zuvuri-admin.h"
#include "tools/zuvuri-admin/uAdminCommands.h"

#include "config/uQtStart.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    PrepareQtStart();
    // PDF pages are painted with fonts, which need a GUI application (no display:
    // the offscreen platform).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    TCommandRegistry registry(QStringLiteral("zuvuri-admin"), kCommandHelp, QString::fromUtf8(kCommandSynopsis));
    AddZuvuriAdminCommands(registry);
    return registry.Run(app.arguments().mid(1), out, err);
}
