/*
 * Restricts line edits in two stages that share one list of characters. The event filter drops a
 * refused key before the edit acts on it, and validate cleans whatever text arrives by other ways,
 * such as a paste. The helper functions create these objects as children of the edit, which
 * therefore owns them.
 */
#include "config/ui/uKeyFilter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace {
const QString kDigits = QStringLiteral("0123456789");
const QString kUpper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

class TDoubleClickSelects : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
                // After the edit's own handling, which would select one word only.
                QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
            }
        return false;
    }
};
}  // namespace

TKeyFilter::TKeyFilter(const QString& allowed, bool upperCase, QObject* parent)
    : QValidator(parent), m_allowed(allowed), m_upper(upperCase)
{
    // Only a line edit as parent gets the key stage; with another parent just validate works.
    if (auto* edit = qobject_cast<QLineEdit*>(parent))
        edit->installEventFilter(this);
}

bool TKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // A key that is not accepted is dropped before the edit sees it: typed over a
    // selection it would otherwise remove the selected text.
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without printable text, such as arrows or Backspace, must pass or the edit could
        // not be operated.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            const QChar c = m_upper ? text.at(0).toUpper() : text.at(0);
            if (!m_allowed.contains(c))
                return true;
        }
    }
    return QValidator::eventFilter(watched, event);
}

QValidator::State TKeyFilter::validate(QString& input, int& pos) const
{
    QString kept;
    int newPos = pos;
    // Each character dropped before the cursor pulls the cursor back by one. With hex digits,
    // "1g2f" and the cursor at 3 become "12F" and 2.
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = m_upper ? input.at(i).toUpper() : input.at(i);
        if (m_allowed.contains(c))
            kept += c;
        else if (i < pos)
            --newPos;
    }
    input = kept;
    pos = qBound(0, newPos, int(kept.size()));
    // The text has already been cleaned in place, so nothing is left to reject, and an empty
    // result is accepted too.
    return Acceptable;
}

void AcceptLettersAndDigits(QLineEdit* edit)
{
    edit->setValidator(new TKeyFilter(kDigits + kUpper + kUpper.toLower(), false, edit));
}

void AcceptHexDigits(QLineEdit* edit)
{
    // Upper-casing comes before the lookup, so listing A to F also admits a to f.
    edit->setValidator(new TKeyFilter(kDigits + QStringLiteral("ABCDEF"), true, edit));
}

void SelectAllOnDoubleClick(QLineEdit* edit) { edit->installEventFilter(new TDoubleClickSelects(edit)); }
