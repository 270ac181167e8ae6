#pragma once
// The bare side of a comparison: the same statement on the same database through the
// database's own C library (sqlite3, libpq), every value of every row read as text,
// with no Qt and no data module in between.
#include <QString>
#include <QVariantList>

#include <memory>

class TBareSql {
public:
    // The SQLite file (read only), or the PostgreSQL database on the server of
    // ZV_PG_HOST / ZV_PG_PORT / ZV_PG_USER / ZV_PG_PASSWORD.
    static std::unique_ptr<TBareSql> Sqlite(const QString& file);
    static std::unique_ptr<TBareSql> Server(const QString& database);
    virtual ~TBareSql() = default;
    // Runs sql ('?' placeholders) with the values bound in order and reads it to the
    // end; the number of rows, or -1 when it failed (the error goes to stderr).
    virtual int Read(const QString& sql, const QVariantList& params = {}) = 0;
};
