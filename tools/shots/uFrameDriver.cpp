/*
 * Operates a frame's controls by object name, so that code can fill in and click through a frame
 * as a user would. Each action looks its control up in the current frame, then sets the value or
 * sends the signal the frame reacts to. A missing control, entry, row or node is reported through
 * Fail and the action is skipped, so a run can go on and the caller reads the failures afterwards.
 */
#include "tools/shots/uFrameDriver.h"

#include "db/ui/uTreeCombo.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {
// The client panel of the frame host as it opens for the setting frames.
const QSize kHostPanelSize(900, 500);
}  // namespace

TFrameDriver::TFrameDriver() : m_host(std::make_unique<QWidget>()) { m_host->resize(kHostPanelSize); }

TFrameDriver::~TFrameDriver() { Close(); }

template <class T>
T* TFrameDriver::Find(const char* name)
{
    // Null when no frame is open or no control has this name and type; callers must test the
    // result.
    T* control = m_frame ? m_frame->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!control)
        Fail(QStringLiteral("no control %1 in %2").arg(QLatin1String(name), m_frame ? m_frame->objectName() : "-"));
    return control;
}

void TFrameDriver::Type(const char* edit, const QString& text)
{
    if (QLineEdit* e = Find<QLineEdit>(edit)) {
        e->setText(text);
        // The frames check and complete an entry when the edit is left.
        QFocusEvent out(QEvent::FocusOut);
        // sendEvent delivers at once, so the frame's handling is done before Type returns, and the
        // edit need not really have the focus.
        QApplication::sendEvent(e, &out);
    }
}

void TFrameDriver::Press(const char* button)
{
    if (QPushButton* b = Find<QPushButton>(button))
        b->click();
}

void TFrameDriver::Choose(const char* combo, const QString& text)
{
    QComboBox* c = Find<QComboBox>(combo);
    if (!c)
        return;
    // The default search matches the whole text, including case.
    const int index = c->findText(text);
    if (index < 0)
        Fail(QStringLiteral("no entry \"%1\" in %2").arg(text, QLatin1String(combo)));
    else
        c->setCurrentIndex(index);
}

void TFrameDriver::ChooseIndex(const char* combo, int index)
{
    QComboBox* c = Find<QComboBox>(combo);
    if (!c)
        return;
    // An index of -1 passes and clears the selection.
    if (index >= c->count())
        Fail(QStringLiteral("no entry %1 in %2").arg(index).arg(QLatin1String(combo)));
    else
        c->setCurrentIndex(index);
}

void TFrameDriver::Pick(const char* treeCombo, const QString& caption)
{
    TTreeCombo* c = Find<TTreeCombo>(treeCombo);
    if (!c)
        return;
    if (QTreeWidgetItem* item = c->FindCaption(caption))
        c->SetSelectedItem(item);
    else
        Fail(QStringLiteral("no node \"%1\" in %2").arg(caption, QLatin1String(treeCombo)));
}

void TFrameDriver::ClickRow(const char* grid, int row)
{
    QTableView* g = Find<QTableView>(grid);
    if (!g)
        return;
    const QModelIndex index = g->model() ? g->model()->index(row, 0) : QModelIndex();
    if (!index.isValid()) {
        Fail(QStringLiteral("no row %1 in %2").arg(row).arg(QLatin1String(grid)));
        return;
    }
    // Setting the current index does not emit clicked, so the signal is sent by hand, after the
    // row is current for handlers that look at it.
    g->setCurrentIndex(index);
    emit g->clicked(index);
}

void TFrameDriver::Tick(const char* tree, int top, int child, bool on)
{
    QTreeWidget* t = Find<QTreeWidget>(tree);
    if (!t)
        return;
    QTreeWidgetItem* node = t->topLevelItem(top);
    // A negative child means the top-level node itself: top 1 with child -1 ticks the second
    // top-level node.
    if (node && child >= 0)
        node = node->child(child);
    if (!node) {
        Fail(QStringLiteral("no node %1/%2 in %3").arg(top).arg(child).arg(QLatin1String(tree)));
        return;
    }
    node->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}
