/*
 * Turns the read image of a security card into a header with patrol records, and those into
 * information lines and working rows. Records and Unfilled grow side by side, so one index serves
 * both lists. The lock numbers gathered from the filled records are looked up in between, and the
 * rooms found come back in through PatrolRows.
 */
#include "card/records/uSecurityCardRecords.h"

#include "card/layout/uCardImage.h"
#include "config/uLanguage.h"

#include <QSet>

namespace {
QString Text(const char* key) { return LangText(QString::fromLatin1(key)); }

// The options byte as the card check shows it: "open" (4) followed by a space with
// unlock (1) and "passage" with 2; without 4 "patrol only".
QString OptionsText(int options)
{
    if (!(options & 4)) return Text("CARD_MSG_1069");
    QString text = Text("CARD_MSG_1062");
    if (options & 1) text += ' ';
    if (options & 2) text += Text("CARD_MSG_1065");
    return text;
}
}  // namespace

TSecurityCard DecodeSecurityCard(const uint8_t* image, int startSector, int endSector)
{
    TSecurityCard card;
    card.Header = DecodeCardHeader(image);
    card.DrinkCount = image[16];
    for (int block : PatrolRecordBlocks(startSector, endSector)) {
        // The sector settings may name blocks past the read image; the loop ends at the first such
        // block, before its address is used.
        if (block >= kReadImageBlocks) break;
        const uint8_t* b = image + block * kBlockSize;
        card.Records << DecodePatrolRecord(b);
        card.Unfilled << IsUnfilledSlot(b);
    }
    return card;
}

QList<int> PatrolRoomLocks(const TSecurityCard& card)
{
    QList<int> locks;
    QSet<int> seen;
    for (int i = 0; i < card.Records.size(); ++i) {
        const int lockNo = card.Records[i].LockNo;
        // The set drops repeats while the list keeps the order of first appearance: locks 7, 3, 7
        // give 7, 3.
        if (!card.Unfilled[i] && !seen.contains(lockNo)) {
            seen.insert(lockNo);
            locks << lockNo;
        }
    }
    return locks;
}

TInfoLines SecurityCardInfoLines(const TSecurityCard& card)
{
    const TCardHeader& h = card.Header;
    TInfoLines lines;
    lines << TInfoLine{Text("CARD_MSG_0002"), LangText(CardTypeKey(h.CardType))}
          << TInfoLine{Text("CARD_MSG_0003"), QString::number(h.CardNo)}
          << TInfoLine{Text("CARD_MSG_0004"), QString::number(h.SubNo)}
          << TInfoLine{Text("CARD_MSG_0005"), CardTimeText(h.Time)}
          << TInfoLine{Text("CARD_MSG_1060"), OptionsText(h.Extra[0])}
          << TInfoLine{Text("CARD_MSG_1073"), Text("CARD_MSG_1070") + " = " + QString::number(h.Extra[1]) + " " +
                                                  Text("CARD_MSG_1071") + " = " + QString::number(h.Extra[2]) + " " +
                                                  Text("CARD_MSG_1072") + " = " + QString::number(h.Extra[3])};
    return lines;
}

QList<TPatrolRow> PatrolRows(const TSecurityCard& card, const QString& holder, const QHash<int, TLockRoom>& rooms)
{
    QList<TPatrolRow> rows;
    for (int n = 0; n < card.Records.size(); ++n) {
        const TPatrolRecord& r = card.Records[n];
        TPatrolRow row;
        // Unfilled slots are numbered too, so the index stays the position of the record: the
        // third slot is 3 even when the second is empty.
        row.PatrolIndex = n + 1;
        row.CardNo = card.Header.CardNo;
        row.SubNo = card.Header.SubNo;
        row.CardHolder = holder;
        // A lock that is not in the hash yields a default TLockRoom, so its name is empty like
        // that of an unfilled slot; IsUnfilledPatrol tells the two apart by the time.
        row.RoomName = card.Unfilled[n] ? QString() : rooms.value(r.LockNo).RoomName;
        // The flag is the options byte of the header, so it is the same in every row of one card.
        row.PatrolFlag = card.Header.Extra[0];
        row.PatrolTime = RecordTimeText(r.Time);
        rows << row;
    }
    return rows;
}
