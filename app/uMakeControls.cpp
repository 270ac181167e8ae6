/*
 * Builds labels, buttons and edits with their object names set; each is created under the given
 * parent, which in Qt then owns and deletes it.
 */
#include "app/uMakeControls.h"

#include "app/uKeyFilter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLabel* MakeLabel(const char* name, const char* text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(buddy);
    return l;
}

QPushButton* MakeButton(const char* name, const char* text, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QLatin1String(name));
    // Qt switches autoDefault on for a button inside a QDialog, so it has to be cleared
    // explicitly.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* MakeEdit(const char* name, int maxLength, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    SelectAllOnDoubleClick(e);
    return e;
}
