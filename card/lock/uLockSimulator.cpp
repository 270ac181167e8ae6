#include "card/lock/uLockSimulator.h"

#include "card/device/uCardGeometry.h"
#include "card/layout/uCardDecode.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardScramble.h"
#include "card/layout/uLockRecords.h"
#include "card/types/uCardTypes.h"
#include "cipher/uCipher.h"
#include "config/uSettings.h"

#include <algorithm>
#include <cstring>

namespace {
// The non-const data() detaches a shared array first, so writing through the pointer changes the
// caller's dump and no other copy. The pointer holds until the dump is resized.
uint8_t* BlockOf(QByteArray& dump, int block) { return reinterpret_cast<uint8_t*>(dump.data()) + block * kBlockSize; }

QString CardName(const uint8_t* h)
{
    const TCardHeader card = DecodeCardHeader(h);
    return QStringLiteral("card type %1 no. %2-%3").arg(card.CardType).arg(card.CardNo).arg(card.SubNo);
}

void PutClock(uint8_t* time6, const QDateTime& t) { PutCardTime(time6, t, 6); }

// A time the lock clock can show (years 2000..2099).
QDateTime WithinClock(const QDateTime& t)
{
    static const QDateTime first(QDate(2000, 1, 1), QTime(0, 0));
    static const QDateTime last(QDate(2099, 12, 31), QTime(23, 59, 59));
    if (!t.isValid() || t < first) return first;
    return t > last ? last : t;
}

// The guest card's check-in time and number (image block 2), as the type table places them.
const TFieldSpec* CheckInField(const TCardTypeInfo* type)
{
    return type ? type->Field(THeaderField::CheckInTime) : nullptr;
}

// Whether header bytes 6-10 are an expiry (or check-out) time; a type the lock does
// not know is held to its time as well.
bool HasExpiry(const TCardTypeInfo* type) { return !type || type->Expires; }

// What the lock does with a card; a type it does not know opens no door.
TLockRole RoleOf(const TCardTypeInfo* type) { return type ? type->LockRole : TLockRole::OpensNoDoor; }

// The 12 entry bytes of section n of a table kept by the lock, or nullptr.
const uint8_t* SectionBytes(const QByteArray& table, int n)
{
    // A table is 20 sections of 12 bytes. One of another size, such as the empty table of a lock
    // that has taken no sections, gives nullptr, and so does a number outside 0..19; callers must
    // test for it.
    if (table.size() != 240 || n < 0 || n >= 20) return nullptr;
    return reinterpret_cast<const uint8_t*>(table.constData()) + 12 * n;
}

// The 240 bytes of the 20 section blocks of a setting card (bytes 0..11 of each).
QByteArray SettingCardSections(const QByteArray& dump, int first, int last)
{
    // Both ranges used here hold 20 data blocks, which gives the 240 bytes that SectionBytes
    // insists on. The last four bytes of each block are dropped.
    QByteArray table;
    for (int block : DataBlocks(first, last)) table += dump.mid(block * kBlockSize, 12);
    return table;
}
}  // namespace

QString LockOutcomeText(TLockOutcome outcome)
{
    switch (outcome) {
    case TLockOutcome::Opened: return QStringLiteral("opens");
    case TLockOutcome::Refused: return QStringLiteral("refused");
    case TLockOutcome::Collected: return QStringLiteral("records written");
    case TLockOutcome::NotWritten: return QStringLiteral("records not written");
    }
    return QString();
}

QDateTime TLockSimulator::Clock() const
{
    return WithinClock(m_at.addSecs(std::clamp(m_state.ClockOffset, -TLockState::kMaxClockOffset, TLockState::kMaxClockOffset)));
}

// A stored sector of 0 means that no setting card has given one, so the program's setting applies.
int TLockSimulator::LockSector() const { return m_state.LockSector > 0 ? m_state.LockSector : Settings().LockSector; }

void TLockSimulator::AppendOpenings(int count, int cardType, int cardNo, int subNo, int stepMinutes, bool refused)
{
    for (int i = 0; i < count; ++i) {
        m_state.Append(TLockLogEntry{cardType, cardNo, subNo, refused ? kRefusedFlag : kOpenedFlag,
                                     WithinClock(Clock().addSecs(qint64(i) * stepMinutes * 60))});
        if (!refused) CountOpening(cardType);
    }
}

TLockResult TLockSimulator::Present(QByteArray& dump)
{
    const int L = LockSector();
    if (L < 1 || L > 255 || !IsDataRun(L - 1, int(dump.size()))) {
        return {TLockOutcome::Refused, {QStringLiteral("refused: the lock sector %1 is not on this card").arg(L)}, false};
    }
    uint8_t header[48];
    std::memcpy(header, BlockOf(dump, L), 16);
    std::memcpy(header + 16, BlockOf(dump, L + 1), 16);
    std::memcpy(header + 32, BlockOf(dump, L - 1), 16);
    ScrambleCardData(header, reinterpret_cast<const uint8_t*>(dump.constData()), 48);

    if (HeaderValidity(header) == THeaderValidity::BadChecksum) {
        // The lock cannot tell which card it was: logged as card type 0 without a number.
        const uint8_t unknown[16] = {};
        Log(unknown, false);
        return {TLockOutcome::Refused, {QStringLiteral("refused: the header checksum does not match")}, false};
    }
    const TLockRole role = RoleOf(CardTypeOfHeader(header));
    const int sysCode = DecodeCardHeader(header).SysCode;
    // Only this system's setting card sets a lock up; a lock never set up takes nothing
    // else, and a lock set up takes the cards of its system code only.
    const QString refusal =
        role == TLockRole::SetsUp ? (sysCode == (CurrentSystemCode() & 0xFFFF)
                                         ? QString()
                                         : QStringLiteral("refused: a setting card of system code %1, not this system's").arg(sysCode))
        : !m_state.SystemSet ? QStringLiteral("refused: the lock has not been set up (no setting card yet)")
        : sysCode != m_state.SysCode ? QStringLiteral("refused: system code %1, the lock's is %2").arg(sysCode).arg(m_state.SysCode)
                                     : QString();
    if (!refusal.isEmpty()) {
        Log(header, false);
        return {TLockOutcome::Refused, {refusal}, false};
    }
    if (role == TLockRole::SetsUp) return SetUp(header, dump);
    if (role == TLockRole::Collects) return Query(header, dump);
    if (role == TLockRole::Patrols) return Patrol(header, dump);
    return SetUp(header, dump);
}

// Set-up cards change the lock; the other types go on to the door rules.
TLockResult TLockSimulator::SetUp(const uint8_t* h, const QByteArray& dump)
{
    const TCardTypeInfo* type = CardTypeOfHeader(h);
    QString why;
    if (HasExpiry(type) && Expired(h, &why)) {
        Log(h, false);
        return {TLockOutcome::Refused, {QStringLiteral("refused: ") + why}, false};
    }
    TLockResult taken{TLockOutcome::Opened, {}, false};
    switch (RoleOf(type)) {
    case TLockRole::SetsUp:
        m_state.SystemSet = true;
        m_state.SysCode = DecodeCardHeader(h).SysCode;
        m_state.LockSector = ReadField(h, *type, THeaderField::LockSector);
        if (dump.size() == kCard4KBytes) {
            m_state.RoomSections = SettingCardSections(dump, 64, 89);
            m_state.TimeSections = SettingCardSections(dump, 92, 117);
        }
        taken.Lines << QStringLiteral("set up: system code %1, lock sector %2%3")
                           .arg(m_state.SysCode).arg(m_state.LockSector)
                           .arg(dump.size() == kCard4KBytes ? QStringLiteral(", room and time sections") : QString());
        break;
    case TLockRole::TakesPassword:
        taken.Lines << QStringLiteral("system password taken");
        break;
    case TLockRole::SetsLockNo: {
        const int lockNo = ReadField(h, *type, THeaderField::LockNo);
        if (lockNo != m_state.LockNo) {
            Log(h, false);
            return {TLockOutcome::Refused, {QStringLiteral("refused: the card is for lock %1").arg(lockNo)}, false};
        }
        m_state.ApartNo = ReadField(h, *type, THeaderField::ApartNo);
        m_state.DoorFirst = ReadField(h, *type, THeaderField::DoorFirst);
        m_state.DoorLast = ReadField(h, *type, THeaderField::DoorLast);
        m_state.Passage = ReadField(h, *type, THeaderField::Passage) == 1;
        taken.Lines << QStringLiteral("lock number set: apartment %1, common door range %2-%3, passage %4")
                           .arg(m_state.ApartNo).arg(m_state.DoorFirst).arg(m_state.DoorLast)
                           .arg(m_state.Passage ? "yes" : "no");
        break;
    }
    case TLockRole::SetsClock: {
        const QDateTime cardTime = CardTimeOf(h + 6, 5);
        if (!cardTime.isValid()) {
            Log(h, false);
            return {TLockOutcome::Refused, {QStringLiteral("refused: the card time is not a time")}, false};
        }
        m_state.ClockOffset = std::clamp(m_at.secsTo(cardTime), -TLockState::kMaxClockOffset, TLockState::kMaxClockOffset);
        taken.Lines << QStringLiteral("clock set to %1").arg(cardTime.toString("yyyy-MM-dd HH:mm"));
        break;
    }
    case TLockRole::TakesClearMask: {
        m_state.ClearMask = ReadField(h, *type, THeaderField::ClearMask);
        const QDateTime until = CardTimeOf(h + 6, 5);
        QStringList ended;
        for (const TCardTypeInfo& named : CardTypeInfos()) {
            if (!(m_state.ClearMask & named.ClearMaskBit)) continue;
            QDateTime& bound = m_state.ClearedUntil[named.CardType()];
            if (!bound.isValid() || bound < until) bound = until;
            ended << QString::number(named.CardType());
        }
        taken.Lines << QStringLiteral("clear mask %1 taken: cards of type %2 up to %3 ended")
                           .arg(m_state.ClearMask).arg(ended.isEmpty() ? QStringLiteral("none") : ended.join(','))
                           .arg(until.toString("yyyy-MM-dd HH:mm"));
        break;
    }
    case TLockRole::TakesBlacklist: {
        const int count = std::min<int>(ReadField(h, *type, THeaderField::BlacklistRows), kMaxBlacklistEntries);
        if (count > 0 && dump.size() != kCard4KBytes) {
            Log(h, false);
            return {TLockOutcome::Refused, {QStringLiteral("refused: the blacklist does not fit this card")}, false};
        }
        m_state.Blacklist.clear();
        for (int i = 0; i < count; ++i) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(dump.constData()) + BlacklistOffset(i);
            m_state.Blacklist << TBlacklistEntry{p[0], ReadBE16(p + 1), p[3]};
        }
        taken.Lines << QStringLiteral("blacklist of %1 card(s) taken").arg(count);
        break;
    }
    case TLockRole::Opens:
    case TLockRole::OpensNoDoor:
    case TLockRole::Collects:
    case TLockRole::Patrols:
        return Opening(h);
    }
    Log(h, true);
    return taken;
}

TLockResult TLockSimulator::Opening(const uint8_t* h)
{
    const QStringList refusals = DoorRefusals(h);
    Log(h, refusals.isEmpty());
    if (!refusals.isEmpty()) {
        QStringList lines;
        for (const QString& r : refusals) lines << QStringLiteral("refused: ") + r;
        return {TLockOutcome::Refused, lines, false};
    }
    // At its own room's door a guest card of a newer stay leaves its check-in with the
    // lock: from then on it ends the older stays' cards.
    const TCardTypeInfo* type = CardTypeOfHeader(h);
    if (const TFieldSpec* checkIn = CheckInField(type); checkIn && ReadField(h, *type, THeaderField::LockNo) == m_state.LockNo) {
        const QDateTime newest = NewestCheckIn();
        if (!newest.isValid() || CheckInOf(h) >= newest) {
            m_state.CheckInNo = ReadField(h, *type, THeaderField::CheckInNo);
            m_state.CheckInTime = QByteArray(reinterpret_cast<const char*>(h + checkIn->Offset), checkIn->Width);
        }
    }
    return {TLockOutcome::Opened, {QStringLiteral("opens for ") + CardName(h)}, false};
}

QStringList TLockSimulator::DoorRefusals(const uint8_t* h) const
{
    const TCardTypeInfo* type = CardTypeOfHeader(h);
    const int lockNo = m_state.LockNo;
    QStringList why;
    if (RoleOf(type) == TLockRole::OpensNoDoor) {
        why << QStringLiteral("card type %1 opens no door").arg(DecodeCardHeader(h).CardType);
        return why;
    }
    QString expired;
    if (Expired(h, &expired)) why << expired;
    if (Cleared(h, &expired)) why << expired;
    if (Blacklisted(h)) why << QStringLiteral("%1 is on the lock's blacklist").arg(CardName(h));
    const auto field = [&](THeaderField f) { return ReadField(h, *type, f); };
    switch (type->Door) {
    case TDoorRule::GuestRoom: {
        StayRefusals(h, why);
        const int cardLock = field(THeaderField::LockNo);
        const int apartFirst = field(THeaderField::ApartFirst), apartLast = field(THeaderField::ApartLast);
        const bool commonDoor = m_state.DoorFirst || m_state.DoorLast;
        const bool inRange = commonDoor && cardLock >= m_state.DoorFirst && cardLock <= m_state.DoorLast;
        if (cardLock != lockNo && !inRange)
            why << (commonDoor ? QStringLiteral("lock number %1 is not in the common door range %2-%3")
                                     .arg(cardLock).arg(m_state.DoorFirst).arg(m_state.DoorLast)
                               : QStringLiteral("the card is for lock %1, this is lock %2").arg(cardLock).arg(lockNo));
        else if (cardLock == lockNo && m_state.ApartNo && (m_state.ApartNo < apartFirst || m_state.ApartNo > apartLast))
            why << QStringLiteral("apartment %1 is not in the card's apartments %2-%3").arg(m_state.ApartNo).arg(apartFirst).arg(apartLast);
        break;
    }
    case TDoorRule::Floor:
        if (field(THeaderField::FloorNo) != (lockNo >> 8))
            why << QStringLiteral("the card is for floor %1, this lock is on floor %2").arg(field(THeaderField::FloorNo)).arg(lockNo >> 8);
        break;
    case TDoorRule::Sections: {
        const int roomSection = field(THeaderField::RoomSection), timeSection = field(THeaderField::TimeSection);
        const uint8_t* rooms = SectionBytes(m_state.RoomSections, roomSection);
        const uint8_t* times = SectionBytes(m_state.TimeSections, timeSection);
        if (!rooms || !times) {
            why << QStringLiteral("the lock has no section tables (no setting card yet)");
        } else {
            bool inRoom = false, inTime = false;
            const int now = Clock().time().hour() * 100 + Clock().time().minute();
            for (int r = 0; r < 3; ++r) {
                const int first = ReadBE16(rooms + 4 * r), last = ReadBE16(rooms + 4 * r + 2);
                inRoom = inRoom || ((first || last) && lockNo >= first && lockNo <= last);
                const int start = FromBcd(times[4 * r]) * 100 + FromBcd(times[4 * r + 1]);
                const int end = FromBcd(times[4 * r + 2]) * 100 + FromBcd(times[4 * r + 3]);
                inTime = inTime || ((start || end) && now >= start && now < end);
            }
            if (!inRoom) why << QStringLiteral("lock %1 is not in room section %2").arg(lockNo).arg(roomSection);
            if (!inTime) why << QStringLiteral("%1 is not in time section %2").arg(Clock().toString("HH:mm")).arg(timeSection);
        }
        break;
    }
    case TDoorRule::AnyDoor: break;
    }
    return why;
}

bool TLockSimulator::Expired(const uint8_t* h, QString* why) const
{
    // A time that cannot be read counts as expired. The reason is filled in only when the result
    // is true, and a card whose expiry equals the lock clock is still good.
    const QDateTime expiry = CardTimeOf(h + 6, 5);
    if (!expiry.isValid()) {
        *why = QStringLiteral("the card time is not a time");
        return true;
    }
    if (expiry < Clock()) {
        *why = QStringLiteral("expired at %1 (lock clock %2)")
                   .arg(expiry.toString("yyyy-MM-dd HH:mm"), Clock().toString("yyyy-MM-dd HH:mm:ss"));
        return true;
    }
    return false;
}

bool TLockSimulator::Cleared(const uint8_t* h, QString* why) const
{
    const auto bound = m_state.ClearedUntil.constFind(DecodeCardHeader(h).CardType);
    if (bound == m_state.ClearedUntil.cend()) return false;
    const QDateTime time = CardTimeOf(h + 6, 5);
    if (time.isValid() && time > bound.value()) return false;
    *why = QStringLiteral("a clear card ended the cards of type %1 up to %2")
               .arg(bound.key()).arg(bound.value().toString("yyyy-MM-dd HH:mm"));
    return true;
}

QDateTime TLockSimulator::CheckInOf(const uint8_t* h)
{
    const TFieldSpec* checkIn = CheckInField(CardTypeOfHeader(h));
    return checkIn ? CardTimeOf(h + checkIn->Offset, checkIn->Width) : QDateTime();
}

QDateTime TLockSimulator::NewestCheckIn() const
{
    if (m_state.CheckInTime.size() != 6) return QDateTime();
    return CardTimeOf(reinterpret_cast<const uint8_t*>(m_state.CheckInTime.constData()), 6);
}

void TLockSimulator::StayRefusals(const uint8_t* h, QStringList& why) const
{
    const TCardTypeInfo* type = CardTypeOfHeader(h);
    const TFieldSpec* checkIn = CheckInField(type);
    if (!checkIn) return;
    // The check-in block (image block 2) carries its own checksum in its byte 15.
    const int block = checkIn->Offset / 16 * 16;
    const QDateTime begins = CheckInOf(h);
    if (CardChecksum(h + block, 15) != h[block + 15] || !begins.isValid()) {
        why << QStringLiteral("the card's check-in block is damaged");
        return;
    }
    if (Clock() < begins)
        why << QStringLiteral("the stay begins at %1 (lock clock %2)")
                   .arg(begins.toString("yyyy-MM-dd HH:mm:ss"), Clock().toString("yyyy-MM-dd HH:mm:ss"));
    // A newer stay seen at this door ends the cards of the stays before it.
    const QDateTime newest = NewestCheckIn();
    if (ReadField(h, *type, THeaderField::LockNo) == m_state.LockNo && newest.isValid() && begins < newest &&
        ReadField(h, *type, THeaderField::CheckInNo) != m_state.CheckInNo)
        why << QStringLiteral("a newer stay checked in at %1 (card no. %2) has ended this one")
                   .arg(newest.toString("yyyy-MM-dd HH:mm:ss")).arg(m_state.CheckInNo);
}

bool TLockSimulator::Blacklisted(const uint8_t* h) const
{
    const TCardHeader card = DecodeCardHeader(h);
    for (const TBlacklistEntry& e : m_state.Blacklist)
        if (e.CardType == card.CardType && e.CardNo == card.CardNo && e.SubNo == card.SubNo) return true;
    return false;
}

void TLockSimulator::Log(const uint8_t* h, bool opened)
{
    const TCardHeader card = DecodeCardHeader(h);
    m_state.Append(TLockLogEntry{card.CardType, card.CardNo, card.SubNo, opened ? kOpenedFlag : kRefusedFlag, Clock()});
    if (opened) CountOpening(card.CardType);
}

void TLockSimulator::CountOpening(int cardType)
{
    const TCardTypeInfo* type = CardTypeInfo(cardType);
    if (!type || !type->LockCountOffset) return;
    // 16 bits on the query card: the counter stops there.
    int& count = m_state.Counts[cardType];
    count = std::min(count + 1, TLockState::kMaxCount);
}

TLockResult TLockSimulator::Query(const uint8_t* h, QByteArray& dump)
{
    const char part = char(ReadHeaderField(h, THeaderField::QueryPart));
    if (part != 'A' && part != 'B' && part != 'C')
        return {TLockOutcome::NotWritten, {QStringLiteral("not written: the query card names no part")}, false};
    if (dump.size() != kCard4KBytes)
        return {TLockOutcome::NotWritten, {QStringLiteral("not written: a query card needs the large card")}, false};
    TLockResult result{TLockOutcome::Collected, {}, true};
    if (part == 'A') {
        TLockInfoBlock info;
        info.SysCode = m_state.SysCode;
        info.Counts = m_state.Counts;
        info.ClearMask = m_state.ClearMask;
        info.ClockCentury = ToBcd(Clock().date().year() / 100);
        PutClock(info.Clock, Clock());
        info.LockNo = m_state.LockNo;
        info.ApartNo = m_state.ApartNo;
        info.FloorNo = m_state.LockNo >> 8;
        info.DoorFirst = m_state.DoorFirst;
        info.DoorLast = m_state.DoorLast;
        info.Passage = m_state.Passage ? kOpenedFlag : 0;
        info.LockSector = LockSector();
        info.CheckInNo = m_state.CheckInNo;
        if (m_state.CheckInTime.size() == 6) std::memcpy(info.CheckInTime, m_state.CheckInTime.constData(), 6);
        PutLockInfo(BlockOf(dump, 0), info);
        const QList<int> rooms = LockRoomSectionBlocks(), times = LockTimeSectionBlocks();
        for (int n = 0; n < 20; ++n) {
            const uint8_t* r = SectionBytes(m_state.RoomSections, n);
            const uint8_t* t = SectionBytes(m_state.TimeSections, n);
            std::memset(BlockOf(dump, rooms[n]), 0, 16);
            std::memset(BlockOf(dump, times[n]), 0, 16);
            if (r) std::memcpy(BlockOf(dump, rooms[n]), r, 12);
            if (t) std::memcpy(BlockOf(dump, times[n]), t, 12);
        }
        for (int block : LockBlacklistBlocks()) std::memset(BlockOf(dump, block), 0, 16);
        for (int i = 0; i < m_state.Blacklist.size() && i < kLockBlacklistSlots; ++i) {
            uint8_t* p = reinterpret_cast<uint8_t*>(dump.data()) + LockBlacklistOffset(i);
            const TBlacklistEntry& e = m_state.Blacklist[i];
            p[0] = uint8_t(e.CardType);
            PutBE16(p + 1, e.CardNo);
            p[3] = uint8_t(e.SubNo);
        }
        result.Lines << QStringLiteral("lock information written to part A");
    }
    QList<int> free;
    for (int block : OpeningCardBlocksOfPart(part))
        if (IsUnfilledSlot(BlockOf(dump, block))) free << block;
    // The newest records that fit, oldest of them first.
    const int count = std::min<int>(free.size(), m_state.Log.size());
    const int first = m_state.Log.size() - count;
    for (int i = 0; i < count; ++i) {
        const TLockLogEntry& e = m_state.Log[first + i];
        TOpeningRecord r{e.CardType, e.CardNo, e.SubNo, e.OpenFlag, m_state.LockNo};
        PutClock(r.Time, e.Time);
        PutOpeningRecord(BlockOf(dump, free[i]), r);
    }
    result.Lines << QStringLiteral("%1 opening record(s) written to part %2, %3 free slot(s) left")
                        .arg(count).arg(part).arg(free.size() - count);
    if (count < m_state.Log.size())
        result.Lines << QStringLiteral("%1 older record(s) did not fit").arg(m_state.Log.size() - count);
    return result;
}

TLockResult TLockSimulator::Patrol(const uint8_t* h, QByteArray& dump)
{
    QString why;
    if (Blacklisted(h)) why = CardName(h) + QStringLiteral(" is on the lock's blacklist");
    if (!why.isEmpty() || Expired(h, &why) || Cleared(h, &why)) {
        Log(h, false);
        return {TLockOutcome::Refused, {QStringLiteral("refused: ") + why}, false};
    }
    const int blocks = int(dump.size()) / kBlockSize;
    for (int block : PatrolRecordBlocks(Settings().StartSector, Settings().EndSector)) {
        if (block >= blocks) break;
        if (!IsUnfilledSlot(BlockOf(dump, block))) continue;
        TPatrolRecord r{m_state.LockNo};
        PutClock(r.Time, Clock());
        PutPatrolRecord(BlockOf(dump, block), r);
        const bool opens = ReadHeaderField(h, THeaderField::SecurityOptions) & 4;
        Log(h, opens);
        TLockResult result{TLockOutcome::Collected, {QStringLiteral("patrol record written to block %1").arg(block)}, true};
        result.Lines << (opens ? QStringLiteral("opens for ") + CardName(h) : QStringLiteral("patrol only: the door stays shut"));
        return result;
    }
    return {TLockOutcome::NotWritten, {QStringLiteral("not written: the security card has no free patrol slot")}, false};
}
