// zuVuri: start-up. Splash, data module (settings, language, database), operator
// login, then the main window and the message loop.
#include "app/uDeskCommand.h"
#include "app/ui/uStartup.h"
#include "command_doc/zuvuri.h"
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
    AddZuvuriCommand(registry, [&argc, argv](TCommandRun& run) {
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
