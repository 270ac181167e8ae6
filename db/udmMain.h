#pragma once
// The data module: the program's one database connection, the only two ways
// statements run (RunSQL, OpenSQL, values always bound), and the start-up sequence
// that reads the settings, loads the language, connects, creates or upgrades the
// database and inserts the default rows.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>

class TdmMain {
public:
    TdmMain();
    ~TdmMain();
    TdmMain(const TdmMain&) = delete;
    TdmMain& operator=(const TdmMain&) = delete;

    // The creation sequence: settings (load, then save), language list and message
    // table, the database dialog when Startup.LoginPrompt is set (through the hook),
    // CreateSqlDatabase for the server kind, ConnectDatabase, LoadSystemData,
    // UpgradeSchema, EnsureDefaultRows. Returns the ready flag. Failures show their
    // boxes ("SYS_MSG_0012", "SYS_MSG_0013") and return false.
    bool Create();
    bool Ready() const { return m_ready; }

    // Shown by Create when Startup.LoginPrompt is on; returns true when it ended with OK.
    // Without a hook the dialog step is skipped.
    std::function<bool()> LoginDialogHook;

    // 0 and 2: the local SQLite file (DataBase.MsAccess), created with the whole
    // schema when missing. 1: the PostgreSQL database DataBase.MsSQL on DataBase.SQLServer.
    // Returns true when the connection opened; shows nothing.
    bool ConnectDatabase(int kind);
    // Opens the PostgreSQL maintenance database "postgres" with the settings' login
    // (the database dialog's test and the creation step). Returns true when it opened.
    bool ConnectServerMaintenance();
    void CloseDatabase();
    bool Connected() const;
    // True when the open connection speaks the server (PostgreSQL) dialect.
    bool IsServer() const;

    // PostgreSQL: create DataBase.MsSQL when missing and run the table script
    // (DataBase.TableSQL) on it. Shows "SYS_MSG_0011" with the path for a missing script;
    // returns false (after "SYS_MSG_0012") when the server cannot be asked or the
    // creation fails.
    bool CreateSqlDatabase();

    void LoadSystemData();
    void UpgradeSchema();
    void EnsureDefaultRows();

    QSqlDatabase& Connection() { return m_db; }
    // A query on the one connection.
    QSqlQuery NewQuery() const;

    // Closes the query, prepares the one statement with '?' placeholders, binds the
    // values in order, and opens it. On failure the error box "DB_MSG_0002" is shown
    // (with the driver's detail) and false returned. busy shows the wait cursor.
    bool OpenSQL(QSqlQuery& query, const QString& sql, const QVariantList& params = {},
                 bool busy = false);
    // The same for statements that return no rows; its error box is "DB_MSG_0001".
    bool RunSQL(const QString& sql, const QVariantList& params = {}, bool busy = false);
    // RunSQL that also returns the number of rows the statement touched (-1 on failure).
    int RunSQLCount(const QString& sql, const QVariantList& params = {});

    bool TableExists(const QString& name);
    // Field names of a table, lower-cased (empty when the table does not exist).
    QStringList TableFields(const QString& table);

    // The running instance (nullptr before construction and after destruction).
    static TdmMain* Instance();

private:
    bool OpenWith(QSqlDatabase& db);
    bool CreateSqliteSchema();
    QString m_connectionName;
    QSqlDatabase m_db;
    bool m_ready = false;
    bool m_server = false;
};

TdmMain* dmMain();

// Shorthands on the running data module.
bool OpenSQL(QSqlQuery& query, const QString& sql, const QVariantList& params = {}, bool busy = false);
bool RunSQL(const QString& sql, const QVariantList& params = {}, bool busy = false);

// A transaction for operations that write several rows: begun on construction,
// rolled back on destruction unless Commit() succeeded. Commit failures show
// "DB_MSG_0001" and return false.
class TTransaction {
public:
    TTransaction();
    ~TTransaction();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;
    bool Active() const { return m_active; }
    bool Commit();
    void Rollback();

private:
    bool m_active = false;
};

// Reads a field of the current row without regard to letter case (PostgreSQL folds
// unquoted names to lower case).
QVariant FieldValue(const QSqlQuery& q, const QString& name);
// The present time as "YYYY-MM-DD HH:MM:SS".
QString NowText();
