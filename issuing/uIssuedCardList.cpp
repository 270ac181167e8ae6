/*
 * Supplies the rows for lists of issued cards, of system data and of time and room sections. The
 * card lists come from one query per kind of page, each with an added text for cards that are not
 * written. The section lists are cut out of digit strings of fixed width, one line for each
 * complete group, and only the first line of a section carries its title.
 */
#include "issuing/uIssuedCardList.h"

#include "card/store/uCardStore.h"
#include "config/uLanguage.h"
#include "issuing/uCardJournal.h"
#include "issuing/uIssuingLookups.h"

namespace {
// write_text: the state of a card not (or not yet) written in the active language,
// empty for a card written; the texts enter as bound values.
QString WriteTextColumn() { return QStringLiteral(" case a.write_state when 1 then ? when 2 then ? else '' end as write_text"); }
// In the order of the two question marks in WriteTextColumn. They stand in the select list, ahead
// of the where clause, so these values must be bound before the card type.
QVariantList WriteTexts() { return {LangText(WriteStateKey(wsBeingWritten)), LangText(WriteStateKey(wsNeverWritten))}; }
}  // namespace

// Page 2 joins the room strictly, so a card whose room no longer exists is left out there, while
// page 6 keeps it with empty room and block columns. Other pages show the card's own columns
// without any join.
TStoreResult ReadIssuedCards(int page, int cardType, TRowSet* rows)
{
    if (page == 2)
        return rows->Read(QStringLiteral("select a.card_no, a.card_type, a.oper_code, a.oper_time, a.emp_name, b.room_code,"
                                         " b.room_name, substr(b.room_code, 10, 3) as apart_no, b.lock_type, b.lock_range,"
                                         " b.lock_no,") + WriteTextColumn() +
                              QStringLiteral(" from zqCard a, zqRoom b where a.card_type = ?"
                                             " and a.room_code = b.room_code order by a.card_index"),
                          WriteTexts() + QVariantList{cardType});
    if (page == 6)
        return rows->Read(QStringLiteral("select c.block_name, b.floor_no, a.*,") + WriteTextColumn() +
                              QStringLiteral(" from zqCard a left join zqRoom b on (a.room_code = b.room_code)"
                                             " left join zqBlock c on (b.block_no = c.block_no)"
                                             " where a.card_type = ? order by a.card_index"),
                          WriteTexts() + QVariantList{cardType});
    return rows->Read(QStringLiteral("select a.*,") + WriteTextColumn() +
                          QStringLiteral(" from zqCard a where a.card_type = ? order by a.card_index"),
                      WriteTexts() + QVariantList{cardType});
}

TStoreResult ReadSystemRows(TRowSet* rows)
{
    return rows->Read(QStringLiteral("select sys_no, sys_name, sys_id from zqSysdata order by sys_no"));
}

namespace {
// Four digits become a time: "0830" gives "08:30".
QString Clock(const QString& digits) { return digits.left(2) + QLatin1Char(':') + digits.mid(2, 2); }

// Leading zeros go with the conversion: "00012" looks up lock 12 and gives the room name followed
// by " (12 )". If no room is found or the look-up fails, the number stands alone.
QString RoomOfLock(const QString& digits)
{
    const int lockNo = digits.toInt();
    TIssuingRoom room;
    const QString name = FindRoomByLockNo(lockNo, &room) == TFind::Found ? room.RoomName : QString();
    return name + QStringLiteral(" (") + QString::number(lockNo) + QStringLiteral(" )");
}
}  // namespace

TStoreResult ReadTimeSectionLines(QList<TSectionLine>* lines)
{
    lines->clear();
    TSectionRows rows;
    if (ReadTimeSections(rows) != TCardStoreRead::Read) return false;
    for (const TSectionRow& row : rows) {
        const QString code = row.Code.trimmed();
        // Eight digits are one span: "0830120013001800" gives 08:30 to 12:00 and 13:00 to 18:00. A
        // shorter rest at the end is dropped, and an empty code gives no line at all.
        for (int i = 0; i + 8 <= code.size(); i += 8)
            lines->append({i == 0 ? LangText(QStringLiteral("DB_MSG_0051")) + QString::number(row.SectionNo) : QString(),
                           Clock(code.mid(i, 4)), Clock(code.mid(i + 4, 4))});
    }
    return true;
}

TStoreResult ReadRoomSectionLines(QList<TSectionLine>* lines)
{
    lines->clear();
    TSectionRows rows;
    if (ReadRoomSections(rows) != TCardStoreRead::Read) return false;
    for (const TSectionRow& row : rows) {
        const QString code = row.Code.trimmed();
        // Ten digits are one range of two lock numbers: "0000100020" runs from lock 1 to lock 20.
        // Both ends cost a room look-up of their own.
        for (int i = 0; i + 10 <= code.size(); i += 10)
            lines->append({i == 0 ? LangText(QStringLiteral("DB_MSG_0052")) + QString::number(row.SectionNo) : QString(),
                           RoomOfLock(code.mid(i, 5)), RoomOfLock(code.mid(i + 5, 5))});
    }
    return true;
}
