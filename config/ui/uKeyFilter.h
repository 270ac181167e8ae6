#pragma once
// Edits that accept only some characters: anything else typed or pasted is
// dropped, as the classic key-press filters did; optionally shown in upper case.
#include <QValidator>

class QLineEdit;

class TKeyFilter : public QValidator {
    Q_OBJECT
public:
    // allowed: every accepted character, listed one by one.
    TKeyFilter(const QString& allowed, bool upperCase, QObject* parent);
    State validate(QString& input, int& pos) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_allowed;
    bool m_upper;
};

// Letters A to Z, a to z and digits.
void AcceptLettersAndDigits(QLineEdit* edit);
// Hexadecimal digits, shown in upper case.
void AcceptHexDigits(QLineEdit* edit);
// A double click on the edit selects all its text.
void SelectAllOnDoubleClick(QLineEdit* edit);
