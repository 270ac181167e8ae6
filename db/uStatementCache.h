#pragma once
// Prepared statements kept for reuse on the one connection, per statement text (and
// forward-only mode). Preparing anew for every call costs the server a PREPARE and a
// DEALLOCATE round trip beside the EXECUTE; a kept statement only executes with its
// new values. The caller's query reads the rows of the kept statement through a
// small result that hands the statement back when the query is done with it. A
// statement still being read is never taken twice: a second use of the same text
// meanwhile runs on its own, as every statement did before.
#include <QHash>
#include <QPair>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

class QSqlDatabase;
class QSqlQuery;

class TStatementCache {
public:
    explicit TStatementCache(int capacity = 64);
    ~TStatementCache();
    TStatementCache(const TStatementCache&) = delete;
    TStatementCache& operator=(const TStatementCache&) = delete;

    // Runs sql with the values bound in order, on a kept statement when one is free
    // or can be prepared; query then reads its rows and carries its error. Otherwise
    // the statement is prepared on query itself. Returns whether it ran.
    bool Exec(const QSqlDatabase& db, QSqlQuery& query, const QString& sql, const QVariantList& params);
    // Lets go of every kept statement (before the connection closes or the schema
    // changes); a query still reading one sees no more rows.
    void Clear();
    // Statements kept (for tests).
    int Size() const { return static_cast<int>(m_entries.size()); }

    struct TEntry;

private:
    using TKey = QPair<QString, bool>;  // text, forward-only
    // The kept statement, or a new one prepared; nullptr when it is being read, or when
    // it could not be prepared (then *refused is set to the query that says why).
    std::shared_ptr<TEntry> Take(const QSqlDatabase& db, const TKey& key, std::optional<QSqlQuery>* refused);
    void DropOldest();

    int m_capacity;
    quint64 m_uses = 0;
    QHash<TKey, std::shared_ptr<TEntry>> m_entries;
};
