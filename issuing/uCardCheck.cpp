/*
 * Turns the blocks read from a card into labelled text rows and notes which follow-up actions
 * apply to it. Run verifies the header, takes type, number and sub-number from it, lets TypeRows
 * choose the rows for the type, then adds holder, blacklist and dump rows. The type methods use
 * those header values as query keys, so they depend on Run having set them. A failed query does
 * not stop the work: the remaining rows are still added and the final result is false.
 */
#include "issuing/uCardCheck.h"

#include "card/layout/uCardDecode.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/uCipher.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "db/uStoreQueries.h"

#include <QSqlQuery>
#include <QStringList>

namespace {
// Explains one image. Both pointers are borrowed and must outlive the object, and the image must
// reach as far as the blocks that the card type's method reads.
class TExplainer {
public:
    // The detail level and the place of the lift area are taken from the settings once, so one
    // explanation uses the same values throughout.
    TExplainer(const uint8_t* image, TCardCheck* check)
        : m_image(image), m_check(check), m_level(Settings().DebugLevel), m_lift(Settings().LiftSector) {}
    bool Run();

private:
    const uint8_t* Block(int n) const { return m_image + n * kBlockSize; }
    const uint8_t* LiftArea() const { return Block(m_lift); }
    void Add(const char* key, const QString& value) { AddText(LangText(QLatin1String(key)), value); }
    // An empty key marks a row that continues the one above; CheckRowsText prints it without a
    // label.
    void AddText(const QString& key, const QString& value) { m_check->Rows.append({key, value}); }
    QString Text(const char* key) const { return LangText(QLatin1String(key)); }
    // Both tests are for equality, not for a minimum level, so the dump level does not bring the
    // technical rows with it.
    bool Technical() const { return m_level == kDebugTechnical; }
    bool Dump() const { return m_level == kDebugDump; }
    // Queries go through here so that a failure is remembered in m_ok. A query that merely finds
    // no row is not a failure.
    bool Open(QSqlQuery& q, const QString& sql, const QVariantList& params)
    {
        if (OpenSQL(q, sql, params)) return true;
        m_ok = false;
        return false;
    }
    QString RoomNameOfLock(int lockNo, const QString& apartment = QString());

    void TypeRows();
    void SettingCard();
    void RoomSectionBlocks();
    void TimeSectionBlocks();
    void LockNoCard();
    void GuestCard();
    void GafferCard();
    void FloorCard();
    void OperatorRows(const QString& operCode, const QString& operTime);
    void HolderRows();
    void BlacklistRows();
    void DumpRows();

    const uint8_t* m_image;
    TCardCheck* m_check;
    int m_level;
    int m_lift;
    // The type, number and sub-number stay 0 until the checksum has been accepted; the numbers
    // also stay 0 for an unknown type.
    int m_type = 0;
    int m_cardNo = 0;
    int m_subNo = 0;
    QString m_time;
    bool m_ok = true;
};

QString Number(int value) { return QString::number(value); }
QString Hex2(uint8_t b) { return HexPair(b); }

QString TypeName(int type) { return LangText(CardTypeKey(type)); }

// The names of the card types whose bits are set in a clear card's mask.
QString ClearMaskText(int mask)
{
    // Pairs of mask bit and card type. A mask of 5 names types 25 and 28; bits not in the table
    // are ignored.
    const int bits[][2] = {{1, 25}, {2, 27}, {4, 28}, {64, 34}, {128, 32}};
    QStringList names;
    for (const auto& bit : bits)
        if (mask & bit[0]) names << TypeName(bit[1]);
    return names.join(QLatin1Char(' '));
}

QString SecurityOptionsText(int options)
{
    // Bit 4 decides first: options 3 gives only CARD_MSG_1069, while options 6 gives CARD_MSG_1062
    // followed by CARD_MSG_1065.
    if (!(options & 4)) return LangText(QStringLiteral("CARD_MSG_1069"));
    QString text = LangText(QStringLiteral("CARD_MSG_1062"));
    if (options & 1) text += QLatin1Char(' ');
    if (options & 2) text += LangText(QStringLiteral("CARD_MSG_1065"));
    return text;
}

QString BlacklistTypeName(int type)
{
    // The same five types as IsBlacklistCardType; anything else, including the 0 of an empty slot,
    // gets the CARD_TYPE_42 text.
    switch (type) {
    case 25: case 28: case 32: case 34: case 36: return TypeName(type);
    default: return LangText(QStringLiteral("CARD_TYPE_42"));
    }
}

bool Between(int v, int lo, int hi) { return v >= lo && v <= hi; }
}  // namespace

// Gives the first room by room code when several share the lock number, and an empty string when
// there is none or the query failed.
QString TExplainer::RoomNameOfLock(int lockNo, const QString& apartment)
{
    QSqlQuery q = ForwardQuery();
    QString sql = QStringLiteral("select room_name from zqRoom where lock_no = ?");
    QVariantList params{lockNo};
    // The default argument is a null string and means no apartment filter; an empty but non-null
    // string would still filter.
    if (!apartment.isNull()) {
        // SQL counts characters from 1, so this compares characters 10 to 12 of the room code with
        // a three-digit text such as 007.
        sql += QStringLiteral(" and substr(room_code, 10, 3) = ?");
        params << apartment;
    }
    if (!Open(q, sql + QStringLiteral(" order by room_code"), params)) return QString();
    return q.next() ? q.value(0).toString() : QString();
}

bool TExplainer::Run()
{
    *m_check = TCardCheck();
    const uint8_t* header = Block(0);
    // The checksum covers bytes 0 to 14 and is kept in byte 15. On a mismatch no other byte is
    // interpreted: the card gets a single row, without a dump, and the result is true because an
    // unreadable header is a finding, not a failed query.
    if (CardChecksum(header, 15) != header[15]) {
        Add("CARD_MSG_0002", Text("CARD_TYPE_41"));
        return true;
    }
    m_type = header[2];
    // Types 21 to 36 and 50 are known. Any other gets the CARD_TYPE_40 text, and CancelCardEnabled
    // is not set for it.
    if (!Between(m_type, 21, 36) && m_type != 50) {
        Add("CARD_MSG_0002", Text("CARD_TYPE_40"));
    } else {
        m_check->CancelCardEnabled = m_type != 23 && m_type != 32;
        // The card number takes header bytes 3 and 4, the sub-number byte 5.
        m_cardNo = ReadBE16(header + 3);
        m_subNo = header[5];
        Add("CARD_MSG_0002", TypeName(m_type));
        Add("CARD_MSG_0003", Number(m_cardNo));
        Add("CARD_MSG_0004", Number(m_subNo));
        if (m_type == 25 || m_type == 27 || m_type == 28 || m_type == 32 || m_type == 34)
            Add("CARD_MSG_1080", Number(Block(1)[0]));
        // Must be set before TypeRows, whose methods print it.
        m_time = CardTimeText(header + 6);
        TypeRows();
    }
    // GuestCard and FloorCard look up holder and operator themselves with narrower conditions, so
    // types 27 and 29 are left out here.
    if (m_type != 27 && m_type != 29) HolderRows();
    if (m_type == 35) BlacklistRows();
    if (Dump()) DumpRows();
    return m_ok;
}

void TExplainer::TypeRows()
{
    const uint8_t* h = Block(0);
    switch (m_type) {
    case 21: SettingCard(); break;
    case 22:
        Add("CARD_MSG_0005", m_time);
        // The system password opens every lock of the hotel: never shown.
        if (Dump()) Add("CARD_MSG_0007", QStringLiteral("********"));
        break;
    case 23: LockNoCard(); break;
    case 25:
        Add("CARD_MSG_0005", m_time);
        Add("CARD_MSG_0012", Text(h[11] == 1 ? "CARD_MSG_0013" : "CARD_MSG_0014"));
        break;
    case 27: GuestCard(); break;
    case 28: GafferCard(); break;
    case 29: FloorCard(); break;
    case 30:
        Add("CARD_MSG_0005", m_time);
        // Bytes 11 and 12 are two separate masks, each spelled out as type names.
        Add("CARD_MSG_0019", ClearMaskText(h[11]));
        Add("CARD_MSG_0020", ClearMaskText(h[12]));
        // Only 1 and 2 produce a row, printed without a label beneath the masks; other values add
        // nothing.
        if (h[13] == 1 || h[13] == 2) AddText(QString(), Text(h[13] == 1 ? "CARD_MSG_0021" : "CARD_MSG_0022"));
        break;
    case 32:
        Add("CARD_MSG_1060", SecurityOptionsText(h[11]));
        Add("CARD_MSG_1073", QStringLiteral("%1 = %2 %3 = %4 %5 = %6")
                                 .arg(Text("CARD_MSG_1070")).arg(h[12])
                                 .arg(Text("CARD_MSG_1071")).arg(h[13])
                                 .arg(Text("CARD_MSG_1072")).arg(h[14]));
        break;
    case 50:
        // Two bits of byte 12 each choose one of two texts: a value of 2 gives CARD_MSG_2012 and
        // CARD_MSG_2013.
        Add("CARD_MSG_2010", Text(h[12] & 2 ? "CARD_MSG_2012" : "CARD_MSG_2011") + QLatin1Char(' ') +
                                 Text(h[12] & 1 ? "CARD_MSG_2014" : "CARD_MSG_2013") + QLatin1Char(' '));
        Add("CARD_MSG_0005", m_time);
        break;
    // These types show only the time here; the list of type 35 is added later by Run.
    default:  // 24, 26, 31, 33, 34, 35, 36
        Add("CARD_MSG_0005", m_time);
        break;
    }
}

void TExplainer::SettingCard()
{
    // The lift values lie in the block named by the settings, not at a fixed place.
    const uint8_t* lift = LiftArea();
    if (Technical()) Add("CARD_MSG_0006", Number(Block(0)[11]));
    Add("CARD_MSG_2000", Number(lift[12]));
    const int liftNo = ReadBE16(lift + 6);
    Add("CARD_MSG_2006", Number(liftNo));
    QSqlQuery q = ForwardQuery();
    // A lift number missing from the database only loses its name row; the number is already shown
    // above.
    if (Open(q, QStringLiteral("select lift_name from zqLift where lift_no = ?"), {liftNo}) && q.next())
        Add("CARD_MSG_2001", q.value(0).toString());
    Add("CARD_MSG_2002", Number(ReadBE16(lift + 8)));
    Add("CARD_MSG_2003", Number(ReadBE16(lift + 10)));
    Add("CARD_MSG_2007", Number(lift[13]));
    RoomSectionBlocks();
    TimeSectionBlocks();
}

void TExplainer::RoomSectionBlocks()
{
    int section = 0;
    // One block is one section with three ranges of four bytes each, the first and last lock
    // number at two bytes apiece. For i = 1 these are bytes 4 to 5 and 6 to 7. Only the first
    // range carries the section label, and sections count from 0.
    for (const int block : DataBlocks(64, 89)) {
        const uint8_t* b = Block(block);
        for (int i = 0; i < 3; ++i) {
            const int first = ReadBE16(b + 4 * i);
            const int last = ReadBE16(b + 4 * i + 2);
            const QString firstName = RoomNameOfLock(first);
            const QString lastName = RoomNameOfLock(last);
            AddText(i == 0 ? Text("DB_MSG_0052") + Number(section) : QString(),
                    QStringLiteral("%1--%2 ( %3-%4 )").arg(firstName, lastName).arg(first).arg(last));
        }
        ++section;
    }
}

void TExplainer::TimeSectionBlocks()
{
    int section = 0;
    // Laid out like the room sections, with three periods of four bytes per block. The bytes are
    // printed as hex pairs rather than decimal numbers, so 0x08 and 0x30 read 08:30.
    for (const int block : DataBlocks(92, 117)) {
        const uint8_t* b = Block(block);
        for (int i = 0; i < 3; ++i) {
            const uint8_t* p = b + 4 * i;
            AddText(i == 0 ? Text("DB_MSG_0051") + Number(section) : QString(),
                    Hex2(p[0]) + QLatin1Char(':') + Hex2(p[1]) + QStringLiteral("--") + Hex2(p[2]) + QLatin1Char(':') + Hex2(p[3]));
        }
        ++section;
    }
}

void TExplainer::LockNoCard()
{
    const uint8_t* h = Block(0);
    const int lockNo = ReadBE16(h + 6);
    // Padded to three digits to match the piece of the room code it is compared with: 7 becomes
    // 007.
    const QString apartment = QStringLiteral("%1").arg(h[8], 3, 10, QLatin1Char('0'));
    QSqlQuery q = ForwardQuery();
    // True only when the card's database row, its room, the lock number and the apartment all
    // agree. Otherwise the room name and lock range are left out and just the values on the card
    // are shown.
    const bool found = Open(q, QStringLiteral("select b.room_name, b.lock_range from zqCard a left join zqRoom b"
                                              " on (a.room_code = b.room_code) where a.card_type = ? and a.card_no = ?"
                                              " and a.subcard_no = ? and b.lock_no = ? and substr(b.room_code, 10, 3) = ?"),
                           {m_type, m_cardNo, m_subNo, lockNo, apartment}) && q.next();
    if (found) Add("DB_MSG_0035", q.value(0).toString());
    Add("CARD_MSG_0008", Number(lockNo));
    Add("CARD_MSG_0009", apartment);
    if (found) Add("DB_MSG_0036", q.value(1).toString());
    if (Technical()) {
        Add("CARD_MSG_0010", Number(h[9]));
        Add("CARD_MSG_0011", QStringLiteral("%1--%2").arg(ReadBE16(h + 10)).arg(ReadBE16(h + 12)));
    }
    Add("CARD_MSG_0012", Text(h[14] == 1 ? "CARD_MSG_0013" : "CARD_MSG_0014"));
}

void TExplainer::GuestCard()
{
    const uint8_t* h = Block(0);
    const uint8_t* g = Block(2);
    Add("CARD_MSG_0005", m_time);
    Add("CARD_MSG_0023", Number(g[0]));
    Add("CARD_MSG_0024", CardTimeText(g + 1, 6));
    const int lockNo = ReadBE16(h + 11);
    if (Technical()) Add("CARD_MSG_0015", QStringLiteral("%1--%2").arg(h[13]).arg(h[14]));
    // Shared by the detail query and the active stay query so that both look at the same rows. Its
    // three question marks fix the order of params.
    const QString rowsOfCard = QStringLiteral(" from zqCard a left join zqRoom b on (a.room_code = b.room_code)"
                                              " where (a.card_type = 14 or a.card_type = 27) and a.card_no = ?"
                                              " and a.subcard_no = ? and b.lock_no = ?");
    const QVariantList params{m_cardNo, m_subNo, lockNo};
    QSqlQuery q = ForwardQuery();
    // Only the first row is used: the highest card_index within the lowest room code.
    if (!Open(q, QStringLiteral("select b.room_name, a.emp_name, a.oper_code, a.oper_time") + rowsOfCard +
                     QStringLiteral(" order by b.room_code, a.card_index desc"),
              params) ||
        !q.next()) {
        // Without a database row the lock number from the card is the last thing shown, and
        // StayActive is not set.
        Add("CARD_MSG_0008", Number(lockNo));
        return;
    }
    const QString roomName = q.value(0).toString();
    const QString empName = q.value(1).toString();
    const QString operCode = q.value(2).toString();
    const QString operTime = q.value(3).toString();
    Add("DB_MSG_0035", roomName);
    Add("CARD_MSG_0008", Number(lockNo));
    // Two zeros mean that there is no apartment range. Values 1 and 3 look up the rooms of this
    // lock with apartments 001 and 003.
    if (h[13] != 0 || h[14] != 0) {
        const auto apartment = [](int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); };
        Add("CARD_MSG_0015", RoomNameOfLock(lockNo, apartment(h[13])) + QStringLiteral(" -- ") +
                                 RoomNameOfLock(lockNo, apartment(h[14])));
    }
    Add("CARD_MSG_0037", empName);
    OperatorRows(operCode, operTime);
    // Asked separately because the newest row shown above need not be the one with guest_checkout
    // = 1. GuestLockNo is set only together with StayActive.
    QSqlQuery active = ForwardQuery();
    if (Open(active, QStringLiteral("select a.card_index") + rowsOfCard + QStringLiteral(" and a.guest_checkout = 1"), params) &&
        active.next()) {
        m_check->StayActive = true;
        m_check->GuestLockNo = lockNo;
    }
}

void TExplainer::OperatorRows(const QString& operCode, const QString& operTime)
{
    QSqlQuery q = ForwardQuery();
    // An operator code no longer in the table drops the time as well as the name.
    if (Open(q, QStringLiteral("select oper_name from zqOperator where oper_code = ?"), {SqlText(operCode)}) && q.next()) {
        Add("CARD_MSG_0038", q.value(0).toString());
        Add("CARD_MSG_0039", operTime);
    }
}

void TExplainer::GafferCard()
{
    const uint8_t* h = Block(0);
    Add("CARD_MSG_0005", m_time);
    Add("CARD_MSG_0016", Text("DB_MSG_0052") + Number(h[11]));
    QSqlQuery rooms = ForwardQuery();
    if (Open(rooms, QStringLiteral("select section_code from zqRoomSection where section_no = ?"), {int(h[11])}))
        while (rooms.next()) {
            const QString code = rooms.value(0).toString().trimmed();
            // Each group of ten characters holds two five-digit lock numbers: 0000100005 gives
            // locks 1 and 5. An incomplete group at the end is ignored.
            for (int i = 0; i + 10 <= code.size(); i += 10) {
                const int first = code.mid(i, 5).toInt();
                const int last = code.mid(i + 5, 5).toInt();
                AddText(QStringLiteral("-------"), QStringLiteral("%1 (%2)--%3 (%4)")
                                                       .arg(RoomNameOfLock(first)).arg(first)
                                                       .arg(RoomNameOfLock(last)).arg(last));
            }
        }
    Add("CARD_MSG_0017", Text("DB_MSG_0051") + Number(h[12]));
    QSqlQuery times = ForwardQuery();
    if (Open(times, QStringLiteral("select section_code from zqTimeSection where section_no = ?"), {int(h[12])}))
        while (times.next()) {
            const QString code = times.value(0).toString().trimmed();
            // Each group of eight characters is one period: 08301745 becomes 08:30--17:45. A
            // shorter rest is ignored.
            for (int i = 0; i + 8 <= code.size(); i += 8)
                AddText(QStringLiteral("-------"), code.mid(i, 2) + QLatin1Char(':') + code.mid(i + 2, 2) +
                                                       QStringLiteral("--") + code.mid(i + 4, 2) + QLatin1Char(':') +
                                                       code.mid(i + 6, 2));
        }
}

void TExplainer::FloorCard()
{
    Add("CARD_MSG_0005", m_time);
    QSqlQuery q = ForwardQuery();
    // The floor in header byte 11 must match the stored row too. If none matches, the card shows
    // only its time.
    if (!Open(q, QStringLiteral("select c.block_name, b.floor_no, a.emp_name, a.oper_code, a.oper_time from zqCard a"
                                " left join zqRoom b on (a.room_code = b.room_code)"
                                " left join zqBlock c on (b.block_no = c.block_no)"
                                " where a.card_type = ? and a.card_no = ? and a.subcard_no = ? and a.floor_no = ?"),
              {m_type, m_cardNo, m_subNo, int(Block(0)[11])}) ||
        !q.next())
        return;
    Add("DB_MSG_0037", q.value(0).toString());
    Add("CARD_MSG_0018", q.value(1).toString());
    Add("CARD_MSG_0037", q.value(2).toString());
    OperatorRows(q.value(3).toString(), q.value(4).toString());
}

void TExplainer::HolderRows()
{
    QSqlQuery q = ForwardQuery();
    // The left join keeps the holder when the operator's row is gone; unlike OperatorRows, this
    // then shows an empty operator name and still the time.
    if (Open(q, QStringLiteral("select a.emp_name, b.oper_name, a.oper_time from zqCard a"
                               " left join zqOperator b on (a.oper_code = b.oper_code)"
                               " where a.card_type = ? and a.card_no = ? and a.subcard_no = ?"),
             {m_type, m_cardNo, m_subNo}) &&
        q.next()) {
        Add("CARD_MSG_0037", q.value(0).toString());
        Add("CARD_MSG_0038", q.value(1).toString());
        Add("CARD_MSG_0039", q.value(2).toString());
    }
}

void TExplainer::BlacklistRows()
{
    Add("CARD_MSG_1081", Text("CARD_MSG_1082"));
    int count = 0;
    // Each block holds four entries of four bytes: the type, a two-byte number and the sub-number.
    for (const int block : DataBlocks(64, 88)) {
        const uint8_t* b = Block(block);
        for (int i = 0; i < 4; ++i) {
            const uint8_t* e = b + 4 * i;
            const int type = e[0];
            const int no = ReadBE16(e + 1);
            const int sub = e[3];
            QString holder;
            QSqlQuery q = ForwardQuery();
            // An all-zero slot is not looked up, but it still gets a row and a number, so the
            // numbering follows the slots on the card.
            if ((type || no || sub) &&
                Open(q, QStringLiteral("select emp_name from zqCard where card_type = ? and card_no = ? and subcard_no = ?"),
                     {type, no, sub}) &&
                q.next())
                holder = q.value(0).toString();
            AddText(Number(++count), QStringLiteral("%1(%2 ,%3 ,%4)").arg(holder, BlacklistTypeName(type)).arg(no).arg(sub));
        }
    }
}

void TExplainer::DumpRows()
{
    Add("CARD_MSG_0001", Hex2(m_image[0]) + Hex2(m_image[1]));
    const bool secret = m_type == 22;
    // The header block, the block after it and three blocks from the start of the lift area.
    for (const int n : {0, 1, m_lift, m_lift + 1, m_lift + 2}) {
        // The lift area comes from the settings, so a block outside the image is skipped instead
        // of being read.
        if (n < 0 || n >= kReadImageBlocks) continue;
        QStringList addresses, bytes;
        for (int i = 0; i < kBlockSize; ++i) {
            // Offsets count from the start of the image in hex with at least two digits: offset 10
            // prints as 0A.
            addresses << QStringLiteral("%1").arg(n * kBlockSize + i, 2, 16, QLatin1Char('0')).toUpper();
            // The header (and its copy in the lift area) of a secret card carries the
            // system password in bytes 11 to 14.
            const bool password = secret && (n == 0 || n == m_lift) && i >= 11 && i <= 14;
            bytes << (password ? QStringLiteral("**") : Hex2(Block(n)[i]));
        }
        Add("CARD_MSG_1001", addresses.join(QLatin1Char(' ')));
        Add("CARD_MSG_1002", bytes.join(QLatin1Char(' ')));
    }
}

// False means that at least one query failed; the rows gathered are in check all the same.
bool ExplainCheckedCard(const uint8_t* readImage, TCardCheck* check) { return TExplainer(readImage, check).Run(); }

QString CheckRowsText(const QList<TCheckRow>& rows)
{
    QStringList lines;
    for (const TCheckRow& row : rows)
        lines << (row.Key.isEmpty() ? row.Value : row.Key + QStringLiteral(": ") + row.Value);
    return lines.join(QLatin1Char('\n'));
}
