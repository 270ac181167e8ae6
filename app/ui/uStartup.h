#pragma once
// The start-up sequence of the program, kept apart from main() so tests can run it.
#include <QString>

class QApplication;

// What the command line asked of the start.
struct TStartOptions {
    QString Home;              // --home DIR (empty: not given)
    bool StartupTime = false;  // --startup-time: print the time to the login dialog and quit there
    bool CreateOnly = false;   // --create-only: Setup.ini and the database, no window, then quit
};

// Shows the splash, creates the data module, runs the login and the main window (or
// only makes the hotel for --create-only). Returns the exit code.
int RunApplication(QApplication& app, const TStartOptions& options);
