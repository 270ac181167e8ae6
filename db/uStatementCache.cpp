#include "db/uStatementCache.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <optional>

// Shared by the map and the result that borrows it, so after Clear a borrower still has a valid
// entry, with its query empty.
struct TStatementCache::TEntry {
    std::optional<QSqlQuery> query;  // prepared; empty once the cache let go of it
    QSqlRecord record;               // the field descriptions, read once
    bool lent = false;               // a caller's query is reading it
    quint64 lastUse = 0;
};

namespace {
QSqlRecord FieldsOf(const QSqlQuery& q)
{
    QSqlRecord r = q.record();
    // Names and types stay, the values of the current row go, so the record can be reused for
    // later runs.
    r.clearValues();
    return r;
}

// The result a caller's query holds: every call goes to the kept statement. A caller
// that runs a text of its own on the query (not through the data module) gets a
// statement of its own and the kept one goes back.
class TCachedResult final : public QSqlResult {
public:
    // The entry must hold a query: the base class takes its driver from it, before the pointer is
    // moved into the member.
    explicit TCachedResult(std::shared_ptr<TStatementCache::TEntry> entry)
        : QSqlResult(entry->query->driver()), m_entry(std::move(entry))
    {
        m_entry->lent = true;
        QSqlResult::setForwardOnly(m_entry->query->isForwardOnly());
        Sync();
    }
    ~TCachedResult() override { Release(); }
    TCachedResult(const TCachedResult&) = delete;
    TCachedResult& operator=(const TCachedResult&) = delete;

protected:
    QVariant data(int i) override { return Q() ? Q()->value(i) : QVariant(); }
    bool isNull(int i) override { return !Q() || Q()->isNull(i); }
    // The kept query moves first, then Moved copies its new position.
    bool fetch(int i) override { return Moved(Q() && Q()->seek(i)); }
    bool fetchNext() override { return Moved(Q() && Q()->next()); }
    bool fetchPrevious() override { return Moved(Q() && Q()->previous()); }
    bool fetchFirst() override
    {
        // From before the first row next() gets there, and on a forward-only statement as well;
        // first() is for going back.
        QSqlQuery* q = Q();
        return Moved(q && (q->at() == QSql::BeforeFirstRow ? q->next() : q->first()));
    }
    bool fetchLast() override { return Moved(Q() && Q()->last()); }
    int size() override { return Q() ? Q()->size() : -1; }
    int numRowsAffected() override { return Q() ? Q()->numRowsAffected() : -1; }
    QVariant lastInsertId() const override { return Q() ? Q()->lastInsertId() : QVariant(); }
    void detachFromResultSet() override
    {
        if (Q())
            Q()->finish();
    }
    QSqlRecord record() const override
    {
        const QSqlQuery* q = Q();
        if (!q || !q->isActive() || !q->isSelect())
            return QSqlRecord();
        // A statement of the caller's own can change its text, so its fields are not stored in the
        // entry.
        if (m_own)
            return FieldsOf(*q);
        if (m_entry->record.isEmpty())
            m_entry->record = FieldsOf(*q);
        return m_entry->record;
    }
    bool reset(const QString& sql) override
    {
        // The kept statement goes back to the cache before another text is run.
        Own();
        const bool ok = m_own->exec(sql);
        Sync();
        return ok;
    }
    bool prepare(const QString& sql) override
    {
        Own();
        const bool ok = m_own->prepare(sql);
        Sync();
        return ok;
    }
    bool exec() override
    {
        // A kept statement is run by TStatementCache::Exec before it is lent, so just a query
        // prepared here can be run from this side.
        if (!m_own)
            return false;
        // Values the caller binds collect in the base class and have to be handed on to the inner
        // query.
        const QVariantList values = boundValues();
        for (int i = 0; i < values.size(); ++i)
            m_own->bindValue(i, values.at(i));
        const bool ok = m_own->exec();
        Sync();
        return ok;
    }

private:
    QSqlQuery* Q() const
    {
        // Null once Clear has emptied the entry, which is why the callers test it.
        if (m_own)
            return &*m_own;
        return m_entry && m_entry->query ? &*m_entry->query : nullptr;
    }
    bool Moved(bool ok)
    {
        // With the statement gone the position is past the end.
        setAt(Q() ? Q()->at() : int(QSql::AfterLastRow));
        return ok;
    }
    void Sync()
    {
        // QSqlQuery reads text, position, error and the active and select flags from the base
        // class, so they are copied after each run.
        const QSqlQuery* q = Q();
        setQuery(q ? q->lastQuery() : QString());
        setSelect(q && q->isSelect());
        setActive(q && q->isActive());
        setAt(q ? q->at() : int(QSql::BeforeFirstRow));
        setLastError(q ? q->lastError() : QSqlError());
    }
    void Release()
    {
        // Runs from Own and again from the destructor; the second call finds no entry and does
        // nothing.
        if (!m_entry)
            return;
        if (m_entry->query)
            m_entry->query->finish();  // a kept statement holds no rows (nor read locks)
        // Cleared after finish(), so the next borrower does not meet an open statement.
        m_entry->lent = false;
        m_entry.reset();
    }
    void Own()
    {
        const bool forward = isForwardOnly();
        Release();
        // createResult() gives a plain result of the driver, so this query does not pass through
        // the cache.
        m_own.emplace(driver()->createResult());
        m_own->setForwardOnly(forward);
    }

    std::shared_ptr<TStatementCache::TEntry> m_entry;
    mutable std::optional<QSqlQuery> m_own;  // reached from the const record()
};
}  // namespace

TStatementCache::TStatementCache(int capacity) : m_capacity(capacity) {}

TStatementCache::~TStatementCache() { Clear(); }

bool TStatementCache::Exec(const QSqlDatabase& db, QSqlQuery& query, const QString& sql, const QVariantList& params)
{
    const bool forward = query.isForwardOnly();
    // The caller's query may still hold this very statement from its last run.
    if (dynamic_cast<const TCachedResult*>(query.result())) {
        query = QSqlQuery(db);
        query.setForwardOnly(forward);
    }
    std::optional<QSqlQuery> refused;
    if (std::shared_ptr<TEntry> entry = Take(db, {sql, forward}, &refused)) {
        QSqlQuery& kept = *entry->query;
        for (int i = 0; i < params.size(); ++i)
            kept.bindValue(i, params.at(i));
        const bool ok = kept.exec();
        query = QSqlQuery(new TCachedResult(entry));
        return ok;
    }
    if (refused) {
        // Not prepared a second time: inside a server transaction the first failure
        // has aborted it, and the second would only say so.
        query = std::move(*refused);
        return false;
    }
    bool ok = query.prepare(sql);
    for (int i = 0; ok && i < params.size(); ++i)
        query.addBindValue(params.at(i));
    return ok && query.exec();
}

std::shared_ptr<TStatementCache::TEntry> TStatementCache::Take(const QSqlDatabase& db, const TKey& key, std::optional<QSqlQuery>* refused)
{
    std::shared_ptr<TEntry>& entry = m_entries[key];
    if (entry) {
        if (entry->lent || !entry->query)
            return nullptr;
        entry->lastUse = ++m_uses;
        return entry;
    }
    auto fresh = std::make_shared<TEntry>();
    fresh->query.emplace(db);
    fresh->query->setForwardOnly(key.second);
    if (!fresh->query->prepare(key.first)) {
        // Not kept: the caller's query reports the error.
        *refused = *fresh->query;
        m_entries.remove(key);
        return nullptr;
    }
    fresh->lastUse = ++m_uses;
    entry = fresh;
    if (m_entries.size() > m_capacity)
        DropOldest();
    return fresh;
}

void TStatementCache::DropOldest()
{
    auto oldest = m_entries.end();
    // Lent entries are passed over, since their rows are still being read.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (!it.value()->lent && (oldest == m_entries.end() || it.value()->lastUse < oldest.value()->lastUse))
            oldest = it;
    if (oldest != m_entries.end())
        m_entries.erase(oldest);
}

void TStatementCache::Clear()
{
    // A statement still lent out goes now as well: it must not outlive the connection.
    for (const std::shared_ptr<TEntry>& entry : std::as_const(m_entries))
        entry->query.reset();
    // Borrowed entries live on in their results, which from now on find no query and report no
    // rows.
    m_entries.clear();
}
