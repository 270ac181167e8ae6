/*
 * Builds and configures the widgets that dialogs have in common, so that names, captions and
 * behaviour are set in one place. The Make functions return single controls, which ButtonRow and
 * LabeledGrid arrange into layouts that the caller still has to install. The remaining functions
 * adjust widgets that already exist: they work on the columns or pages present when they are
 * called, so they belong after the content has been added.
 */
#include "config/ui/uMakeControls.h"

#include "config/ui/uGridStripes.h"
#include "config/ui/uKeyFilter.h"

#include <QAbstractItemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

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
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter could then
    // press whichever one Qt picked.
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

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

QGridLayout* LabeledGrid(std::initializer_list<TLabeledField> fields, QWidget* parent)
{
    auto* grid = new QGridLayout;
    int i = 0;
    for (const TLabeledField& f : fields) {
        // Even positions fill columns 0 and 1, odd ones columns 2 and 3: the fourth field (i = 3)
        // gets its label in row 1, column 2 and its editor in column 3.
        grid->addWidget(MakeLabel(f.label, f.text, f.editor, parent), i / 2, (i % 2) * 2);
        grid->addWidget(f.editor, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    return grid;
}

void SetColumnTitles(QAbstractItemModel* model, const QStringList& fields, const QStringList& titles)
{
    for (int i = 0; i < fields.size(); ++i) {
        model->setHeaderData(i, Qt::Horizontal, fields.at(i), Qt::UserRole);
        // With fewer titles than fields, value() falls back to the field name instead of reading
        // past the end.
        model->setHeaderData(i, Qt::Horizontal, titles.value(i, fields.at(i)), Qt::DisplayRole);
    }
}

void SetUpRowGrid(QTableView* view)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setStretchLastSection(true);
    DrawGridStripes(view);
}

void SizeToShownPage(QTabWidget* pages)
{
    // The stacked pages ask for the size of the largest one, but a page whose policy is Ignored
    // counts as nothing, so only the current page sets the size.
    const auto follow = [pages] {
        for (int i = 0; i < pages->count(); ++i) {
            QWidget* page = pages->widget(i);
            const bool shown = i == pages->currentIndex();
            page->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        }
        pages->updateGeometry();
    };
    QObject::connect(pages, &QTabWidget::currentChanged, pages, follow);
    // The signal comes only with the next change of page, so the page already open is handled
    // here.
    follow();
}

void HideAllPages(QTabWidget* pages)
{
    for (int i = 0; i < pages->count(); ++i)
        pages->setTabVisible(i, false);
}

void FitColumnsToCaptions(QWidget* root)
{
    if (!root)
        return;
    for (QHeaderView* header : root->findChildren<QHeaderView*>()) {
        if (header->orientation() != Qt::Horizontal || !header->model())
            continue;
        for (int i = 0; i < header->count(); ++i) {
            // Only interactive sections keep a width set from outside; in the other modes the
            // header decides or the width is fixed on purpose.
            if (header->isSectionHidden(i) || header->sectionResizeMode(i) != QHeaderView::Interactive)
                continue;
            const int needed = header->sectionSizeHint(i);
            // Columns only grow: with 90 needed, a width of 60 becomes 90 and a width of 120
            // stays.
            if (header->sectionSize(i) < needed)
                header->resizeSection(i, needed);
        }
    }
}
