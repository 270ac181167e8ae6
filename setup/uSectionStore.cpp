#include "setup/uSectionStore.h"

#include "db/uStoreQueries.h"
#include "db/udmMain.h"
#include "setup/uSetupLog.h"

namespace {
QString TableOf(TSectionKind kind)
{
    return kind == TSectionKind::Time ? QStringLiteral("zqTimeSection") : QStringLiteral("zqRoomSection");
}
}  // namespace

TStoreResult ReadSections(TSectionKind kind, QMap<int, TSectionRow>* rows)
{
    rows->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select section_no, section_name, section_code from %1 order by section_no")
                        .arg(TableOf(kind))))
        return false;
    while (q.next()) {
        if (q.value(0).isNull())
            continue;
        const int no = q.value(0).toInt();
        if (!rows->contains(no))
            rows->insert(no, {no, q.value(1).toString(), q.value(2).toString()});
    }
    return true;
}

TStoreResult SaveSection(TSectionKind kind, int no, const QString& name, const QString& code)
{
    TTransaction transaction;
    if (!transaction.Active()) {
        // Without a connection the transaction says nothing; the statement reports it.
        if (!dmMain() || !dmMain()->Connected())
            RunSQL(QStringLiteral("delete from %1 where section_no = ?").arg(TableOf(kind)), {no});
        return false;
    }
    const QString table = TableOf(kind);
    if (!RunSQL(QStringLiteral("delete from %1 where section_no = ?").arg(table), {no}))
        return false;
    if (!code.isEmpty() &&
        !RunSQL(QStringLiteral("insert into %1(section_no, section_name, section_code) values(?, ?, ?)").arg(table),
                {no, SqlText(name), SqlText(code)}))
        return false;
    const TSetupKind what = kind == TSectionKind::Time ? TSetupKind::TimeSection : TSetupKind::RoomSection;
    const QString shown = name.isEmpty() ? QString::number(no) : name;
    return LogSetupChange(code.isEmpty() ? TSetupChange::Deleted : TSetupChange::Modified, what, shown) &&
           transaction.Commit();
}

TStoreResult ReadRoomNamesByLock(QHash<int, QString>* names)
{
    names->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select lock_no, room_name from zqRoom where lock_no is not null"
                                   " order by lock_no, room_code")))
        return false;
    while (q.next()) {
        const int lock = q.value(0).toInt();
        if (!names->contains(lock))
            names->insert(lock, q.value(1).toString());
    }
    return true;
}
