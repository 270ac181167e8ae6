#pragma once
// A main window on a real database (the SQLite file, or the PostgreSQL test server)
// with the English language loaded and an operator with every permission.
#include "app/ui/ufrmMain.h"
#include "app/ui/uListView.h"
#include "config/ui/uControls.h"
#include "db/udmMain.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <gtest/gtest.h>
#include <memory>

class MainWindowTest : public TBackendTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void Run(const QString& sql, const QVariantList& values = {});
    void AddBlock(int no, const QString& name);
    void AddRoomType(int no, const QString& name);
    void AddRoom(int block, int floor, const QString& code, const QString& name, int lock, int lockType = 0,
                 int status = 0, int roomType = 0);
    int StatusOf(const QString& roomCode);

    // Builds and shows the window (which fills the tree and the list).
    TfrmMain& Show();
    QStringList ListColumn(int column) const;
    QString Panel(int i) const;

    std::unique_ptr<TTestHome> home;
    std::unique_ptr<TScriptedPrompter> prompter;
    std::unique_ptr<TdmMain> dm;
    std::unique_ptr<TfrmMain> main;
};

template <class T>
T* Child(QObject* parent, const char* name)
{
    T* c = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

#include <QObject>
#include <QUrl>

// Catches what the program hands to the desktop (browser, mail program) for one scheme.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit TUrlCatcher(const QStringList& schemes);
    ~TUrlCatcher() override;
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }

private:
    QStringList m_schemes;
};
