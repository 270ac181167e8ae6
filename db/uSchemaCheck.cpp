/*
 * Compares a database with the table script built into the program and gives the first reason to
 * refuse it. ReadShippedSchema runs that script in a SQLite database in memory and lists what it
 * made; ReadTables lists the same for the database under test. Names are in lower case on both
 * sides, so SchemaProblem compares them as they are. CheckHotelDatabase goes from tables to other
 * objects to rows and stops at the first step that fails. Reasons go to the caller's error string,
 * which must not be null.
 */
#include "db/uSchemaCheck.h"

#include "db/uSqlScript.h"

#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// The table script is compiled into the library (see udmMain).
static void InitShippedSchemaResource() { Q_INIT_RESOURCE(schema); }

namespace {
const char* const kBuiltInScript = ":/schema/diZora56_sqlite.dat";

// What UpgradeSchema adds to a database of an older version.
bool UpgradeAddsTable(const QString& table)
{
    return table == QLatin1String("zqblacklist") || table == QLatin1String("zqloginfailure")
           || table == QLatin1String("zqapitoken");
}
// Expects the lower-case names of ShippedSchema. In zqcard every column that starts with write_
// counts, in the two record tables just the three names below.
bool UpgradeAddsColumn(const QString& table, const QString& column)
{
    if (table == QLatin1String("zqcard")) return column.startsWith(QLatin1String("write_"));
    return (table == QLatin1String("zqentry") || table == QLatin1String("zqopenrecord"))
           && (column == QLatin1String("card_lockno") || column == QLatin1String("oper_name")
               || column == QLatin1String("oper_time"));
}

// The columns are asked of SQLite after the script has run, so nothing here has to parse a CREATE
// TABLE. Only names are kept, no types, so one map serves the server check too. The map is empty
// when the script cannot be opened.
QMap<QString, QStringList> ReadShippedSchema()
{
    InitShippedSchemaResource();
    QMap<QString, QStringList> schema;
    QFile file(QString::fromLatin1(kBuiltInScript));
    if (!file.open(QIODevice::ReadOnly))
        return schema;
    const QString script = QString::fromUtf8(file.readAll());
    const QString name = QStringLiteral("zvShippedSchema");
    {
        // A connection under its own name leaves the program's default connection alone, and the
        // memory database vanishes when it is closed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            QSqlQuery q(db);
            for (const QString& statement : SplitSqlScript(script))
                q.exec(statement);
            for (const QString& table : db.tables()) {
                // SQLite makes such tables itself, for example sqlite_sequence for AUTOINCREMENT;
                // ReadTables skips the same prefix.
                if (table.startsWith(QLatin1String("sqlite_")))
                    continue;
                QStringList columns;
                q.prepare(QStringLiteral("select name from pragma_table_info(?)"));
                q.addBindValue(table);
                if (q.exec())
                    while (q.next())
                        columns << q.value(0).toString().toLower();
                schema.insert(table.toLower(), columns);
            }
            q.finish();
            db.close();
        }
    }
    // Qt wants no connection object or query left when a connection is removed, so the block above
    // ends the life of db and q first.
    QSqlDatabase::removeDatabase(name);
    return schema;
}

// Runs a query of the check; false with the reason.
bool Run(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error)
{
    bool ok = q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    ok = ok && q.exec();
    if (!ok)
        *error = QStringLiteral("the database cannot be read: ") + q.lastError().text();
    return ok;
}

// The first column of every row of a query.
bool Names(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QStringList* names, QString* error)
{
    QSqlQuery q(db);
    if (!Run(q, sql, values, error))
        return false;
    while (q.next())
        *names << q.value(0).toString();
    return true;
}

bool ReadTables(const QSqlDatabase& db, bool server, QMap<QString, QStringList>* found, QString* error)
{
    QStringList tables;
    // An unescaped underscore in LIKE matches any character; the escape keeps a table called
    // sqliteX from being passed over as one of SQLite's own.
    if (!Names(db,
               server ? QStringLiteral("select table_name from information_schema.tables"
                                       " where table_schema = 'public' and table_type = 'BASE TABLE'")
                      : QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite\\_%' escape '\\'"),
               {}, &tables, error))
        return false;
    for (const QString& table : tables) {
        QStringList columns;
        if (!Names(db,
                   server ? QStringLiteral("select column_name from information_schema.columns"
                                           " where table_schema = 'public' and table_name = ?")
                          : QStringLiteral("select name from pragma_table_info(?)"),
                   {table}, &columns, error))
            return false;
        for (QString& c : columns)
            c = c.toLower();
        // The table name is lowered only here, because the server's column query above compares it
        // with regard to case.
        found->insert(table.toLower(), columns);
    }
    return true;
}

// Objects the table script never makes: code that would run inside the hotel's
// database (triggers, functions, rules), views, and anything outside its tables.
bool ReadOtherObjects(const QSqlDatabase& db, bool server, QStringList* objects, QString* error)
{
    if (!server)
        return Names(db, QStringLiteral("select type || ' ' || name from sqlite_master where type not in ('table', 'index')"),
                     {}, objects, error);
    // The filters leave out what PostgreSQL brings itself, such as internal triggers (those of
    // foreign keys), the catalog schemas and plpgsql. The last query takes domains, enums, ranges
    // and multiranges but not composite types, because every table has a row type of its own.
    const char* const queries[] = {
        "select 'trigger ' || tgname from pg_trigger where not tgisinternal",
        "select 'function ' || n.nspname || '.' || p.proname from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
        " where n.nspname not in ('pg_catalog', 'information_schema')",
        "select 'rule ' || rulename from pg_rules where schemaname <> 'pg_catalog'",
        "select 'view ' || table_schema || '.' || table_name from information_schema.views"
        " where table_schema not in ('pg_catalog', 'information_schema')",
        "select 'materialized view ' || matviewname from pg_matviews",
        "select 'event trigger ' || evtname from pg_event_trigger",
        "select 'policy ' || polname from pg_policy",
        "select 'extension ' || extname from pg_extension where extname <> 'plpgsql'",
        "select 'schema ' || nspname from pg_namespace where nspname not in ('pg_catalog', 'information_schema', 'public',"
        " 'pg_toast') and nspname not like 'pg\\_temp\\_%' and nspname not like 'pg\\_toast\\_temp\\_%'",
        "select 'type ' || t.typname from pg_type t join pg_namespace n on n.oid = t.typnamespace"
        " where n.nspname = 'public' and t.typtype in ('d', 'e', 'r', 'm') ",
    };
    for (const char* sql : queries)
        if (!Names(db, QString::fromLatin1(sql), {}, objects, error))
            return false;
    return true;
}

// A first start needs a system row and an operator who can log in.
bool CheckFirstStartRows(const QSqlDatabase& db, QString* error)
{
    struct TNeed {
        const char* sql;
        const char* missing;
    };
    // Each query counts rows, and a count of 0 gives the text beside it as the reason. An operator
    // code of blanks counts as none.
    static const TNeed needs[] = {
        {"select count(*) from zqSysdata", "no system row (zqSysdata is empty)"},
        {"select count(*) from zqOperator where oper_code is not null and trim(oper_code) <> ''",
         "no operator with a code (zqOperator)"},
    };
    for (const TNeed& need : needs) {
        QSqlQuery q(db);
        if (!Run(q, QString::fromLatin1(need.sql), {}, error))
            return false;
        if (!q.next() || q.value(0).toLongLong() == 0) {
            *error = QString::fromLatin1(need.missing);
            return false;
        }
    }
    return true;
}
}  // namespace

const QMap<QString, QStringList>& ShippedSchema()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QMap<QString, QStringList> schema = ReadShippedSchema();
    return schema;
}

// Compares in both directions: what the script makes must be there unless an upgrade adds it, and
// what is there must come from the script. A missing part can mean an older version; an extra
// table or column is refused.
QString SchemaProblem(const QMap<QString, QStringList>& found)
{
    const QMap<QString, QStringList>& shipped = ShippedSchema();
    // An empty map would ask for nothing and put the blame on the first table found, so this
    // failure is told first.
    if (shipped.isEmpty())
        return QStringLiteral("the program's own table script cannot be read");
    for (auto t = shipped.cbegin(); t != shipped.cend(); ++t) {
        if (!found.contains(t.key())) {
            // A missing upgrade table is passed over, but one that is present must have all its
            // columns: UpgradeAddsColumn accepts no gap in zqblacklist.
            if (UpgradeAddsTable(t.key()))
                continue;
            return QStringLiteral("not a zuVuri database (no table %1)").arg(t.key());
        }
        const QStringList& columns = found.value(t.key());
        for (const QString& c : t.value())
            if (!columns.contains(c) && !UpgradeAddsColumn(t.key(), c))
                return QStringLiteral("not a zuVuri database (no column %1.%2)").arg(t.key(), c);
        for (const QString& c : columns)
            if (!t.value().contains(c))
                return QStringLiteral("column %1.%2 is not one of this program's (a newer version's backup?)").arg(t.key(), c);
    }
    for (auto t = found.cbegin(); t != found.cend(); ++t)
        if (!shipped.contains(t.key()))
            return QStringLiteral("table %1 is not one of this program's").arg(t.key());
    return QString();
}

bool CheckHotelDatabase(const QSqlDatabase& db, bool server, QString* error)
{
    QMap<QString, QStringList> found;
    if (!ReadTables(db, server, &found, error))
        return false;
    if (const QString problem = SchemaProblem(found); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    QStringList objects;
    if (!ReadOtherObjects(db, server, &objects, error))
        return false;
    // At most five objects are named: with eight, the message ends after the fifth.
    if (!objects.isEmpty()) {
        *error = QStringLiteral("it holds what the program never makes: ") + objects.mid(0, 5).join(QStringLiteral(", "));
        return false;
    }
    // Comes last because its queries read tables of the script, whose presence the comparison
    // above has settled.
    return CheckFirstStartRows(db, error);
}
