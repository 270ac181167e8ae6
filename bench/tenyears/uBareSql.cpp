/*
 * Runs a statement straight through sqlite3 or libpq and fetches each value, so that a benchmark
 * can time the C library alone. The two factories open a connection and hand it to a reader class,
 * which owns it and closes it in its destructor; a failed open gives null. Both readers take the
 * same path: bind the parameters, run, pass each value to DoNotOptimize so that the fetch isn't
 * optimised away, free the result and return the row count or -1.
 */
#include "bench/tenyears/uBareSql.h"

#include <QFile>
#include <QRegularExpression>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
class TBareSqlite : public TBareSql {
public:
    explicit TBareSqlite(sqlite3* db) : m_db(db) {}
    ~TBareSqlite() override { sqlite3_close(m_db); }
    int Read(const QString& sql, const QVariantList& params) override
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, text.constData(), -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(m_db));
            return -1;
        }
        // SQLITE_STATIC makes SQLite keep the pointers without copying, so these buffers must
        // outlive the stepping below.
        std::vector<QByteArray> texts;
        texts.reserve(params.size());
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& v = params.at(i);
            // Integers are bound as numbers and other types as UTF-8 text. SQLite counts
            // parameters from 1, hence i + 1.
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                sqlite3_bind_int64(s, i + 1, v.toLongLong());
            } else {
                texts.push_back(v.toString().toUtf8());
                sqlite3_bind_text(s, i + 1, texts.back().constData(), int(texts.back().size()), SQLITE_STATIC);
            }
        }
        int rows = 0, rc;
        const int columns = sqlite3_column_count(s);
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(s, c));
            ++rows;
        }
        sqlite3_finalize(s);
        // Any other code means the loop stopped on an error, so a partial count isn't returned as
        // a full read.
        return rc == SQLITE_DONE ? rows : -1;
    }

private:
    sqlite3* m_db;
};

class TBareServer : public TBareSql {
public:
    explicit TBareServer(PGconn* c) : m_conn(c) {}
    ~TBareServer() override { PQfinish(m_conn); }
    int Read(const QString& sql, const QVariantList& params) override
    {
        // '?' becomes $1, $2 ...: the statements here hold no '?' in quoted text.
        QString numbered;
        // "a = ? and b = ?" becomes "a = $1 and b = $2".
        int n = 0;
        for (const QChar ch : sql)
            numbered += ch == '?' ? QStringLiteral("$%1").arg(++n) : QString(ch);
        std::vector<QByteArray> texts;
        std::vector<const char*> values;
        for (const QVariant& v : params)
            texts.push_back(v.toString().toUtf8());
        for (const QByteArray& t : texts)
            values.push_back(t.constData());
        // The null type array lets the server infer the parameter types, and the final 0 asks for
        // results as text. The pointers in values belong to texts, which must live until this
        // returns.
        PGresult* r = PQexecParams(m_conn, numbered.toUtf8().constData(), int(values.size()), nullptr, values.data(),
                                   nullptr, nullptr, 0);
        int rows = -1;
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            rows = PQntuples(r);
            const int columns = PQnfields(r);
            for (int i = 0; i < rows; ++i)
                for (int c = 0; c < columns; ++c)
                    benchmark::DoNotOptimize(PQgetvalue(r, i, c));
        } else {
            std::fprintf(stderr, "%s\n", PQerrorMessage(m_conn));
        }
        PQclear(r);
        return rows;
    }

private:
    PGconn* m_conn;
};

std::string Quoted(const QString& v)
{
    QString s = v;
    // Backslashes go first; the other way round, those added before quotes would be doubled too.
    // a'b becomes 'a\'b'.
    s.replace('\\', QLatin1String("\\\\")).replace('\'', QLatin1String("\\'"));
    return "'" + s.toStdString() + "'";
}
}  // namespace

std::unique_ptr<TBareSql> TBareSql::Sqlite(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it still has to be closed.
        sqlite3_close(db);
        return nullptr;
    }
    return std::make_unique<TBareSqlite>(db);
}

std::unique_ptr<TBareSql> TBareSql::Server(const QString& database)
{
    const std::string info = "host=" + Quoted(qEnvironmentVariable("ZV_PG_HOST")) + " port=" +
                             Quoted(qEnvironmentVariable("ZV_PG_PORT", "5432")) + " user=" +
                             Quoted(qEnvironmentVariable("ZV_PG_USER", "postgres")) + " password=" +
                             Quoted(qEnvironmentVariable("ZV_PG_PASSWORD")) + " dbname=" + Quoted(database);
    PGconn* c = PQconnectdb(info.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        PQfinish(c);
        return nullptr;
    }
    return std::make_unique<TBareServer>(c);
}
