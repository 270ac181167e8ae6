/*
 * Replaces the captions of a form and the objects inside it with texts from the active language
 * file. ApplyLanguage sets the title and font, then hands each child to TTranslator::Visit, which
 * walks the object tree while Translate picks a rule by class. The form's object name is the ini
 * section, and the names of the objects inside it make up the keys. Column widths are fitted last,
 * once the new captions are in place.
 */
#include "config/ui/uApplyLanguage.h"

#include "config/ui/uMakeControls.h"

#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "config/ui/uControls.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class TTranslator {
public:
    TTranslator(const TIniFile& ini, const QString& section) : m_ini(ini), m_section(section) {}

    // The present text is the fallback, so a missing key leaves a caption alone. After a switch
    // between two languages, such a caption stays in the previous one.
    QString Read(const QString& key, const QString& current) const { return m_ini.ReadString(m_section, key, current); }

    // Depth first, the parent before its children. An object without a name is still walked
    // through, so named controls inside an unnamed container are reached.
    void Visit(QObject* obj) const
    {
        Translate(obj);
        for (QObject* child : obj->children()) {
            // A frame inside the form translates itself; radio groups and labelled
            // edits translate their own parts.
            if (child->inherits("TfmBase"))
                continue;
            if (qobject_cast<TRadioGroup*>(obj) || qobject_cast<TLabeledEdit*>(obj))
                continue;
            Visit(child);
        }
    }

private:
    void Translate(QObject* obj) const;
    void TranslateMenuBar(QMenuBar* bar) const;
    void TranslatePopup(QMenu* menu) const;

    // A reference, so the TIniFile must outlive the translator; ApplyLanguage keeps both as
    // locals, the file declared first.
    const TIniFile& m_ini;
    QString m_section;
};

// An entry that opens a menu is known by the menu's name, any other by its action's name. The
// entries inside the menus are not touched here.
void TTranslator::TranslateMenuBar(QMenuBar* bar) const
{
    for (QAction* item : bar->actions()) {
        QMenu* menu = item->menu();
        const QString name = menu ? menu->objectName() : item->objectName();
        if (name.isEmpty())
            continue;
        const QString text = Read(QStringLiteral("mmMain.") + name, item->text());
        item->setText(text);
        if (menu)
            menu->setTitle(text);
    }
}

void TTranslator::TranslatePopup(QMenu* menu) const
{
    for (QAction* item : menu->actions()) {
        QMenu* sub = item->menu();
        QObject* named = sub ? static_cast<QObject*>(sub) : item;
        // Entries without a name, with a negative tag or serving as separators keep their text.
        if (named->objectName().isEmpty() || TagOf(named) < 0 || item->isSeparator())
            continue;
        // Items bound to an action of the action list take the action's caption.
        if (!sub && item->parent() != menu)
            continue;
        const QString text = Read(QStringLiteral("pmMain.") + named->objectName(), item->text());
        item->setText(text);
        if (sub)
            sub->setTitle(text);
    }
}

// The first matching class wins and ends the method, so special classes must stay ahead of their
// bases. A QToolButton is also a QAbstractButton: tested later, it would be looked up without the
// "tbtnMain." prefix and miss the handling of bound actions.
void TTranslator::Translate(QObject* obj) const
{
    const QString name = obj->objectName();
    if (auto* bar = qobject_cast<QMenuBar*>(obj)) {
        TranslateMenuBar(bar);
        return;
    }
    if (auto* menu = qobject_cast<QMenu*>(obj)) {
        if (menu->property("popupMenu").toBool())
            TranslatePopup(menu);
        return;
    }
    // Menu items and buttons bound to these actions follow the action's text, which is why
    // TranslatePopup passes over them.
    if (auto* list = qobject_cast<TActionList*>(obj)) {
        for (QAction* a : list->Actions())
            a->setText(Read(QStringLiteral("alMain.") + a->objectName(), a->text()));
        return;
    }
    // The rules below need the object's own name for their keys. Those above name their entries or
    // actions instead, so they also work for an unnamed bar, menu or list.
    if (name.isEmpty())
        return;
    // Tested ahead of the Qt views, so a grid that offers this interface is translated through it
    // and not through its model's headers.
    if (auto* cols = dynamic_cast<ILanguageColumns*>(obj)) {
        for (int i = 0; i < cols->LanguageColumnCount(); ++i)
            cols->SetLanguageColumnCaption(
                i, Read(QStringLiteral("%1.Columns[%2]").arg(name).arg(i), cols->LanguageColumnCaption(i)));
        return;
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(obj)) {
        // Only trees marked as list views have their headers translated; other trees are left as
        // they are.
        if (tree->property("listView").toBool()) {
            QTreeWidgetItem* h = tree->headerItem();
            for (int i = 0; i < h->columnCount(); ++i)
                h->setText(i, Read(QStringLiteral("%1.Columns[%2]").arg(name).arg(i), h->text(i)));
        }
        return;
    }
    if (auto* grid = qobject_cast<QTableView*>(obj)) {
        QAbstractItemModel* m = grid->model();
        if (!m)
            return;
        for (int i = 0; i < m->columnCount(); ++i) {
            // The field name is kept in the user role once a caption replaced it.
            QString field = m->headerData(i, Qt::Horizontal, Qt::UserRole).toString();
            const QString current = m->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            // On the first pass the header still shows the field name, which is saved before the
            // caption covers it. A column "Code" in a grid "grdList" is thus looked up as
            // "grdList.Code" every time; without the saved name, the next switch would search for
            // the translated caption.
            if (field.isEmpty()) {
                field = current;
                m->setHeaderData(i, Qt::Horizontal, field, Qt::UserRole);
            }
            m->setHeaderData(i, Qt::Horizontal, Read(name + '.' + field, current), Qt::DisplayRole);
        }
        return;
    }
    if (auto* status = qobject_cast<TStatusBar*>(obj)) {
        for (int i = 0; i < status->PanelCount(); ++i)
            status->SetPanelText(i, Read(QStringLiteral("%1.Panels[%2]").arg(name).arg(i), status->PanelText(i)));
        return;
    }
    if (auto* radio = qobject_cast<TRadioGroup*>(obj)) {
        radio->setTitle(Read(name + QStringLiteral(".Capiton"), radio->title()));
        for (int i = 0; i < radio->Count(); ++i)
            radio->SetItem(i, Read(QStringLiteral("%1.Items[%2]").arg(name).arg(i), radio->Item(i)));
        return;
    }
    if (auto* edit = qobject_cast<TLabeledEdit*>(obj)) {
        edit->SubLabel()->setText(Read(name + QStringLiteral(".SubLabel.Caption"), edit->SubLabel()->text()));
        return;
    }
    if (auto* panel = qobject_cast<TPanel*>(obj)) {
        // The tag selects the panels whose text is a caption; the text of other panels stays
        // untouched.
        if (TagOf(panel) == 1)
            panel->setText(Read(name + QStringLiteral(".Caption"), panel->text()));
        return;
    }
    // Tabs are keyed by the page's object name and not by position, so moving a page does not mix
    // up the captions. The controls on the pages are reached by Visit.
    if (auto* pages = qobject_cast<QTabWidget*>(obj)) {
        for (int i = 0; i < pages->count(); ++i) {
            const QString page = pages->widget(i)->objectName();
            if (!page.isEmpty())
                pages->setTabText(i, Read(name + '.' + page, pages->tabText(i)));
        }
        return;
    }
    if (auto* check = qobject_cast<QListWidget*>(obj)) {
        // Items are keyed by position, so their order in the list must match the numbering in the
        // language file.
        if (check->property("checkList").toBool())
            for (int i = 0; i < check->count(); ++i)
                check->item(i)->setText(Read(QStringLiteral("%1.Items[%2]").arg(name).arg(i), check->item(i)->text()));
        return;
    }
    if (auto* tool = qobject_cast<QToolButton*>(obj)) {
        // A button that shows only its icon must not gain a caption.
        if (tool->text().trimmed().isEmpty())
            return;
        const QString text = Read(QStringLiteral("tbtnMain.") + name, tool->text());
        if (QAction* action = tool->defaultAction()) {
            // A bound button shows its action's icon text and takes it back whenever
            // the action changes, so the button's own caption is kept there. Menus
            // show the action's caption, which stays as it is.
            if (text != tool->text())
                action->setIconText(text);
        } else {
            tool->setText(text);
        }
        return;
    }
    // The remaining buttons, group boxes and labels use their bare object name as the key, without
    // prefix or suffix.
    if (auto* button = qobject_cast<QAbstractButton*>(obj)) {
        button->setText(Read(name, button->text()));
        return;
    }
    if (auto* group = qobject_cast<QGroupBox*>(obj)) {
        group->setTitle(Read(name, group->title()));
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(obj)) {
        label->setText(Read(name, label->text()));
        return;
    }
}

}  // namespace

// Can be called again after each change of language. Without an active language file it changes
// nothing.
void ApplyLanguage(QWidget* control)
{
    const QString file = ActiveLanguageFile();
    if (file.isEmpty())
        return;
    // Comes before the null test, so ApplyLanguage(nullptr) refreshes the message texts alone.
    LoadMessageTable();
    if (!control)
        return;
    const TIniFile ini(file);
    const QString section = control->objectName();
    TTranslator t(ini, section);
    control->setWindowTitle(t.Read(QStringLiteral("Caption"), control->windowTitle()));

    // Without a [Font] entry the form keeps the font it was built with. Charset has
    // no counterpart here: Qt fonts cover every script, so it is not read.
    QFont font = control->font();
    font.setFamily(ini.ReadString("Font", "Name", font.family()));
    // pointSize is -1 for a font sized in pixels; unless the file gives a size, the test below
    // leaves such a font as it is.
    const int size = ini.ReadInteger("Font", "Size", font.pointSize());
    if (size > 0)
        font.setPointSize(size);
    // Children without a font of their own inherit this one, so it is in place before the columns
    // are fitted.
    control->setFont(font);

    // Visit tests only the children of the object it is given, so frames directly on the control
    // must be left out here.
    for (QObject* child : control->children())
        if (!child->inherits("TfmBase"))
            t.Visit(child);
    // The translated captions may be longer than the columns were made for.
    FitColumnsToCaptions(control);
}
