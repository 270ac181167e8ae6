#include "db/ui/ufrmLoginSql.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "config/ui/uControls.h"
#include "db/udmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Typing in the edits is limited to 20 characters; the server box takes a host name
// with a port ("db.example.org:5432") and the file edit a full path, which need more.
constexpr int kEditLength = 20;
constexpr int kServerLength = 128;
constexpr int kPathLength = 4096;

// The page Tags are the database kinds they stand for.
constexpr int kKindFile = 0;
constexpr int kKindServer = 1;

QLabel* NewLabel(const QString& name, const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

QLineEdit* NewEdit(const QString& name, int maxLength, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

// The limit is for typing: a longer value from Setup.ini is shown whole (a line edit
// would cut it, and Login would then store the cut value).
void SetLimitedText(QLineEdit* edit, const QString& text, int limit)
{
    edit->setMaxLength(qMax(limit, int(text.size())));
    edit->setText(text);
}

}  // namespace

TfrmLoginSql::TfrmLoginSql(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmLoginSql"));
    setWindowTitle(QStringLiteral("Database Login Parameter"));

    pgcServer = new QTabWidget(this);
    pgcServer->setObjectName(QStringLiteral("pgcServer"));
    pgcServer->addTab(BuildAccessPage(), QStringLiteral("Database File"));
    pgcServer->addTab(BuildServerPage(), QStringLiteral("Database Server"));

    cbLoginPrompt = new QCheckBox(QStringLiteral("Do not show this dialog at the next start"), this);
    cbLoginPrompt->setObjectName(QStringLiteral("cbLoginPrompt"));
    lblConnect = new QLabel(this);
    lblConnect->setObjectName(QStringLiteral("lblConnect"));
    lblConnect->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcServer, 1);
    layout->addWidget(cbLoginPrompt);
    layout->addWidget(lblConnect);
    layout->addWidget(BuildButtonPanel());

    InitForm();
    // Wide enough for a usual database path in the font of the language.
    setMinimumWidth(fontMetrics().horizontalAdvance(QString(48, QLatin1Char('x'))));
    // Which pages may be chosen is decided on show, from the database kind.
    pgcServer->setTabVisible(pgcServer->indexOf(tbsAccess), false);
    pgcServer->setTabVisible(pgcServer->indexOf(tbsSQLServer), false);
}

QWidget* TfrmLoginSql::BuildAccessPage()
{
    tbsAccess = new QWidget(pgcServer);
    tbsAccess->setObjectName(QStringLiteral("tbsAccess"));
    ::SetTag(tbsAccess, kKindFile);

    // A path is longer than 20 characters: this edit takes a whole file path.
    edtAccessFile = NewEdit(QStringLiteral("edtAccessFile"), kPathLength, tbsAccess);
    edtAccessFile->installEventFilter(this);
    sbtnOpen = new QPushButton(QStringLiteral("..."), tbsAccess);
    sbtnOpen->setObjectName(QStringLiteral("sbtnOpen"));
    sbtnOpen->setFixedWidth(sbtnOpen->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    connect(sbtnOpen, &QPushButton::clicked, this, &TfrmLoginSql::OpenClick);
    lblAccessFile = NewLabel(QStringLiteral("lblAccessFile"), QStringLiteral("Data File Name:"), edtAccessFile, tbsAccess);

    auto* row = new QHBoxLayout();
    row->addWidget(edtAccessFile, 1);
    row->addWidget(sbtnOpen);
    auto* page = new QVBoxLayout(tbsAccess);
    page->addWidget(lblAccessFile);
    page->addLayout(row);
    page->addStretch(1);
    return tbsAccess;
}

QWidget* TfrmLoginSql::BuildServerPage()
{
    tbsSQLServer = new QWidget(pgcServer);
    tbsSQLServer->setObjectName(QStringLiteral("tbsSQLServer"));
    ::SetTag(tbsSQLServer, kKindServer);

    cbSQLServer = new QComboBox(tbsSQLServer);
    cbSQLServer->setObjectName(QStringLiteral("cbSQLServer"));
    cbSQLServer->setEditable(true);
    cbSQLServer->setInsertPolicy(QComboBox::NoInsert);
    cbSQLServer->lineEdit()->setMaxLength(kServerLength);
    // Kept and stored in DataBase.SQLServerType, but not shown: a PostgreSQL server has
    // no such versions to choose from.
    cbSqlServerType = new QComboBox(tbsSQLServer);
    cbSqlServerType->setObjectName(QStringLiteral("cbSqlServerType"));
    cbSqlServerType->addItems({QStringLiteral("0"), QStringLiteral("1")});
    edtLoginName = NewEdit(QStringLiteral("edtLoginName"), kEditLength, tbsSQLServer);
    edtPassword = NewEdit(QStringLiteral("edtPassword"), kEditLength, tbsSQLServer);
    edtPassword->setEchoMode(QLineEdit::Password);

    lblSQLServer = NewLabel(QStringLiteral("lblSQLServer"), QStringLiteral("Server Name:"), cbSQLServer, tbsSQLServer);
    // A hotel with a standby names both servers; the one that accepts changes is used.
    lblServerHint = new QLabel(QStringLiteral("With a standby: the servers separated by commas (db1,db2)"), tbsSQLServer);
    lblServerHint->setObjectName(QStringLiteral("lblServerHint"));
    lblServerHint->setWordWrap(true);
    lblSqlServerType =
        NewLabel(QStringLiteral("lblSqlServerType"), QStringLiteral("SQL Server Type:"), cbSqlServerType, tbsSQLServer);
    lblLoginName = NewLabel(QStringLiteral("lblLoginName"), QStringLiteral("Login Name:"), edtLoginName, tbsSQLServer);
    lblPassword = NewLabel(QStringLiteral("lblPassword"), QStringLiteral("Password:"), edtPassword, tbsSQLServer);

    auto* grid = new QGridLayout(tbsSQLServer);
    int row = 0;
    for (auto [label, field] : {std::pair<QLabel*, QWidget*>{lblSQLServer, cbSQLServer},
                                {nullptr, lblServerHint},
                                {lblSqlServerType, cbSqlServerType},
                                {lblLoginName, edtLoginName},
                                {lblPassword, edtPassword}}) {
        if (label)
            grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    lblSqlServerType->hide();
    cbSqlServerType->hide();
    return tbsSQLServer;
}

QWidget* TfrmLoginSql::BuildButtonPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlBottom"));
    bbtnLogin = new QPushButton(QStringLiteral("&Login"), panel);
    bbtnLogin->setObjectName(QStringLiteral("bbtnLogin"));
    bbtnLogin->setDefault(true);
    bbtnExit = new QPushButton(QStringLiteral("&Exit"), panel);
    bbtnExit->setObjectName(QStringLiteral("bbtnExit"));

    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(bbtnLogin);
    row->addWidget(bbtnExit);

    connect(bbtnLogin, &QPushButton::clicked, this, &TfrmLoginSql::LoginClick);
    connect(bbtnExit, &QPushButton::clicked, this, &QDialog::reject);
    return panel;
}

void TfrmLoginSql::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormShow();
    TfrmBase::showEvent(event);
}

bool TfrmLoginSql::eventFilter(QObject* watched, QEvent* event)
{
    // Double-clicking the file edit selects the whole path, not one word of it.
    if (watched == edtAccessFile && event->type() == QEvent::MouseButtonDblClick) {
        edtAccessFile->selectAll();
        return true;
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmLoginSql::FormShow()
{
    const TSettings& s = Settings();
    lblConnect->setVisible(false);
    SetLimitedText(cbSQLServer->lineEdit(), s.ServerHosts, kServerLength);
    SetLimitedText(edtLoginName, s.ServerUser, kEditLength);
    // The built-in default password is no one's own: the edit starts empty then.
    SetLimitedText(edtPassword, s.ServerPassword == TSettings().ServerPassword ? QString() : s.ServerPassword, kEditLength);
    SetLimitedText(edtAccessFile, s.LocalDatabaseFile, kPathLength);
    // A ticked box means: do not show this dialog at the next start.
    cbLoginPrompt->setChecked(!s.LoginPrompt);
    cbSqlServerType->setCurrentIndex(s.SQLServerType >= 0 && s.SQLServerType < cbSqlServerType->count() ? s.SQLServerType : -1);
    ShowPagesFor(s.DatabaseType);
    lblConnect->setText(LangText(QStringLiteral("SYS_MSG_0035")));
}

void TfrmLoginSql::ShowPagesFor(int databaseKind)
{
    const int file = pgcServer->indexOf(tbsAccess);
    const int server = pgcServer->indexOf(tbsSQLServer);
    const bool showFile = databaseKind != kKindServer;
    const bool showServer = databaseKind != kKindFile;
    pgcServer->setTabVisible(file, showFile);
    pgcServer->setTabVisible(server, showServer);
    // With both pages offered the local file comes first: it needs no server.
    pgcServer->setCurrentIndex(showFile ? file : server);
}

void TfrmLoginSql::SetStatus(const QString& key, const QColor& color, const QString& reason)
{
    QPalette palette = lblConnect->palette();
    palette.setColor(QPalette::WindowText, color);
    lblConnect->setPalette(palette);
    lblConnect->setText(reason.isEmpty() ? LangText(key) : LangText(key) + QLatin1Char('\n') + reason.trimmed());
    lblConnect->setVisible(true);
    lblConnect->repaint();
}

void TfrmLoginSql::OpenClick()
{
    TFileRequest request;
    // A database file that does not exist yet is created with the whole schema.
    request.mustExist = false;
    request.save = false;
    request.defaultExt = QStringLiteral("*.db");
    request.fileName = QStringLiteral("diZora56.db");
    request.filter = QStringLiteral("SQLite database (*.db)|*.db|All Files(*.*)|*.*");
    const QFileInfo current(edtAccessFile->text());
    request.directory = edtAccessFile->text().isEmpty() ? ProgramHome() : current.absolutePath();
    const QString path = Prompter().FileName(request);
    if (path.isEmpty())
        return;
    SetLimitedText(edtAccessFile, path, kPathLength);
    // A new file chosen here is the user's wish for a new database: made without asking.
    if (TdmMain* dm = dmMain(); dm && !QFileInfo::exists(path))
        dm->AllowNewDatabase(QFileInfo(edtAccessFile->text().trimmed()).absoluteFilePath());
}

void TfrmLoginSql::LoginClick()
{
    TSettings& s = Settings();
    s.ServerHosts = cbSQLServer->currentText().trimmed();
    s.ServerUser = edtLoginName->text();
    s.ServerPassword = edtPassword->text();
    s.LocalDatabaseFile = edtAccessFile->text().trimmed();
    s.LoginPrompt = !cbLoginPrompt->isChecked();
    SetStatus(QStringLiteral("SYS_MSG_0035"), Qt::blue);

    TdmMain* dm = dmMain();
    const int kind = TagOf(pgcServer->currentWidget());
    bool connected = false;
    if (dm) {
        dm->CloseDatabase();
        // The server is tested on its maintenance database; the working database is
        // opened (and created when missing) by the start-up that follows.
        connected = kind == kKindFile ? dm->ConnectDatabase(kKindFile) : dm->ConnectServerMaintenance();
    }
    if (!connected) {
        // The reason under the failure: a server that refuses the login, a list of
        // servers none of which accepts changes, a server name that is no server.
        SetStatus(QStringLiteral("SYS_MSG_0036"), Qt::red, dm ? dm->LastConnectError() : QString());
        return;
    }
    SetStatus(QStringLiteral("SYS_MSG_0037"), Qt::blue);

    if (cbSqlServerType->currentIndex() >= 0)
        s.SQLServerType = cbSqlServerType->currentIndex();
    s.DatabaseType = kind;
    if (!SaveSettings()) {
        ShowError(SettingsWriteErrorText());
        return;
    }
    accept();
}
