#pragma once
// The data module: the program's one database connection, the only two ways
// statements run (RunSQL, OpenSQL, values always bound), and the start-up sequence
// that reads the settings, loads the language, connects, creates or upgrades the
// database and inserts the default rows.
#include "config/uOutcome.h"
#include "db/uStatementCache.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>

// Whether a transaction takes the write lock at once (SQLite BEGIN IMMEDIATE).
enum class TTransactionLock { None, Write };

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
    // boxes ("SYS_MSG_0012", "SYS_MSG_0013") and return false; a dialog that does not
    // end with OK returns false without a box.
    bool Create();
    bool Ready() const { return m_ready; }

    // A database that may be created without asking: the file (absolute path) or the
    // server database the user has just chosen as a new one in the database dialog.
    // Otherwise a missing database is only created unasked on the first start (no
    // Setup.ini before); any other time the user is asked ("DB_MSG_0009", No by default).
    void AllowNewDatabase(const QString& name);
    // Every missing database is made without asking (the installation's --create-only).
    void CreateMissingUnasked() { m_createUnasked = true; }
    // The command-line tools: only an existing hotel is opened. A program folder
    // without Setup.ini, or whose database is missing, is refused with NoHotelText
    // (shown, and in LastConnectError) and nothing is written into it.
    void OpenExistingOnly() { m_existingOnly = true; }


    // Shown by Create when Startup.LoginPrompt is on; returns true when it ended with OK.
    // Without a hook the dialog step is skipped.
    std::function<bool()> LoginDialogHook;

    // 0 and 2 (and any kind but 1): the local SQLite file (DataBase.MsAccess), created
    // readable by its owner only and with the whole schema when missing (see
    // AllowNewDatabase). An empty (0 bytes) or unreadable file, or anything but a regular
    // file, is reported as damaged ("DB_MSG_0010") and left as it is; a file that is
    // read-only, locked by another program or no database fails with SQLite's reason.
    // 1: the PostgreSQL database DataBase.MsSQL on DataBase.SQLServer ("host" or
    // "host:port", or a list of them: the first that accepts changes, see
    // TServerList) with DataBase.LoginUID / LoginPWD; an unreachable server fails
    // within a few seconds. Returns true when the connection opened; shows nothing.
    bool ConnectDatabase(int kind);
    // Opens the PostgreSQL maintenance database "postgres" with the settings' login
    // (the database dialog's test and the creation step). Returns true when it opened.
    bool ConnectServerMaintenance();
    void CloseDatabase();
    bool Connected() const;
    // True when the open connection speaks the server (PostgreSQL) dialect.
    bool IsServer() const { return m_server; }
    // The driver's or the file system's reason of the last failed connection attempt
    // (shown under "SYS_MSG_0013" at start-up, and by the database dialog).
    QString LastConnectError() const { return m_lastConnectError; }

    // PostgreSQL: when the server answers, create DataBase.MsSQL if it is missing and
    // run the table script (DataBase.TableSQL) on it. A missing script shows its path
    // and "SYS_MSG_0011" and start-up goes on (true). Returns false (after
    // "SYS_MSG_0012") when the server cannot be asked, the creation fails or the
    // script fails (the new, empty database is then dropped again so the next start
    // retries). An existing database is left alone and its script never re-run.
    bool CreateSqlDatabase();

    // The newest zqSysdata row into Globals() (SystemName, SystemID, SectorKey); an
    // empty table first gets row 0. A stored sys_pwd that is not a valid key fails
    // ("SYS_MSG_0006") and leaves SectorKey empty, so no card is written with a guessed
    // key. The steps below return the failures of their statements (each goes on after
    // one); Create shows them.
    TOutcome LoadSystemData();
    // Databases of older versions (on both kinds, also a restored older backup):
    // zqBlackList and three columns of zqEntry and zqOpenRecord, each added only when
    // missing. Both kinds: the indexes of the
    // desk's look-ups that older versions lack (and then, on the local file, fresh
    // planner statistics).
    TOutcome UpgradeSchema();
    // The indexes that saving lock and patrol records looks records up by (part of
    // UpgradeSchema).
    // Section 0 of zqTimeSection and zqRoomSection and the default operator, each
    // inserted only when its table is empty (also run after a restore).
    TOutcome EnsureDefaultRows();

    QSqlDatabase& Connection() { return m_db; }
    // The prepared statements kept for statements with values; whatever closes or
    // replaces the connection clears it first (CloseDatabase does).
    TStatementCache& Statements() { return m_statements; }
    // A query on the one connection.
    QSqlQuery NewQuery() const;

    // Closes the query, prepares the one statement with '?' placeholders, binds the
    // values in order, and opens it (positioned before the first row). On failure it
    // returns false and keeps the failure ("DB_MSG_0002", the driver's detail on a
    // second line) for the store to return (StatementFailure); it shows nothing. busy
    // shows the wait cursor during the call.
    // Bind text as a non-null QString: a null QString() is stored as SQL NULL. Bind
    // numbers as int, never bool (PostgreSQL refuses booleans in integer columns).
    bool OpenSQL(QSqlQuery& query, const QString& sql, const QVariantList& params = {},
                 bool busy = false);
    // The same for statements that return no rows; its failure is "DB_MSG_0001".
    //
    // A lost server connection (the server restarted, the network failed) is made
    // again once per statement, with the wait cursor, and the statement is run once
    // more; when that fails the failure says why. A list of servers is tried for
    // up to DataBase.FailoverWait seconds, so a statement during the take-over of a
    // standby waits for it. Inside a transaction the statement
    // is never repeated: the server has rolled the transaction back, so the statement
    // fails with "DB_MSG_0011" and the operation is abandoned.
    bool RunSQL(const QString& sql, const QVariantList& params = {}, bool busy = false);
    // RunSQL that also returns the number of rows the statement touched (-1 on failure).
    int RunSQLCount(const QString& sql, const QVariantList& params = {});

    // True when the connection has a table of this name, compared without regard to case.
    bool TableExists(const QString& name);
    // Field names of a table in column order, lower-cased (empty when the table does
    // not exist).
    QStringList TableFields(const QString& table);

    // The running instance of the calling thread (nullptr before construction and
    // after destruction): one connection per thread.
    static TdmMain* Instance();

    // The transaction of TTransaction (a lost connection is made again before it begins).
    bool BeginTransaction(TTransactionLock lock);
    bool CommitTransaction();
    void RollbackTransaction();
    QString TransactionError() const;

    // The last failure of a statement or transaction on this connection ("DB_MSG_0001",
    // "DB_MSG_0002" with the driver's detail, or why the lost connection could not be
    // made again): a store that gives up on it returns it to its caller (StatementFailure).
    // On the server a failed statement aborts its transaction: the statements and the
    // commit refused after it keep its failure, not "current transaction is aborted".
    const TOutcome& LastFailure() const { return m_lastFailure; }
    void NoteFailure(const TOutcome& failure) { m_lastFailure = failure; }
    // Counts the failure and keeps it as the last failure; nothing is shown.
    void NoteStatementFailure(const QString& key, const QString& detail);
    // The same for a commit that failed (before the transaction is rolled back): the
    // server's refusal to commit a transaction that a failed statement aborted says
    // that statement's failure.
    void NoteCommitFailure();

private:
    bool OpenLocalFile(const QString& path);
    bool OpenServer(const QString& database);
    // Why the login cannot write the server database it is connected to (a read-only
    // session, or no right to change the tables); empty when it can, or on the local file.
    QString ServerWriteRefusal();
    bool CreateSqliteSchema();
    // Runs every statement of a table script in one transaction on the open connection.
    bool RunTableScript(const QString& script, QString* error);
    bool Execute(QSqlQuery& query, const QString& sql, const QVariantList& params);
    bool RunOnce(QSqlQuery& query, const QString& sql, const QVariantList& params);
    bool ConnectionLost(const QSqlError& error);
    // One transaction fewer open; the last one's failure is forgotten with it.
    void EndTransaction();
    bool Reconnect();
    // The reason of the failed open of the server connection (for a list of servers
    // headed by the line that none of them accepts changes).
    QString OpenError() const;
    bool MayCreate(const QString& name);
    void ReportSettingsProblems(bool saved);
    QString StatementError(const QSqlQuery& query) const;
    // NoteStatementFailure for a statement that failed; a statement the server refused
    // only because an earlier one aborted the transaction (25P02) keeps that one's failure.
    void NoteFailedStatement(const QString& key, const QSqlQuery& query);
    bool TableIsEmpty(const QString& table, bool* empty);
    void UpgradeOlderTables(TOutcome& failures);
    // A column that older versions' tables lack, and its type.
    struct TAdded {
        const char* name;
        const char* type;
    };
    void AddMissingColumns(const QString& table, const TAdded* columns, size_t count, TOutcome& failures);
    void UpgradeIndexes(TOutcome& failures);
    bool IndexExists(const QString& name, bool* exists);
    // PRAGMA optimize on the local file (at close and after an upgrade).
    void OptimizeLocalFile();
    QString m_connectionName;
    QSqlDatabase m_db;
    TStatementCache m_statements;
    QString m_lastConnectError;
    QString m_statementError;
    QString m_newDatabase;
    int m_transactions = 0;
    bool m_firstStart = false;
    bool m_createUnasked = false;
    bool m_existingOnly = false;
    bool m_ready = false;
    bool m_server = false;
    bool m_serverList = false;  // DataBase.SQLServer names several servers
    QString m_beginError;  // why the last BEGIN IMMEDIATE failed
    TOutcome m_lastFailure;
    // The last failure of a statement while the transaction is open: on the server the
    // one that aborted it, whatever the statements after it say.
    TOutcome m_transactionFailure;
};

TdmMain* dmMain();

// What a busy statement shows while it runs: the desk installs its wait cursor
// (db/ui), the command-line tools and the key service show nothing. Called with true
// before the statement and with false after it.
using TBusyHook = void (*)(bool busy);
void SetBusyHook(TBusyHook hook);
// Statements and transactions of this process that failed:
// a command whose work had one exits 1 even where it went on.
int FailedStatementCount();
// "No hotel in DIR; make one with zuvuri --create-only" for the program folder.
QString NoHotelText();
// Why this user has a hotel of its own although the installation's shared folder is
// there (see PassedOverSharedFolder); empty when it was not passed over.
QString PassedOverSharedText();

// Shorthands on the running data module (false when there is none).
bool OpenSQL(QSqlQuery& query, const QString& sql, const QVariantList& params = {}, bool busy = false);
bool RunSQL(const QString& sql, const QVariantList& params = {}, bool busy = false);
// Why the last statement or transaction of the running data module failed: what a
// store returns at the point where one of its statements failed.
TOutcome StatementFailure();
// Done when ok, else StatementFailure().
TOutcome StoreOutcome(bool ok);

// What a store answers where it can only succeed or fail: done, or the failure of the
// statement at which it gave up. A store returns true or false as before; false takes
// the data module's failure there and then, so it travels back with the answer and the
// caller renders it (ShowOutcome, the terminal, the key service's reason).
class TStoreResult : public TOutcome {
public:
    TStoreResult(bool ok) : TOutcome(StoreOutcome(ok)) {}
    TStoreResult(const TOutcome& outcome) : TOutcome(outcome) {}
    explicit operator bool() const { return IsDone(); }
};

// The same for a store whose answer is one of a few values (TFind, TSetupEdit, ...):
// the value E::Failed carries the failure of the statement at which the store gave up.
// It reads as the value itself (switch, ==); Outcome() is what to show with it: the
// failure, or a warning that came with another value (done, with nothing to say,
// otherwise).
template <class E>
class TStoreAnswer {
public:
    TStoreAnswer(E value) : m_value(value)
    {
        if (value == E::Failed)
            m_outcome = StatementFailure();
    }
    TStoreAnswer(E value, const TOutcome& outcome) : m_value(value), m_outcome(outcome) {}
    operator E() const { return m_value; }
    E Value() const { return m_value; }
    const TOutcome& Outcome() const { return m_outcome; }

private:
    E m_value;
    TOutcome m_outcome;
};

// The desk's and the terminal's rendering of an answer: its outcome shown through the
// prompter (nothing when it has nothing to say); returns the value.
template <class E>
E ShowAnswer(const TStoreAnswer<E>& answer)
{
    ShowOutcome(answer.Outcome());
    return answer.Value();
}

// A transaction for operations that write several rows: begun on construction,
// rolled back on destruction unless Commit() succeeded. A failure to begin or to
// commit is kept as the statement failure "DB_MSG_0001"; Commit then returns false.
// With the write lock, the local file's transaction takes the database's write lock
// at once (BEGIN IMMEDIATE, waiting up to the busy timeout for another desk), so
// what it reads cannot change before it commits; on the server the transaction is
// the same and the caller takes the locks it needs (LockCardNumbering).
class TTransaction {
public:
    explicit TTransaction(TTransactionLock lock = TTransactionLock::None);
    ~TTransaction();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;
    bool Active() const { return m_active; }
    bool Commit();
    void Rollback();

private:
    TdmMain* m_dm = nullptr;
    bool m_active = false;
};

// Reads a field of the current row without regard to letter case (PostgreSQL folds
// unquoted names to lower case). An unknown field gives an invalid QVariant.
QVariant FieldValue(const QSqlQuery& q, const QString& name);
// The present time as "YYYY-MM-DD HH:MM:SS".
QString NowText();
// The text itself, but never a null QString (which would be bound as SQL NULL).
QString SqlText(const QString& text);
