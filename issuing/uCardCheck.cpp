/*
 * Explains a card image as rows of key and value, in the order they are to be shown. Run tests the
 * header, finds the type in the type table, adds the header rows that the debug level allows and
 * then the type's database look-up, the holder, the blacklist and the dump. A failed query does
 * not stop the explanation: it is remembered, the remaining rows are still gathered, and the
 * result reports the failure. SettleAndExplainCard settles the card first and puts that outcome on
 * top, and CheckRowsText turns the rows into plain text.
 */
#include "issuing/uCardCheck.h"

#include "card/layout/uCardDecode.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/types/uCardTypes.h"
#include "cipher/uCipher.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "db/uStoreQueries.h"
#include "issuing/uCardJournal.h"

#include <QSqlQuery>
#include <QStringList>

namespace {
// Serves one check of one card. Run sets the type and the two card numbers before it calls the
// look-ups, which use them as query values, so the look-ups cannot be called on their own.
class TExplainer {
public:
    TExplainer(const uint8_t* image, TCardCheck* check)
        : m_image(image), m_check(check), m_level(Settings().DebugLevel), m_lift(Settings().LiftSector) {}
    bool Run();

private:
    // The caller keeps n within the image, as DumpRows does with its range test.
    const uint8_t* Block(int n) const { return m_image + n * kBlockSize; }
    const uint8_t* LiftArea() const { return Block(m_lift); }
    void Add(const char* key, const QString& value) { AddText(LangText(QLatin1String(key)), value); }
    void AddText(const QString& key, const QString& value) { m_check->Rows.append({key, value}); }
    QString Text(const char* key) const { return LangText(QLatin1String(key)); }
    bool Technical() const { return m_level == kDebugTechnical; }
    bool Dump() const { return m_level == kDebugDump; }
    // Failure is noted here, so callers can join Open and next() in one condition and treat a
    // failed query like an empty answer without losing the error.
    bool Open(QSqlQuery& q, const QString& sql, const QVariantList& params)
    {
        if (OpenSQL(q, sql, params)) return true;
        m_ok = false;
        return false;
    }
    QString RoomNameOfLock(int lockNo, const QString& apartment = QString());

    bool Shows(const TExplainRow& row) const;
    void HeaderRow(const TCardTypeInfo& type, const TExplainRow& row);
    void TypeRows(const TCardTypeInfo& type);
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
    void DumpRows(const TCardTypeInfo* type);

    int Field(THeaderField field) const { return ReadHeaderField(m_image, field); }

    // Borrowed, not copied: the image must stay in place while Run reads it.
    const uint8_t* m_image;
    TCardCheck* m_check;
    int m_level;
    int m_lift;
    int m_type = 0;
    int m_cardNo = 0;
    int m_subNo = 0;
    // Goes from true to false at the first failed query and is not set back; Run returns it.
    bool m_ok = true;
};

QString Number(int value) { return QString::number(value); }
QString Hex2(uint8_t b) { return HexPair(b); }

QString TypeName(int type) { return LangText(CardTypeKey(type)); }

QString SecurityOptionsText(int options)
{
    // Value 4 decides first: without it a single text is the whole answer and the lower two bits
    // are not looked at, so 3 gives the same text as 0.
    if (!(options & 4)) return LangText(QStringLiteral("CARD_MSG_1069"));
    QString text = LangText(QStringLiteral("CARD_MSG_1062"));
    if (options & 1) text += QLatin1Char(' ');
    if (options & 2) text += LangText(QStringLiteral("CARD_MSG_1065"));
    return text;
}

// A type that the blacklist cannot hold gets one common text instead of a name from the type
// table.
QString BlacklistTypeName(int type) { return IsBlacklistCardType(type) ? TypeName(type) : LangText(QStringLiteral("CARD_TYPE_42")); }
}  // namespace

QString TExplainer::RoomNameOfLock(int lockNo, const QString& apartment)
{
    // Several rooms can share a lock number, so the first by room_code is taken unless an
    // apartment narrows the search to characters 10 to 12 of the code. The test is for a null
    // string: leaving the argument out means no apartment. An unknown lock gives an empty name.
    QSqlQuery q = ForwardQuery();
    QString sql = QStringLiteral("select room_name from zqRoom where lock_no = ?");
    QVariantList params{lockNo};
    if (!apartment.isNull()) {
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
    // Byte 15 must equal the checksum of bytes 0 to 14. If it does not, no field can be relied on,
    // so the damaged-card row is the only one and no query is run. That is still a successful
    // explanation, hence true.
    if (CardChecksum(header, 15) != header[15]) {
        Add("CARD_MSG_0002", Text("CARD_TYPE_41"));
        return true;
    }
    // The type is read through the layout common to all cards, because the type's own layout can
    // be looked up only once this value is known.
    m_type = ReadFieldAt(header, CommonField(THeaderField::Type));
    const TCardTypeInfo* type = CardTypeInfo(m_type);
    if (!type) {
        Add("CARD_MSG_0002", Text("CARD_TYPE_40"));
    } else {
        // Set only for a known type; otherwise the fresh TCardCheck keeps its default.
        m_check->CancelCardEnabled = type->Disableable;
        m_cardNo = Field(THeaderField::CardNo);
        m_subNo = Field(THeaderField::SubNo);
        Add("CARD_MSG_0002", TypeName(m_type));
        Add("CARD_MSG_0003", Number(m_cardNo));
        Add("CARD_MSG_0004", Number(m_subNo));
        TypeRows(*type);
    }
    // The guest and floor card look-ups name the holder themselves.
    if (!type || (type->Lookup != TCheckLookup::GuestStay && type->Lookup != TCheckLookup::FloorHolder)) HolderRows();
    // The record area decides, not the block numbers: a setting card carries its room sections in
    // the same blocks from 64 on.
    if (type && type->Records == TRecordArea::Blacklist) BlacklistRows();
    if (Dump()) DumpRows(type);
    return m_ok;
}

bool TExplainer::Shows(const TExplainRow& row) const
{
    // InCheck rows appear at each level. The two other levels do not include one another: a row
    // marked for the technical level alone stays hidden in the dump level, and the reverse.
    return (row.Shown & InCheck) || (Technical() && (row.Shown & InCheckTechnical)) || (Dump() && (row.Shown & InCheckDump));
}

void TExplainer::HeaderRow(const TCardTypeInfo& type, const TExplainRow& row)
{
    // A row whose field is not in this type's layout is skipped without a trace.
    const TFieldSpec* spec = type.Field(row.Field);
    if (!spec) return;
    const int v = ReadFieldAt(m_image, *spec);
    // Reads the k-th field after the row's own and dereferences it at once, so the type table must
    // give a Range row one following field and a BlockBounds row two.
    auto after = [&](int k) { return ReadFieldAt(m_image, *type.FieldAfter(row.Field, k)); };
    switch (row.Format) {
    case TRowFormat::Number: Add(row.Label, Number(v)); break;
    case TRowFormat::LockSector: Add(row.Label, LockSectorText(v)); break;
    case TRowFormat::YesNo: Add(row.Label, Text(v == 1 ? "CARD_MSG_0013" : "CARD_MSG_0014")); break;
    case TRowFormat::Range: Add(row.Label, QStringLiteral("%1--%2").arg(v).arg(after(1))); break;
    // The system password opens every lock of the hotel: never shown.
    case TRowFormat::Masked: Add(row.Label, QString(2 * spec->Width, QLatin1Char('*'))); break;
    case TRowFormat::ClearMask: Add(row.Label, ClearMaskText(v)); break;
    // The note has no key, which makes CheckRowsText print it without a colon. Values other than 1
    // and 2 add no row.
    case TRowFormat::TerminatedNote:
        if (v == 1 || v == 2) AddText(QString(), Text(v == 1 ? "CARD_MSG_0021" : "CARD_MSG_0022"));
        break;
    case TRowFormat::SecurityOptions: Add(row.Label, SecurityOptionsText(v)); break;
    case TRowFormat::BlockBounds:
        Add(row.Label, QStringLiteral("%1 = %2 %3 = %4 %5 = %6")
                           .arg(Text("CARD_MSG_1070")).arg(v)
                           .arg(Text("CARD_MSG_1071")).arg(after(1))
                           .arg(Text("CARD_MSG_1072")).arg(after(2)));
        break;
    // Two independent bits, each choosing one of two texts: 2 gives CARD_MSG_2012 with
    // CARD_MSG_2013, and 3 gives CARD_MSG_2012 with CARD_MSG_2014.
    case TRowFormat::LiftControl:
        Add(row.Label, Text(v & 2 ? "CARD_MSG_2012" : "CARD_MSG_2011") + QLatin1Char(' ') +
                           Text(v & 1 ? "CARD_MSG_2014" : "CARD_MSG_2013") + QLatin1Char(' '));
        break;
    case TRowFormat::Time: Add(row.Label, CardTimeText(m_image + spec->Offset, spec->Width)); break;
    // Listed without action so that the switch names these formats too; they add nothing to the
    // check.
    case TRowFormat::QueryPart:
    case TRowFormat::LockParameters: break;  // the dump explanation's rows
    }
}

// The type's header rows, then what its look-up finds in the database.
void TExplainer::TypeRows(const TCardTypeInfo& type)
{
    for (const TExplainRow& row : type.Rows)
        if (Shows(row)) HeaderRow(type, row);
    switch (type.Lookup) {
    case TCheckLookup::SettingLift: SettingCard(); break;
    case TCheckLookup::LockRoom: LockNoCard(); break;
    case TCheckLookup::GuestStay: GuestCard(); break;
    case TCheckLookup::Sections: GafferCard(); break;
    case TCheckLookup::FloorHolder: FloorCard(); break;
    case TCheckLookup::None: break;
    }
}

void TExplainer::SettingCard()
{
    const uint8_t* lift = LiftArea();
    Add("CARD_MSG_2000", Number(lift[12]));
    // The numbers are stored high byte first: the bytes 01 and 2C give 300.
    const int liftNo = ReadBE16(lift + 6);
    Add("CARD_MSG_2006", Number(liftNo));
    QSqlQuery q = ForwardQuery();
    // The name row is added only for a lift that the database knows; the number from the card is
    // already shown above.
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
    // A block is one section: three ranges of four bytes, first and last lock number of two bytes
    // each, so the third range sits in bytes 8 to 11. The section number, counted from 0, stands
    // on the first range's row and the other two have an empty key.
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
    // Laid out like the room sections, with four single bytes per range: start hour and minute,
    // end hour and minute. They are printed as hex digits, so 08 30 17 45 reads "08:30--17:45"
    // without conversion.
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
    using F = THeaderField;
    const int lockNo = Field(F::LockNo);
    // Padded to three digits to match the part of room_code it is compared with: apartment 7
    // becomes "007".
    const QString apartment = QStringLiteral("%1").arg(Field(F::ApartNo), 3, 10, QLatin1Char('0'));
    QSqlQuery q = ForwardQuery();
    // The conditions on b make the join demand a room, so a row is found only when the issued card
    // and its room agree with the lock and apartment on the card. Without one, the card's own
    // numbers are still shown and just the room's two rows are missing.
    const bool found = Open(q, QStringLiteral("select b.room_name, b.lock_range from zqCard a left join zqRoom b"
                                              " on (a.room_code = b.room_code) where a.card_type = ? and a.card_no = ?"
                                              " and a.subcard_no = ? and b.lock_no = ? and substr(b.room_code, 10, 3) = ?"),
                           {m_type, m_cardNo, m_subNo, lockNo, apartment}) && q.next();
    if (found) Add("DB_MSG_0035", q.value(0).toString());
    Add("CARD_MSG_0008", Number(lockNo));
    Add("CARD_MSG_0009", apartment);
    if (found) Add("DB_MSG_0036", q.value(1).toString());
    if (Technical()) {
        Add("CARD_MSG_0010", Number(Field(F::FloorNo)));
        Add("CARD_MSG_0011", QStringLiteral("%1--%2").arg(Field(F::DoorFirst)).arg(Field(F::DoorLast)));
    }
    Add("CARD_MSG_0012", Text(Field(F::Passage) == 1 ? "CARD_MSG_0013" : "CARD_MSG_0014"));
}

void TExplainer::GuestCard()
{
    // A guest card is looked up by its numbers and lock under both types 14 and 27, whichever of
    // them the header shows.
    const int lockNo = Field(THeaderField::LockNo);
    const int apartFirst = Field(THeaderField::ApartFirst), apartLast = Field(THeaderField::ApartLast);
    const QString rowsOfCard = QStringLiteral(" from zqCard a left join zqRoom b on (a.room_code = b.room_code)"
                                              " where (a.card_type = 14 or a.card_type = 27) and a.card_no = ?"
                                              " and a.subcard_no = ? and b.lock_no = ?");
    // Both queries below use the same tail and the same three values, so a placeholder added to
    // rowsOfCard needs its value here.
    const QVariantList params{m_cardNo, m_subNo, lockNo};
    QSqlQuery q = ForwardQuery();
    // The first row is the newest issue for the first room of the lock, and it supplies the room,
    // the holder and the operator. If there is none, the lock number is all that can be told, and
    // the stay is not marked active.
    if (!Open(q, QStringLiteral("select b.room_name, a.emp_name, a.oper_code, a.oper_time") + rowsOfCard +
                     QStringLiteral(" order by b.room_code, a.card_index desc"),
              params) ||
        !q.next()) {
        Add("CARD_MSG_0008", Number(lockNo));
        return;
    }
    const QString roomName = q.value(0).toString();
    const QString empName = q.value(1).toString();
    const QString operCode = q.value(2).toString();
    const QString operTime = q.value(3).toString();
    Add("DB_MSG_0035", roomName);
    Add("CARD_MSG_0008", Number(lockNo));
    // Both ends 0 means the card names no apartments, so the row is left out. Otherwise the ends
    // are shown by room name: 1 and 3 are looked up as "001" and "003".
    if (apartFirst != 0 || apartLast != 0) {
        const auto apartment = [](int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); };
        Add("CARD_MSG_0015", RoomNameOfLock(lockNo, apartment(apartFirst)) + QStringLiteral(" -- ") +
                                 RoomNameOfLock(lockNo, apartment(apartLast)));
    }
    Add("CARD_MSG_0037", empName);
    OperatorRows(operCode, operTime);
    QSqlQuery active = ForwardQuery();
    // Asked separately because the active row need not be the one shown above. The lock and card
    // numbers are handed over along with StayActive so that the caller can identify the stay.
    if (Open(active, QStringLiteral("select a.card_index") + rowsOfCard + QStringLiteral(" and a.guest_checkout = 1"), params) &&
        active.next()) {
        m_check->StayActive = true;
        m_check->GuestLockNo = lockNo;
        m_check->GuestCardNo = m_cardNo;
        m_check->GuestSubNo = m_subNo;
    }
}

void TExplainer::OperatorRows(const QString& operCode, const QString& operTime)
{
    QSqlQuery q = ForwardQuery();
    // The issue time depends on the operator being found: an operator code without its row shows
    // neither name nor time, unlike HolderRows.
    if (Open(q, QStringLiteral("select oper_name from zqOperator where oper_code = ?"), {SqlText(operCode)}) && q.next()) {
        Add("CARD_MSG_0038", q.value(0).toString());
        Add("CARD_MSG_0039", operTime);
    }
}

void TExplainer::GafferCard()
{
    const int roomSection = Field(THeaderField::RoomSection), timeSection = Field(THeaderField::TimeSection);
    Add("CARD_MSG_0016", Text("DB_MSG_0052") + Number(roomSection));
    QSqlQuery rooms = ForwardQuery();
    if (Open(rooms, QStringLiteral("select section_code from zqRoomSection where section_no = ?"), {roomSection}))
        while (rooms.next()) {
            const QString code = rooms.value(0).toString().trimmed();
            // The section is a run of ten-digit ranges, five digits for each lock number:
            // "0010100120" is 101 to 120. A tail shorter than ten characters is ignored.
            for (int i = 0; i + 10 <= code.size(); i += 10) {
                const int first = code.mid(i, 5).toInt();
                const int last = code.mid(i + 5, 5).toInt();
                AddText(QStringLiteral("-------"), QStringLiteral("%1 (%2)--%3 (%4)")
                                                       .arg(RoomNameOfLock(first)).arg(first)
                                                       .arg(RoomNameOfLock(last)).arg(last));
            }
        }
    Add("CARD_MSG_0017", Text("DB_MSG_0051") + Number(timeSection));
    QSqlQuery times = ForwardQuery();
    if (Open(times, QStringLiteral("select section_code from zqTimeSection where section_no = ?"), {timeSection}))
        while (times.next()) {
            const QString code = times.value(0).toString().trimmed();
            // Eight digits per range: "08301745" becomes 08:30--17:45, and a shorter tail is
            // ignored.
            for (int i = 0; i + 8 <= code.size(); i += 8)
                AddText(QStringLiteral("-------"), code.mid(i, 2) + QLatin1Char(':') + code.mid(i + 2, 2) +
                                                       QStringLiteral("--") + code.mid(i + 4, 2) + QLatin1Char(':') +
                                                       code.mid(i + 6, 2));
        }
}

void TExplainer::FloorCard()
{
    QSqlQuery q = ForwardQuery();
    // The floor on the card must also match the issued row. When nothing matches no rows are
    // added, not even the holder, because Run leaves the holder to this method.
    if (!Open(q, QStringLiteral("select c.block_name, b.floor_no, a.emp_name, a.oper_code, a.oper_time from zqCard a"
                                " left join zqRoom b on (a.room_code = b.room_code)"
                                " left join zqBlock c on (b.block_no = c.block_no)"
                                " where a.card_type = ? and a.card_no = ? and a.subcard_no = ? and a.floor_no = ?"),
              {m_type, m_cardNo, m_subNo, Field(THeaderField::FloorNo)}) ||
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
    // The operator is joined from the left, so a card whose operator no longer has a row still
    // shows its holder and time, with an empty operator name.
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
    // An entry is four bytes: type, card number with the high byte first, sub-number. 05 01 2C 02
    // is type 5, card 300, sub-number 2.
    for (const int block : DataBlocks(64, 88)) {
        const uint8_t* b = Block(block);
        for (int i = 0; i < 4; ++i) {
            const uint8_t* e = b + 4 * i;
            const int type = e[0];
            const int no = ReadBE16(e + 1);
            const int sub = e[3];
            QString holder;
            QSqlQuery q = ForwardQuery();
            // An entry of zeros is an empty slot: it is not looked up, but it still gets its
            // numbered row, so the numbering follows the positions on the card across the blocks.
            if ((type || no || sub) &&
                Open(q, QStringLiteral("select emp_name from zqCard where card_type = ? and card_no = ? and subcard_no = ?"),
                     {type, no, sub}) &&
                q.next())
                holder = q.value(0).toString();
            AddText(Number(++count), QStringLiteral("%1(%2 ,%3 ,%4)").arg(holder, BlacklistTypeName(type)).arg(no).arg(sub));
        }
    }
}

void TExplainer::DumpRows(const TCardTypeInfo* type)
{
    Add("CARD_MSG_0001", Hex2(m_image[0]) + Hex2(m_image[1]));
    // The secret fields of the header, in block 0 and in its copy that starts the lift area.
    QList<const TFieldSpec*> secrets;
    if (type)
        for (const TFieldSpec& spec : type->Fields)
            if (spec.Secret) secrets << &spec;
    // Offsets count from the start of the header, so one test serves block 0 and the copy at
    // m_lift alike.
    auto secret = [&secrets](int i) {
        for (const TFieldSpec* spec : secrets)
            if (i >= spec->Offset && i < spec->Offset + spec->Width) return true;
        return false;
    };
    // The lift area's place comes from the settings, so a block outside the image is skipped
    // instead of being read.
    for (const int n : {0, 1, m_lift, m_lift + 1, m_lift + 2}) {
        if (n < 0 || n >= kReadImageBlocks) continue;
        QStringList addresses, bytes;
        for (int i = 0; i < kBlockSize; ++i) {
            // The address is the byte's offset from the start of the whole image, in hex with at
            // least two digits, so it runs on from block to block.
            addresses << QStringLiteral("%1").arg(n * kBlockSize + i, 2, 16, QLatin1Char('0')).toUpper();
            // Only the header and its copy are masked; in the three other blocks the same offsets
            // hold other data. Two asterisks keep the bytes in line with their addresses.
            const bool password = (n == 0 || n == m_lift) && secret(i);
            bytes << (password ? QStringLiteral("**") : Hex2(Block(n)[i]));
        }
        Add("CARD_MSG_1001", addresses.join(QLatin1Char(' ')));
        Add("CARD_MSG_1002", bytes.join(QLatin1Char(' ')));
    }
}

TStoreResult ExplainCheckedCard(const uint8_t* readImage, TCardCheck* check) { return TExplainer(readImage, check).Run(); }

TStoreResult SettleAndExplainCard(const uint8_t* readImage, TCardCheck* check)
{
    // Settled before the explanation, so the look-ups see the database as the settling left it.
    const TOutcome settled = SettleReadCard(readImage);
    const TStoreResult explained = ExplainCheckedCard(readImage, check);
    // Must follow ExplainCheckedCard, which starts by resetting *check and would wipe the row. A
    // settling without messages adds none.
    if (!settled.Messages().isEmpty()) check->Rows.prepend({LangText(QStringLiteral("CARD_MSG_0160")), settled.Text()});
    // A failed explanation takes precedence over the settling's outcome, which can still be read
    // in the first row.
    if (!explained) return explained;
    // A settling that failed says so in its row.
    return settled.Kind() == TOutcomeKind::Failed ? TOutcome().As(TOutcomeKind::Failed) : TOutcome();
}

QString CheckRowsText(const QList<TCheckRow>& rows)
{
    QStringList lines;
    // Rows without a key, such as the second and third range of a section, become a line with the
    // value alone.
    for (const TCheckRow& row : rows)
        lines << (row.Key.isEmpty() ? row.Value : row.Key + QStringLiteral(": ") + row.Value);
    return lines.join(QLatin1Char('\n'));
}
