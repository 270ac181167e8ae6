#pragma once
// The buttons of an operation are disabled while it runs: a second click that
// arrives meanwhile (a fast double click, a click during a box the operation shows)
// is dropped instead of running the operation twice.
#include <QList>
#include <QPointer>

#include <initializer_list>

class QAbstractButton;

class TBusyButtons {
public:
    explicit TBusyButtons(std::initializer_list<QAbstractButton*> buttons);
    // Delivers the input that arrived while the buttons were disabled, so that it is
    // dropped, then enables the buttons again.
    ~TBusyButtons();
    TBusyButtons(const TBusyButtons&) = delete;
    TBusyButtons& operator=(const TBusyButtons&) = delete;

private:
    QList<QPointer<QAbstractButton>> m_buttons;
};
