// zuvuri-admin: backup, restore and export from the command line (see TAdminTool).
#include "reports/tool/uAdminTool.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    // PDF pages are painted with fonts, which need a GUI application (no display:
    // the offscreen platform).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    TAdminTool tool(out, err);
    return tool.Run(app.arguments().mid(1));
}
