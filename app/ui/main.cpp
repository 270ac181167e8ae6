// zuVuri: start-up. Splash, data module (settings, language, database), operator
// login, then the main window and the message loop.
#include "app/ui/uStartup.h"
#include "command_doc/zuvuri.h"
#include "config/uCommandInfo.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Answered before the application connects to a display.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (const int code = AnswerCommandInfo(args, QStringLiteral("zuvuri"), kCommandHelp); code >= 0)
        return code;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zuVuri"));
    QApplication::setApplicationVersion(QStringLiteral(ZV_VERSION));
    // The menu entry's name, which desktops match to the window (its icon, its name).
    QGuiApplication::setDesktopFileName(QStringLiteral(ZV_DESKTOP_ID));
    return RunApplication(app);
}
