#pragma once
// A fresh database for one test: an SQLite file in the test folder, or a database of
// its own on the PostgreSQL test server, dropped again when the test ends.
#include <QString>

class TdmMain;

class TTestDatabase {
public:
    TTestDatabase() = default;
    ~TTestDatabase();
    TTestDatabase(const TTestDatabase&) = delete;
    TTestDatabase& operator=(const TTestDatabase&) = delete;

    // Points the settings at the new database and connects the data module to it
    // (the server database is created with the shipped table script). prefix names the
    // server database. Returns false when it could not connect.
    bool Open(TdmMain& dm, bool server, const QString& sqliteFile, const QString& prefix);
    const QString& ServerDatabase() const { return m_database; }

private:
    QString m_database;
};

// Drops a database of the PostgreSQL test server (no error when it is missing).
void DropServerDatabase(const QString& name);
// A database name no other test run uses: prefix + process id + a random number.
QString UniqueServerDatabaseName(const QString& prefix);
