#pragma once
// Where a window of the program opens: inside the part of its screen that windows
// may use (without the desktop's panels), no larger than that part and never below
// its own minimum size, centred on the window it belongs to (the main window) or
// else on the screen. A size remembered from a larger screen is made to fit too.
class QWidget;

// The window is placed again this long after it is placed, once the window manager
// has framed it (the frame's size is known only then); a grown window keeps its centre.
constexpr int kFramedAfterMs = 200;

void FitOnScreen(QWidget* window);
