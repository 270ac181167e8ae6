/*
 * Small widgets and helpers built on Qt classes, addressed by object name, integer tag or
 * position. The radio group, status bar and action list each keep their children in a list in
 * order of creation, and the positions handed to their methods index that list. Child widgets take
 * names derived from the parent's objectName, so the name is set first in each constructor.
 */
#include "config/ui/uControls.h"

#include <QAction>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVariant>

// A null object, a missing tag and a tag that is not a number all give 0, so 0 cannot be told from
// "no tag".
int TagOf(const QObject* obj)
{
    const QVariant v = obj ? obj->property("tag") : QVariant();
    return v.isValid() ? v.toInt() : 0;
}

void SetTag(QObject* obj, int tag) { obj->setProperty("tag", tag); }

TRadioGroup::TRadioGroup(const QString& objectName, QWidget* parent)
    : QGroupBox(parent), m_group(new QButtonGroup(this))
{
    setObjectName(objectName);
    new QVBoxLayout(this);
    // A change of choice toggles two buttons, the old one off and the new one on. Passing on only
    // the "on" half gives one signal per change, also when SetItemIndex makes it.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            emit ItemIndexChanged(id);
    });
}

void TRadioGroup::SetItems(const QStringList& items)
{
    // Deleting a button also takes it out of the group and the layout. The new buttons start
    // unchecked, so ItemIndex is -1 until one is chosen.
    for (QRadioButton* b : m_buttons)
        delete b;
    m_buttons.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), this);
        b->setObjectName(objectName() + QStringLiteral("_item%1").arg(i));
        // The position serves as the group id, which is why checkedId can be returned directly as
        // the item index.
        m_group->addButton(b, i);
        layout()->addWidget(b);
        m_buttons << b;
    }
}

QString TRadioGroup::Item(int i) const { return i >= 0 && i < m_buttons.size() ? m_buttons[i]->text() : QString(); }

void TRadioGroup::SetItem(int i, const QString& text)
{
    if (i >= 0 && i < m_buttons.size())
        m_buttons[i]->setText(text);
}

int TRadioGroup::ItemIndex() const { return m_group->checkedId(); }

// An index outside the list leaves the choice as it is, so -1 does not clear it.
void TRadioGroup::SetItemIndex(int i)
{
    if (i >= 0 && i < m_buttons.size())
        m_buttons[i]->setChecked(true);
}

TLabeledEdit::TLabeledEdit(const QString& objectName, const QString& label, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_edit(new QLineEdit(this))
{
    setObjectName(objectName);
    m_label->setObjectName(QStringLiteral("SubLabel"));
    m_edit->setObjectName(objectName + QStringLiteral("_edit"));
    m_label->setBuddy(m_edit);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(m_label);
    l->addWidget(m_edit);
    // Focus given to the whole control lands in the edit field.
    setFocusProxy(m_edit);
}

TPanel::TPanel(const QString& objectName, const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    setObjectName(objectName);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAlignment(Qt::AlignCenter);
    setMargin(3);
}

TStatusBar::TStatusBar(const QString& objectName, QWidget* parent) : QStatusBar(parent)
{
    setObjectName(objectName);
    setSizeGripEnabled(true);
}

QLabel* TStatusBar::AddPanel(const QString& text, int width)
{
    auto* l = new QLabel(text, this);
    // The size is read before the label is appended, so the first panel is "_panel0" and the
    // number equals the index for PanelText.
    l->setObjectName(objectName() + QStringLiteral("_panel%1").arg(m_panels.size()));
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    if (width > 0)
        l->setMinimumWidth(width);
    // A panel without a positive width gets stretch 1 and shares the free space; the others get 0.
    addWidget(l, width > 0 ? 0 : 1);
    m_panels << l;
    return l;
}

QString TStatusBar::PanelText(int i) const { return i >= 0 && i < m_panels.size() ? m_panels[i]->text() : QString(); }

void TStatusBar::SetPanelText(int i, const QString& text)
{
    if (i >= 0 && i < m_panels.size())
        m_panels[i]->setText(text);
}

TActionList::TActionList(const QString& objectName, QObject* parent) : QObject(parent) { setObjectName(objectName); }

QAction* TActionList::Add(const QString& name, int tag, const QString& category, const QString& caption,
                          const QKeySequence& shortcut)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    SetTag(a, tag);
    a->setProperty("category", category);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    m_actions << a;
    return a;
}

// The comparison is case-sensitive. With duplicate names the action added first is returned, and
// nullptr when none matches.
QAction* TActionList::Find(const QString& name) const
{
    for (QAction* a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

