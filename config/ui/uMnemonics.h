#pragma once
// The Alt+letter keys of a window: which letter two or more controls shown in it
// answer to (buttons, labels of an entry, the main window's menus), so that none of
// them is pressed by mistake for another.
#include <QStringList>

class QWidget;

// One line per clash: "Alt+C: bbtnCheckIn, bbtnCancel". Empty when there is none.
QStringList MnemonicClashes(const QWidget& window);
