// zuVuri: start-up. Splash, data module (settings, language, database), operator
// login, then the main window and the message loop.
#include "app/ui/uStartup.h"
#include "command_doc/zuvuri.h"
#include "config/uCommandOptions.h"
#include "config/uCommandRegistry.h"
#include "config/uQtStart.h"

#include <QApplication>

int main(int argc, char** argv)
{
    PrepareQtStart();
    // The command line is read before the application connects to a display.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    TCommandRegistry registry(QStringLiteral("zuvuri"), kCommandHelp, QString::fromUtf8(kCommandSynopsis));
    TCommandOption home = HomeOption();
    home.Help = QStringLiteral("Use DIR as the program folder (--create-only makes it).");
    registry.Add({QString(), {}, QStringLiteral("The desk program."), {},
                  {home,
                   {QStringLiteral("--startup-time"), {}, QStringLiteral("Print the time from start to the login dialog and quit there.")},
                   {QStringLiteral("--create-only"), {},
                    QStringLiteral("Make the program folder, Setup.ini and the database without a window, then quit.")},
                   // Qt's own, read by the application from the same command line.
                   {QStringLiteral("--platform"), QStringLiteral("NAME"),
                    QStringLiteral("Qt's platform plugin (xcb, wayland, offscreen)."), false, false,
                    QStringLiteral("-platform")},
                   {QStringLiteral("--style"), QStringLiteral("NAME"), QStringLiteral("Qt's widget style (Fusion)."), false,
                    false, QStringLiteral("-style")}}},
                 [&argc, argv](TCommandRun& run) {
                     const TStartOptions options{run.Value(QStringLiteral("--home")), run.Has(QStringLiteral("--startup-time")),
                                                 run.Has(QStringLiteral("--create-only"))};
                     // Making a hotel shows no window: it works without a display.
                     if (options.CreateOnly && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                         qputenv("QT_QPA_PLATFORM", "offscreen");
                     if (const QString why = NoDisplayReason(); !why.isEmpty() && !run.Has(QStringLiteral("--platform")))
                         return run.Fail(why);
                     ExitOnQtFatal(run.Program());
                     QApplication app(argc, argv);
                     QApplication::setApplicationName(QStringLiteral("zuVuri"));
                     QApplication::setApplicationVersion(QStringLiteral(ZV_VERSION));
                     // The menu entry's name, which desktops match to the window (its icon, its name).
                     QGuiApplication::setDesktopFileName(QStringLiteral(ZV_DESKTOP_ID));
                     return RunApplication(app, options);
                 });
    QTextStream out(stdout);
    QTextStream err(stderr);
    return registry.Run(args, out, err);
}
