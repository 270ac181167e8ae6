#pragma once
// The start-up sequence of the program, kept apart from main() so tests can run it.
class QApplication;

// Reads the command line (--home DIR), shows the splash, creates the data module,
// runs the login and the main window. Returns the exit code.
int RunApplication(QApplication& app);
