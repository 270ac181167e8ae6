#pragma once
// Where a window of the program opens: inside the part of its screen that windows
// may use (without the desktop's panels), no larger than that part and never below
// its own minimum size, centred on the window it belongs to (the main window) or
// else on the screen. A size remembered from a larger screen is made to fit too.
class QWidget;

void FitOnScreen(QWidget* window);
