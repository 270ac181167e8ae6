/*
 * Registers the desk program as a single command: its help, its options and the work to run, which
 * the caller hands in, so the grammar can be used without the application's windows.
 */
#include "app/uDeskCommand.h"

#include "config/uCommandOptions.h"

void AddZuvuriCommand(TCommandRegistry& registry, TFunctionCommand::TWork work)
{
    // This is a local copy of the common option, so the help text set on the next line does not
    // reach other users of HomeOption().
    TCommandOption home = HomeOption();
    home.Help = QStringLiteral("Use DIR as the program folder (--create-only makes it).");
    registry.Add({QString(),
                  {},
                  QStringLiteral("The desk program."),
                  {},
                  {home,
                   {QStringLiteral("--startup-time"),
                    {},
                    QStringLiteral("Print the time from start to the login dialog and quit there.")},
                   {QStringLiteral("--create-only"),
                    {},
                    QStringLiteral("Make the program folder, Setup.ini and the database without a window, then quit.")},
                   // Qt's own, read by the application from the same command line.
                   {QStringLiteral("--platform"), QStringLiteral("NAME"),
                    QStringLiteral("Qt's platform plugin (xcb, wayland, offscreen)."), false, false,
                    QStringLiteral("-platform")},
                   {QStringLiteral("--style"), QStringLiteral("NAME"), QStringLiteral("Qt's widget style (Fusion)."),
                    false, false, QStringLiteral("-style")}}},
                 std::move(work));
}
