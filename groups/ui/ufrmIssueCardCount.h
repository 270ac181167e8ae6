#pragma once
// "Issue Card Count": the number of cards each room gets. OK with an empty count (or
// 0) is refused with a message and the dialog stays open; a count above the limit
// is the limit.
#include "config/ui/ufrmBase.h"

class QLineEdit;
class QPushButton;

class TfrmIssueCardCount : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmIssueCardCount(QWidget* parent = nullptr);
    void Accept();
    // The count after OK.
    int Count() const { return m_count; }

    QLineEdit* edtIssueCards;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    int m_count = 1;
};
