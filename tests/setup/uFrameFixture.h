#pragma once
// A setup frame on a real database, placed in a host window as the frame host
// places it, with the control look-ups and clicks the frame tests drive it by.
// The test runs once on the local file and once on the PostgreSQL test server.
#include "tests/setup/room/uSetupDatabase.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

template <class TFrame>
class TFrameFixture : public TSetupTest {
protected:
    // A new frame opened on this page; the one shown before is gone.
    TFrame& Show(int page)
    {
        host = std::make_unique<QWidget>();
        host->resize(490, 420);
        frame = new TFrame(host.get());
        // As the frame host places it: filling the client panel.
        (new QVBoxLayout(host.get()))->addWidget(frame);
        frame->InitFrame(page, 0);
        return *frame;
    }
    template <class T>
    T* Find(const char* name)
    {
        T* c = frame->template findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void Click(const char* button) { Find<QPushButton>(button)->click(); }
    QString Edit(const char* edit) { return Find<QLineEdit>(edit)->text(); }
    // A row clicked as the user clicks it: made current, then the click signal.
    void ClickRow(const char* grid, int row)
    {
        QTableView* g = Find<QTableView>(grid);
        g->setCurrentIndex(g->model()->index(row, 0));
        emit g->clicked(g->currentIndex());
    }
    QStringList Column(const char* grid, int column)
    {
        QStringList out;
        QAbstractItemModel* m = Find<QTableView>(grid)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, column).data().toString();
        return out;
    }

    std::unique_ptr<QWidget> host;
    TFrame* frame = nullptr;
};
