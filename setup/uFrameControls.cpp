/*
 * Small helpers that set up button rows, column headings, row lists and tab pages, each working
 * just on what it is passed.
 */
#include "setup/uFrameControls.h"

#include "app/uKeyFilter.h"
#include "db/ui/uGridStripes.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    // The stretch goes in first and takes up the spare width, which pushes the buttons to the
    // right.
    row->addStretch(1);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

void SetColumnTitles(QAbstractItemModel* model, const QStringList& fields, const QStringList& titles)
{
    for (int i = 0; i < fields.size(); ++i) {
        model->setHeaderData(i, Qt::Horizontal, fields.at(i), Qt::UserRole);
        // The field name stands in for titles past the end of the list; an empty title inside it
        // stays empty.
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

void HideAllPages(QTabWidget* pages)
{
    // Hidden tabs keep their index, so a page can still be shown by its number.
    for (int i = 0; i < pages->count(); ++i)
        pages->setTabVisible(i, false);
}
