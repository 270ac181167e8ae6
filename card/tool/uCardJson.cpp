/*
 * Builds the JSON form of a card from the same image and field tables as the text explanation.
 * CardDumpJson reads the dump into an image, settles the blank case itself and leaves the rest to
 * CardImageJson, then adds the serial and size. CardImageJson sets the state first and returns
 * early for a cancelled card or a bad checksum, so a script should look at "state" before it
 * expects any field.
 */
#include "card/tool/uCardJson.h"

#include "card/layout/uCardDecode.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/types/uCardTypes.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"

#include <QJsonArray>
#include <vector>

namespace {
// The key of each header field; the order of THeaderField.
const char* FieldKey(THeaderField field)
{
    // Scripts read these names, so changing one changes the output format. There is no default
    // label, which lets a compiler with switch warnings point out a new field; without a case it
    // would get the empty key, and several such fields would overwrite each other.
    switch (field) {
    case THeaderField::SysCode: return "sys_code";
    case THeaderField::Type: return "card_type";
    case THeaderField::CardNo: return "card_no";
    case THeaderField::SubNo: return "sub_no";
    case THeaderField::CardTime: return "card_time";
    case THeaderField::DrinkCount: return "drink_count";
    case THeaderField::CheckInNo: return "check_in_no";
    case THeaderField::CheckInTime: return "check_in_time";
    case THeaderField::LockSector: return "lock_sector";
    case THeaderField::Motor: return "motor";
    case THeaderField::Pressure: return "pressure";
    case THeaderField::Light: return "light";
    case THeaderField::Password: return "password";
    case THeaderField::LockNo: return "lock_no";
    case THeaderField::ApartNo: return "apartment_no";
    case THeaderField::FloorNo: return "floor_no";
    case THeaderField::DoorFirst: return "common_door_first";
    case THeaderField::DoorLast: return "common_door_last";
    case THeaderField::Passage: return "passage";
    case THeaderField::ApartFirst: return "apartment_first";
    case THeaderField::ApartLast: return "apartment_last";
    case THeaderField::RoomSection: return "room_section";
    case THeaderField::TimeSection: return "time_section";
    case THeaderField::ClearMask: return "clear_mask";
    case THeaderField::TempClear: return "temporary_clear";
    case THeaderField::Terminated: return "terminated";
    case THeaderField::QueryPart: return "query_part";
    case THeaderField::SecurityOptions: return "security_options";
    case THeaderField::FirstBlock: return "first_block";
    case THeaderField::NextBlock: return "next_block";
    case THeaderField::LastBlock: return "last_block";
    case THeaderField::LiftControl: return "lift_control";
    case THeaderField::BlacklistRows: return "blacklist_rows";
    }
    return "";
}

// A BCD card time with its four-digit year: "2024-03-02 12:00" (or with seconds).
QString CardTime(const uint8_t* p, int width) { return QStringLiteral("20") + CardTimeText(p, width); }

QJsonValue FieldValue(const uint8_t* image, const TFieldSpec& spec)
{
    // Chosen by codec and not by field, so every time field in a table comes out as text with its
    // full year.
    if (spec.Codec == TFieldCodec::BcdTime)
        return CardTime(image + spec.Offset, spec.Width);
    const int value = ReadFieldAt(image, spec);
    // The stored value is a character code: 66 becomes "B", and anything outside A to C becomes
    // "?".
    if (spec.Field == THeaderField::QueryPart)
        return QString(QChar(value >= 'A' && value <= 'C' ? value : '?'));
    return value;
}
}  // namespace

QJsonObject CardImageJson(const uint8_t* image, int liftSector)
{
    QJsonObject o;
    if (IsCancelledHeader(image)) {
        o["state"] = "cancelled";
        return o;
    }
    const TCardHeader h = DecodeCardHeader(image);
    o["card_type"] = h.CardType;
    o["card_type_name"] = LangText(HeaderTypeKey(image));
    // The type byte and its name are already in the object, but no other field follows when the
    // checksum is wrong.
    if (h.Validity == THeaderValidity::BadChecksum) {
        o["state"] = "bad_checksum";
        return o;
    }
    o["state"] = h.Validity == THeaderValidity::Valid ? "written" : "unknown_type";
    const TCardTypeInfo* type = CardTypeOfHeader(image);
    // An unknown type falls back to the common fields. The password is tested by name as well as
    // by the Secret mark, so it stays out even if a table entry lacks that mark.
    for (const TFieldSpec& spec : type ? type->Fields : CommonFields())
        if (!spec.Secret && spec.Field != THeaderField::Password)
            o[QLatin1String(FieldKey(spec.Field))] = FieldValue(image, spec);
    // Only masks with at least one floor are entered, under the lift number counted from 1.
    // Without any, "lift_masks" is still present as an empty object.
    QJsonObject lifts;
    const QStringList masks = LiftMasksOf(image, liftSector, 8);
    for (int i = 0; i < masks.size(); ++i)
        if (masks.at(i).contains('1'))
            lifts[QString::number(i + 1)] = masks.at(i);
    o["lift_masks"] = lifts;
    return o;
}

QJsonObject CardDumpJson(const QByteArray& dump, bool* ok)
{
    std::vector<uint8_t> image(kReadImageSize, 0);
    *ok = ReadImageOfDump(dump, Settings().LockSector, Settings().LiftSector, image.data());
    if (!*ok)
        return {};
    const int lockSector = Settings().LockSector;
    QJsonObject o;
    // Tested on the dump before the image is decoded; a blank card gets no header fields, just
    // state, serial and size.
    if (dump.mid((lockSector - 1) * kBlockSize, 3 * kBlockSize).count('\0') == 3 * kBlockSize)
        o["state"] = "blank";
    else
        o = CardImageJson(image.data(), Settings().LiftSector);
    // Added after the branch above, because the assignment from CardImageJson replaces the whole
    // object. The first four bytes DE AD BE EF give "DEADBEEF".
    o["serial"] = QString::fromLatin1(dump.left(4).toHex().toUpper());
    o["size"] = dump.size() == 4096 ? "4K" : "1K";
    return o;
}
