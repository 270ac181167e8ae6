/*
 * Describes card types as data and answers questions from that one table. A small function per
 * type fills a descriptor with its header fields, explanation rows, lock behaviour and desk lists;
 * AllTypes gathers them, and CardTypeInfos builds the table on its first call and keeps it for the
 * rest of the run. The lookups hand out pointers and references into it, the field functions use
 * its offsets to read and write card images, and the lists of counted types, barred types and page
 * actions are derived from it.
 */
#include "card/types/uCardTypes.h"

#include "config/uLanguage.h"

#include <QStringList>

#include <algorithm>

namespace {
using F = THeaderField;
using C = TFieldCodec;
using R = TRowFormat;
using T = TCardType;
using E = TCardExpiry;
using N = TCardNumberingKind;
using A = TActionTag;

// The last two flags mark the field as scrambled on the card and as not secret.
TFieldSpec Byte(F field, int offset) { return {field, offset, 1, C::Byte, true, false}; }
TFieldSpec Word(F field, int offset) { return {field, offset, 2, C::BigEndian16, true, false}; }

// Every header: system code, type, numbers and the drink count of block 1.
QList<TFieldSpec> Head()
{
    // The order counts as well as the offsets: FieldAfter finds a neighbour by its place in this
    // list. Byte 16 is the first byte of block 1.
    return {Word(F::SysCode, 0), Byte(F::Type, 2), Word(F::CardNo, 3), Byte(F::SubNo, 5), Byte(F::DrinkCount, 16)};
}
// The head and the card time of bytes 6-10 (every type but the lock number card).
QList<TFieldSpec> Timed(const QList<TFieldSpec>& own = {})
{
    // A type's own fields follow the six common ones, so they start at index 6 of Fields.
    return Head() + QList<TFieldSpec>{{F::CardTime, 6, 5, C::BcdTime, true, false}} + own;
}

TCardTypeInfo Of(TCardType type)
{
    TCardTypeInfo t;
    t.Type = type;
    return t;
}

constexpr uint8_t kBoth = InExplain | InCheck;
const TExplainRow kTimeRow{"CARD_MSG_0005", F::CardTime, R::Time, InCheck};
const TExplainRow kDrinksRow{"CARD_MSG_1080", F::DrinkCount, R::Number, InCheck};

TCardTypeInfo Setting()
{
    TCardTypeInfo t = Of(T::Setting);
    t.Page = 0, t.Tab = "tsSettingCard", t.Command = "setting", t.Options = "--new-sector", t.Action = A::DebugLock;
    t.Fields = Timed({Byte(F::LockSector, 11), Byte(F::Motor, 12), Byte(F::Pressure, 13), Byte(F::Light, 14)});
    t.Lift = TLiftArea::SettingLift, t.Records = TRecordArea::Sections;
    // The rows pair a field with a format. A null label is allowed, so code that shows rows has to
    // check for it before looking up a text.
    t.Rows = {{"CARD_MSG_0006", F::LockSector, R::LockSector, InExplain | InCheckTechnical},
              {nullptr, F::Motor, R::LockParameters, InExplain}};
    t.Lookup = TCheckLookup::SettingLift;
    t.LockRole = TLockRole::SetsUp, t.Expires = false, t.MissingRowNoted = true;
    return t;
}

TCardTypeInfo Secret()
{
    TCardTypeInfo t = Of(T::Secret);
    t.Page = 1, t.Tab = "tsSecretCard", t.Command = "secret", t.Options = "--original", t.Action = A::DebugLock;
    // The password fills bytes 11-14 and is the one field here with the secret flag set.
    // ReadFieldAt would return just its first byte.
    t.Fields = Timed({{F::Password, 11, 4, C::Bytes, true, true}});
    t.Rows = {kTimeRow, {"CARD_MSG_0007", F::Password, R::Masked, InExplain | InCheckDump}};
    t.LockRole = TLockRole::TakesPassword, t.Expires = false, t.MissingRowNoted = true;
    return t;
}

TCardTypeInfo LockNo()
{
    TCardTypeInfo t = Of(T::LockNo);
    t.Page = 2, t.Tab = "tsLockNoCard", t.Command = "lockno", t.Options = "--room", t.Action = A::DebugLock;
    // The lock number takes the place of the card time.
    t.Fields = Head() + QList<TFieldSpec>{Word(F::LockNo, 6), Byte(F::ApartNo, 8), Byte(F::FloorNo, 9),
                                          Word(F::DoorFirst, 10), Word(F::DoorLast, 12), Byte(F::Passage, 14)};
    // The Range row names DoorFirst alone; its other end is the field after it. DoorLast must
    // therefore stay directly behind DoorFirst in Fields.
    t.Rows = {{"CARD_MSG_0008", F::LockNo, R::Number, InExplain},
              {"CARD_MSG_0009", F::ApartNo, R::Number, InExplain},
              {"CARD_MSG_0011", F::DoorFirst, R::Range, InExplain},
              {"CARD_MSG_0012", F::Passage, R::YesNo, InExplain}};
    t.Lookup = TCheckLookup::LockRoom;
    t.LockRole = TLockRole::SetsLockNo, t.Expires = false, t.Disableable = false, t.MissingRowNoted = true;
    return t;
}

TCardTypeInfo Time()
{
    TCardTypeInfo t = Of(T::Time);
    t.Page = 3, t.Tab = "tsTimeCard", t.Command = "time", t.Options = "--delay", t.Expiry = E::Delay;
    t.Action = A::TimeCard;
    t.Fields = Timed();
    t.Rows = {kTimeRow};
    // Expires is false because bytes 6-10 hold a time for the lock's clock here, not an end of
    // validity.
    t.LockRole = TLockRole::SetsClock, t.Expires = false, t.MissingRowNoted = true;
    return t;
}

TCardTypeInfo Emergency()
{
    TCardTypeInfo t = Of(T::Emergency);
    t.Drinks = true;
    // Page 4 is shared with the locking and clear cards, and MultiOption tells the three apart.
    // They also share one action, which lets CardPageActions keep that action with page 4.
    t.Page = 4, t.MultiOption = 0, t.Tab = "tbsMultiCard", t.Command = "emergency", t.Holder = true;
    t.Expiry = E::Default, t.Numbering = N::Choice, t.Action = A::MultifunctionCard;
    t.Fields = Timed({Byte(F::Passage, 11)});
    t.Lift = TLiftArea::AllFloors;
    t.Rows = {kTimeRow, {"CARD_MSG_0012", F::Passage, R::YesNo, kBoth}};
    // The count offset follows the mask bit in the types that have both: 1056 plus 2 bytes for
    // each bit position. Bit value 1 gives 1056, 4 (position 2) gives 1060 and 128 (position 7)
    // gives 1070.
    t.LockCountOffset = 1056, t.ClearMaskBit = 1, t.BlacklistIndex = 0, t.MissingRowNoted = true;
    return t;
}

TCardTypeInfo Locking()
{
    TCardTypeInfo t = Of(T::Locking);
    t.Page = 4, t.MultiOption = 1, t.Tab = "tbsMultiCard", t.Command = "locking", t.Holder = true;
    t.Expiry = E::Chosen, t.Action = A::MultifunctionCard;
    t.Fields = Timed();
    t.Rows = {kTimeRow};
    t.MissingRowNoted = true;
    return t;
}

TCardTypeInfo Guest()
{
    TCardTypeInfo t = Of(T::Guest);
    t.Drinks = true;
    // Word is set in place of Command, so WordOf still returns "guest" for option lists while the
    // empty Command keeps the type out of the issue command.
    t.Page = 7, t.Tab = "tsGuestCard", t.Word = "guest", t.Holder = true, t.Expiry = E::Chosen, t.Action = A::GuestCard;
    // ApartLast must directly follow ApartFirst for the Range row below. The check-in fields open
    // block 2 at byte 32, and the check-in time takes six bytes, one more than the card time, for
    // its seconds.
    t.Fields = Timed({Word(F::LockNo, 11), Byte(F::ApartFirst, 13), Byte(F::ApartLast, 14), Byte(F::CheckInNo, 32),
                      {F::CheckInTime, 33, 6, C::BcdTime, true, false}});
    t.Lift = TLiftArea::StoredFloors;
    t.Rows = {kTimeRow,
              {"CARD_MSG_0008", F::LockNo, R::Number, InExplain},
              {"CARD_MSG_0023", F::CheckInNo, R::Number, kBoth},
              {"CARD_MSG_0024", F::CheckInTime, R::Time, kBoth},
              {"CARD_MSG_0015", F::ApartFirst, R::Range, InExplain | InCheckTechnical}};
    t.Lookup = TCheckLookup::GuestStay;
    t.Door = TDoorRule::GuestRoom, t.LockCountOffset = 1058, t.ClearMaskBit = 2;
    return t;
}

TCardTypeInfo Gaffer()
{
    TCardTypeInfo t = Of(T::Gaffer);
    t.Drinks = true;
    t.Page = 5, t.Tab = "tsGafferCard", t.Command = "gaffer", t.Options = "--room-section --time-section";
    t.Holder = true;
    t.Expiry = E::Chosen, t.Numbering = N::Choice, t.Action = A::GafferCard;
    t.Fields = Timed({Byte(F::RoomSection, 11), Byte(F::TimeSection, 12)});
    t.Lift = TLiftArea::ChosenFloors;
    t.Rows = {kTimeRow,
              {"CARD_MSG_0016", F::RoomSection, R::Number, InExplain},
              {"CARD_MSG_0017", F::TimeSection, R::Number, InExplain}};
    t.Lookup = TCheckLookup::Sections;
    t.Door = TDoorRule::Sections, t.LockCountOffset = 1060, t.ClearMaskBit = 4, t.BlacklistIndex = 2, t.MissingRowNoted = true;
    return t;
}

TCardTypeInfo Floor()
{
    TCardTypeInfo t = Of(T::Floor);
    t.Page = 6, t.Tab = "tsFloorCard", t.Command = "floor", t.Options = "--room", t.Holder = true;
    t.Expiry = E::Chosen, t.Numbering = N::PerFloor, t.Action = A::FloorCard;
    t.Fields = Timed({Byte(F::FloorNo, 11)});
    t.Rows = {kTimeRow, {"CARD_MSG_0010", F::FloorNo, R::Number, InExplain}};
    t.Lookup = TCheckLookup::FloorHolder;
    // ClearMaskBit stays 0, so CountedTypes leaves floor cards out.
    t.Door = TDoorRule::Floor;
    return t;
}

TCardTypeInfo Clear()
{
    TCardTypeInfo t = Of(T::Clear);
    t.Page = 4, t.MultiOption = 2, t.Tab = "tbsMultiCard", t.Command = "clear", t.Holder = true;
    t.Options = "--clear --temporary --terminated";
    t.Expiry = E::Chosen, t.Action = A::MultifunctionCard;
    t.Fields = Timed({Byte(F::ClearMask, 11), Byte(F::TempClear, 12), Byte(F::Terminated, 13)});
    t.Rows = {kTimeRow,
              {"CARD_MSG_0019", F::ClearMask, R::ClearMask, kBoth},
              {"CARD_MSG_0020", F::TempClear, R::ClearMask, kBoth},
              {nullptr, F::Terminated, R::TerminatedNote, kBoth}};
    t.LockRole = TLockRole::TakesClearMask, t.MissingRowNoted = true;
    return t;
}

TCardTypeInfo Query()
{
    TCardTypeInfo t = Of(T::Query);
    t.Page = 8, t.Tab = "tsQueryCard", t.Command = "query", t.Options = "--part", t.Holder = true;
    t.Action = A::AccessRecord;
    t.Fields = Timed({Byte(F::QueryPart, 11)});
    t.Records = TRecordArea::OpeningRecords;
    t.Rows = {kTimeRow, {nullptr, F::QueryPart, R::QueryPart, InExplain}};
    t.LockRole = TLockRole::Collects, t.Expires = false, t.MissingRowNoted = true;
    return t;
}

TCardTypeInfo Security()
{
    TCardTypeInfo t = Of(T::Security);
    t.Drinks = true;
    t.Page = 9, t.Tab = "tsSecurityCard", t.Command = "security", t.Holder = true;
    t.Options = "--open --unlock --passage";
    t.Expiry = E::Chosen, t.Numbering = N::Choice, t.Action = A::SecurityCard;
    // The BlockBounds row names FirstBlock but shows three fields, so these block fields belong
    // together, in this order.
    t.Fields = Timed({Byte(F::SecurityOptions, 11), Byte(F::FirstBlock, 12), Byte(F::NextBlock, 13), Byte(F::LastBlock, 14)});
    t.Lift = TLiftArea::ChosenFloors, t.Records = TRecordArea::PatrolRecords;
    t.Rows = {{"CARD_MSG_1060", F::SecurityOptions, R::SecurityOptions, kBoth},
              {"CARD_MSG_1073", F::FirstBlock, R::BlockBounds, kBoth}};
    t.LockRole = TLockRole::Patrols, t.LockCountOffset = 1070, t.ClearMaskBit = 128, t.BlacklistIndex = 3, t.Disableable = false;
    return t;
}

// A mechanical key is logged by the locks; the desk writes no card of it.
TCardTypeInfo MechanicalKey()
{
    TCardTypeInfo t = Of(T::MechanicalKey);
    // Page stays at -1 and Action at None, so CardPageActions passes over this type.
    t.Encodable = false;
    t.Fields = Timed();
    // The card check shows no card time for it: its records carry none.
    t.Rows = {};
    // ListedType returns 29 for this type instead of its own 33, so the disabled card list shows
    // it under the floor card's name.
    t.LockRole = TLockRole::OpensNoDoor, t.ListedAs = T::Floor;
    return t;
}

TCardTypeInfo Employee()
{
    TCardTypeInfo t = Of(T::Employee);
    t.Drinks = true;
    t.Page = 10, t.Tab = "tsEmployeeCard", t.Command = "employee", t.Holder = true;
    t.Expiry = E::Chosen, t.Numbering = N::Choice, t.Action = A::EmployeeCard;
    t.Fields = Timed();
    t.Lift = TLiftArea::ChosenFloors;
    t.Rows = {kTimeRow};
    t.LockCountOffset = 1068, t.ClearMaskBit = 64, t.BlacklistIndex = 1;
    return t;
}

TCardTypeInfo Terminating()
{
    TCardTypeInfo t = Of(T::Terminating);
    t.Page = 12, t.Tab = "tsTerminatingCard", t.Command = "terminating", t.Holder = true;
    t.Expiry = E::ChosenDate, t.Numbering = N::Choice, t.Action = A::TerminatingCard;
    t.Fields = Timed({Byte(F::BlacklistRows, 11)});
    t.Records = TRecordArea::Blacklist;
    t.Rows = {kTimeRow, {"CARD_MSG_1081", F::BlacklistRows, R::Number, InExplain}};
    t.LockRole = TLockRole::TakesBlacklist;
    return t;
}

TCardTypeInfo Passage()
{
    TCardTypeInfo t = Of(T::Passage);
    t.Page = 11, t.Tab = "tsPassageCard", t.Command = "passage", t.Holder = true;
    t.Expiry = E::ChosenDate, t.Numbering = N::Choice, t.Action = A::PassageCard;
    t.Fields = Timed();
    t.Rows = {kTimeRow};
    t.BlacklistIndex = 4;
    return t;
}

TCardTypeInfo Control()
{
    TCardTypeInfo t = Of(T::Control);
    t.Page = 13, t.Tab = "tsControlCard", t.Command = "control", t.Options = "--lift-type", t.Holder = true;
    t.Expiry = E::ChosenDate, t.Numbering = N::Choice, t.Action = A::ControlCard;
    // The field is at byte 12; byte 11 has no field in this type.
    t.Fields = Timed({Byte(F::LiftControl, 12)});
    t.Rows = {{"CARD_MSG_2010", F::LiftControl, R::LiftControl, kBoth}, kTimeRow};
    t.LockRole = TLockRole::OpensNoDoor;
    return t;
}

QList<TCardTypeInfo> AllTypes()
{
    // Kept in ascending type number. A new enumerator needs its row here, because
    // CardTypeInfo(TCardType) dereferences the result of the search without a check.
    QList<TCardTypeInfo> types = {Setting(), Secret(),        LockNo(),   Time(),        Emergency(), Locking(),
                                  Guest(),   Gaffer(),        Floor(),    Clear(),       Query(),     Security(),
                                  MechanicalKey(), Employee(), Terminating(), Passage(), Control()};
    // The card check shows the drink count first.
    for (TCardTypeInfo& t : types)
        if (t.Drinks) t.Rows.prepend(kDrinksRow);
    return types;
}
}  // namespace

// The pointer leads into this descriptor's own Fields, so it is valid only while that descriptor
// lives and its list is unchanged.
const TFieldSpec* TCardTypeInfo::Field(THeaderField field) const
{
    for (const TFieldSpec& spec : Fields)
        if (spec.Field == field) return &spec;
    return nullptr;
}

const TFieldSpec* TCardTypeInfo::FieldAfter(THeaderField field, int k) const
{
    // The bound keeps i + k inside the list, so asking past the last field gives nullptr. For a
    // guest card ApartFirst is at index 7, and k = 1 returns ApartLast at index 8. k must not be
    // negative.
    for (int i = 0; i + k < Fields.size(); ++i)
        if (Fields[i].Field == field) return &Fields[i + k];
    return nullptr;
}

const QList<TCardTypeInfo>& CardTypeInfos()
{
    // Initialised once, even when several threads make the first call together. Nothing changes
    // the list afterwards, which is what keeps pointers to its elements valid.
    static const QList<TCardTypeInfo> types = AllTypes();
    return types;
}

const TCardTypeInfo* CardTypeInfo(int cardType)
{
    for (const TCardTypeInfo& t : CardTypeInfos())
        if (t.CardType() == cardType) return &t;
    return nullptr;
}

// For enumerators that have a row in the table; a number of unknown origin belongs in the int
// overload, which can answer nullptr.
const TCardTypeInfo& CardTypeInfo(TCardType type) { return *CardTypeInfo(TypeNo(type)); }

// Reads byte 2 alone, so the type byte must be in place before the header is passed in.
const TCardTypeInfo* CardTypeOfHeader(const uint8_t* header16) { return CardTypeInfo(header16[2]); }

const QList<TFieldSpec>& CommonFields()
{
    static const QList<TFieldSpec> fields = Timed();
    return fields;
}

const TFieldSpec& CommonField(THeaderField field)
{
    for (const TFieldSpec& spec : CommonFields())
        if (spec.Field == field) return spec;
    return CommonFields().first();  // not reached: asked only for the common fields
}

int ReadFieldAt(const uint8_t* image, const TFieldSpec& spec)
{
    const uint8_t* p = image + spec.Offset;
    // Bytes 0x01 0x2C read as 1 * 256 + 44 = 300. There is no length check: the image must reach
    // past the field's last byte.
    return spec.Codec == C::BigEndian16 ? p[0] * 256 + p[1] : p[0];
}

// Not for times or the password: with those codecs only the first byte would change. A one-byte
// field keeps the low eight bits, so 300 is stored as 44.
void PutFieldAt(uint8_t* image, const TFieldSpec& spec, int value)
{
    uint8_t* p = image + spec.Offset;
    if (spec.Codec == C::BigEndian16) {
        p[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
        p[1] = static_cast<uint8_t>(value & 0xFF);
    } else {
        p[0] = static_cast<uint8_t>(value);
    }
}

int ReadField(const uint8_t* image, const TCardTypeInfo& type, THeaderField field)
{
    const TFieldSpec* spec = type.Field(field);
    // A 0 can mean a stored zero or a field the type lacks; Has tells the two apart.
    return spec ? ReadFieldAt(image, *spec) : 0;
}

int ReadHeaderField(const uint8_t* image, THeaderField field)
{
    const TCardTypeInfo* type = CardTypeOfHeader(image);
    // An unknown type byte gives 0 even for fields that every header has, such as the card number.
    // Those can still be read through CommonField and ReadFieldAt.
    return type ? ReadField(image, *type, field) : 0;
}

void PutField(uint8_t* image, const TCardTypeInfo& type, THeaderField field, int value)
{
    if (const TFieldSpec* spec = type.Field(field)) PutFieldAt(image, *spec, value);
}

QList<TCardType> CountedTypes()
{
    QList<const TCardTypeInfo*> counted;
    for (const TCardTypeInfo& t : CardTypeInfos())
        if (t.ClearMaskBit) counted << &t;
    // Table order is not bit order: Security (128) stands before Employee (64). Sorted, the types
    // are Emergency, Guest, Gaffer, Employee and Security. The pointers refer to the static table,
    // so they outlive this sort.
    std::sort(counted.begin(), counted.end(),
              [](const TCardTypeInfo* a, const TCardTypeInfo* b) { return a->ClearMaskBit < b->ClearMaskBit; });
    QList<TCardType> types;
    for (const TCardTypeInfo* t : counted) types << t->Type;
    return types;
}

QList<int> ClearMaskBits()
{
    QList<int> bits;
    // Gives 1, 2, 4, 64, 128 with the present table, each at the same index as its type in
    // CountedTypes.
    for (const TCardType type : CountedTypes()) bits << CardTypeInfo(type).ClearMaskBit;
    return bits;
}

// Mask 66 is 2 + 64 and gives the texts of CARD_TYPE_27 and CARD_TYPE_34. Bits that belong to no
// type are ignored, and mask 0 gives an empty string.
QString ClearMaskText(int mask)
{
    QStringList names;
    for (const TCardType type : CountedTypes())
        if (mask & CardTypeInfo(type).ClearMaskBit) names << LangText(QStringLiteral("CARD_TYPE_%1").arg(TypeNo(type)));
    return names.join(QLatin1Char(' '));
}

QList<QPair<TActionTag, int>> CardPageActions()
{
    QList<QPair<TActionTag, int>> actions;
    // Remembers actions already dropped. Without it, Debug Lock would be added for page 0, removed
    // at page 1 and then added again for page 2.
    QList<TActionTag> severalPages;
    for (const TCardTypeInfo& t : CardTypeInfos()) {
        if (t.Page < 0 || t.Action == TActionTag::None || severalPages.contains(t.Action)) continue;
        auto same = std::find_if(actions.begin(), actions.end(), [&t](const auto& a) { return a.first == t.Action; });
        if (same == actions.end()) {
            actions.append({t.Action, t.Page});
        } else if (same->second != t.Page) {
            severalPages << t.Action;
            // Erasing invalidates the iterator, so the action is noted first and the iterator is
            // not used again in this pass.
            actions.erase(same);
        }
    }
    return actions;
}

const QList<int>& BlacklistCardTypes()
{
    // Built once by the lambda. Index 0 is a real place and -1 means never barred, hence the test
    // for >= 0. The present order is 25, 34, 28, 32, 36.
    static const QList<int> types = [] {
        QList<const TCardTypeInfo*> barred;
        for (const TCardTypeInfo& t : CardTypeInfos())
            if (t.BlacklistIndex >= 0) barred << &t;
        std::sort(barred.begin(), barred.end(),
                  [](const TCardTypeInfo* a, const TCardTypeInfo* b) { return a->BlacklistIndex < b->BlacklistIndex; });
        QList<int> numbers;
        for (const TCardTypeInfo* t : barred) numbers << t->CardType();
        return numbers;
    }();
    return types;
}

bool IsBlacklistCardType(int cardType)
{
    const TCardTypeInfo* type = CardTypeInfo(cardType);
    // A number that is no card type counts as not barred.
    return type && type->BlacklistIndex >= 0;
}

QString LockSectorText(int block)
{
    const QString key = QStringLiteral("CARD_MSG_3113");
    const QString text = LangTextDefined(key) ? LangText(key) : QStringLiteral("%d (block %d)");
    // Integer division by four blocks per sector: block 9 gives sector 2, shown by the fallback
    // text as "2 (block 9)".
    return LangFormat(text, {QString::number(block / 4), QString::number(block)});
}
