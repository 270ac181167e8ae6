#pragma once
// The database dialog shown at start-up: choose the local database file or the
// PostgreSQL server, test the connection, and keep the choice in Setup.ini.
#include "config/ui/ufrmBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

class TfrmLoginSql : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmLoginSql(QWidget* parent = nullptr);

    // Sets the controls from the settings in memory and shows the pages that the
    // database kind allows (run each time the dialog shows).
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildAccessPage();
    QWidget* BuildServerPage();
    QWidget* BuildButtonPanel();
    void ShowPagesFor(int databaseKind);
    void SetStatus(const QString& key, const QColor& color, const QString& reason = QString());
    void OpenClick();
    void LoginClick();

    QTabWidget* pgcServer = nullptr;
    QWidget* tbsAccess = nullptr;
    QWidget* tbsSQLServer = nullptr;

    QLabel* lblAccessFile = nullptr;
    QLineEdit* edtAccessFile = nullptr;
    QPushButton* sbtnOpen = nullptr;

    QLabel* lblSQLServer = nullptr;
    QLabel* lblServerHint = nullptr;  // how to name a standby beside the server
    QComboBox* cbSQLServer = nullptr;
    QLabel* lblSqlServerType = nullptr;
    QComboBox* cbSqlServerType = nullptr;
    QLabel* lblLoginName = nullptr;
    QLineEdit* edtLoginName = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* edtPassword = nullptr;

    QCheckBox* cbLoginPrompt = nullptr;
    QLabel* lblConnect = nullptr;
    QPushButton* bbtnLogin = nullptr;
    QPushButton* bbtnExit = nullptr;
};
