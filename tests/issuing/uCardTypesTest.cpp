// Every card type through the desk and back, driven by its descriptor: the fields the
// encoder writes onto the virtual card are the ones the decoder reads back, the dump
// explanation and the card check show. And the table itself holds together: no two
// fields on one byte, no field on a checksum, every row on a field of its type, one
// page per type, one bit per clear-mask type, a name in both languages.
#include "card/layout/uCardDecode.h"
#include "card/layout/uCardEncoder.h"
#include "card/tool/uCardExplain.h"
#include "card/types/uCardTypes.h"
#include "issuing/uCardCheck.h"
#include "issuing/uCardKinds.h"
#include "tests/issuing/uStayFixture.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <vector>

namespace {
using F = THeaderField;

const QDateTime kExpiry(QDate(2031, 2, 3), QTime(4, 5));
// The seconds matter here: the check-in field is expected back as "31-02-01 14:30:15", while the
// expiry above reads back to the minute only.
const QDateTime kCheckIn(QDate(2031, 2, 1), QTime(14, 30, 15));

// One input for every field a type may carry, each a value no other field has.
void FillInputs(TCardInfo& info, TCardFrameChoices& c, TCardRows& rows)
{
    info.SysCode = CurrentSystemCode();
    // One input feeds two fields: 0x1234 reads back whole as CardNo (4660 in decimal), and its low
    // byte 0x34 is what CheckInNo must hold.
    info.CardNo = 0x1234;
    info.SubNo = 7;
    info.CardTime = kExpiry;
    info.DrinkCount = 5;
    info.LockSectorNew = 9;
    // Twelve hex digits go in, but the password field is expected to show just the first four
    // bytes, A1 B2 C3 D4.
    info.SysKey = "A1B2C3D4FFFF";
    // FloorNo has no input of its own; its expected 2 equals the high byte of this lock number, so
    // the two must change together.
    info.LockNo = 0x0203;
    info.ApartNo = 6;
    // Door numbers above 255 do not fit one byte, so a field that kept just the low byte would
    // fail.
    info.DoorFirst = 300;
    info.DoorLast = 301;
    info.Passage = 1;
    info.ApartFirst = 1;
    info.ApartLast = 3;
    info.RoomSection = 11;
    info.TimeSection = 12;
    info.ClearMask = 0x41;
    info.TempClear = 0x84;
    for (int i = 0; i < kCardSections; ++i) {
        info.TimeCodes[i] = QString(24, '0');
        info.RoomCodes[i] = QString(30, '0');
    }
    c.SetLightBright = true;
    c.LightBright = false;
    c.Terminated = true;
    // Lower case on purpose: the card must carry the capital 'B'.
    c.QueryPart = "b";
    c.Open = true;
    c.Unlock = true;
    c.LiftControlFlag = false;
    c.LiftTypeIndex = 1;
    c.CheckInTime = kCheckIn;
    rows.Blacklist = {{25, 7, 0}, {34, 8, 1}};
    // These values reach the card from the global settings and not from the arguments, so this
    // function has to run before EncodeCard. StartSector is expected in both FirstBlock and
    // NextBlock, EndSector in LastBlock.
    Settings().Motor = 13;
    Settings().Pressure = 14;
    Settings().Terminating = false;
    Settings().StartSector = 20;
    Settings().EndSector = 30;
}

// What the card then carries in each number field.
QMap<F, int> ExpectedValues()
{
    // F::Type is left out because its value changes with each card. A field that is missing here
    // must have a text in ExpectedText, or the round trip stops at it.
    return {{F::SysCode, CurrentSystemCode()}, {F::CardNo, 0x1234}, {F::SubNo, 7}, {F::DrinkCount, 5},
            {F::CheckInNo, 0x34}, {F::LockSector, 9}, {F::Motor, 13}, {F::Pressure, 14}, {F::Light, 1},
            {F::LockNo, 0x0203}, {F::ApartNo, 6}, {F::FloorNo, 2}, {F::DoorFirst, 300}, {F::DoorLast, 301},
            {F::Passage, 1}, {F::ApartFirst, 1}, {F::ApartLast, 3}, {F::RoomSection, 11}, {F::TimeSection, 12},
            {F::ClearMask, 0x41}, {F::TempClear, 0x84}, {F::Terminated, 1}, {F::QueryPart, 'B'},
            {F::SecurityOptions, 5}, {F::FirstBlock, 20}, {F::NextBlock, 20}, {F::LastBlock, 30},
            {F::LiftControl, 3}, {F::BlacklistRows, 2}};
}

// The bytes of the fields that are no single number, as the card carries them.
QString ExpectedText(const TFieldSpec& spec)
{
    // The empty default is a signal: the round-trip test asserts that the text is not empty, so a
    // field newly added to a type fails until it gets an input and an expected value.
    switch (spec.Field) {
    case F::CardTime: return "31-02-03 04:05";
    case F::CheckInTime: return "31-02-01 14:30:15";
    case F::Password: return "A1 B2 C3 D4";
    default: return QString();
    }
}

QString FieldText(const uint8_t* image, const TFieldSpec& spec)
{
    // Only BCD times are decoded; other fields come out as raw hex bytes separated by blanks,
    // which is the form ExpectedText uses for the password.
    if (spec.Codec == TFieldCodec::BcdTime) return CardTimeText(image + spec.Offset, spec.Width);
    return HexBytesText(image + spec.Offset, spec.Width);
}

QString CheckValue(const TCardCheck& check, const QString& key)
{
    for (const TCheckRow& row : check.Rows)
        if (row.Key == key) return row.Value;
    // A marker instead of an empty string, so that a missing row cannot pass for a row with an
    // empty value.
    return "<none>";
}

using CardTypes = StayTest;
}  // namespace

ZV_ISSUING_VIRTUAL_CASES(CardTypes);

// Each type written onto the virtual card by its field table and read back: every
// field holds its input, the dump explanation and the card check show its rows.
TEST_P(CardTypes, EveryTypeThroughCardExplanationAndCheck)
{
    const QMap<F, int> expected = ExpectedValues();
    for (const TCardTypeInfo& type : CardTypeInfos()) {
        if (!type.Encodable) continue;
        SCOPED_TRACE(type.CardType());
        // Each type gets a card of its own, so bytes left by the type before cannot satisfy a
        // check.
        NewGuestCard(QStringLiteral("type%1").arg(type.CardType()));
        TCardInfo info;
        TCardFrameChoices choices;
        TCardRows rows;
        FillInputs(info, choices, rows);
        // FillInputs leaves the type unset and fills the inputs of all types alike; the type set
        // here decides which of them land on the card.
        info.CardType = type.CardType();
        const TEncodedCard card = EncodeCard(info, choices, rows);
        ASSERT_TRUE(card.Ok);
        ASSERT_EQ(WriteCardWithStoredKeys(DeskCardReader(), card.Image), 0);
        // The checks below look at the bytes read from the card, not at card.Image, so a fault in
        // writing or reading shows up too.
        ASSERT_TRUE(ReadBack());

        const uint8_t* image = ReadImage();
        EXPECT_EQ(HeaderValidity(image), THeaderValidity::Valid);
        // Compares addresses: the lookup must return this very table entry, not an equal copy.
        EXPECT_EQ(CardTypeOfHeader(image), &type);
        for (const TFieldSpec& spec : type.Fields) {
            SCOPED_TRACE(int(spec.Field));
            if (spec.Field == F::Type) {
                EXPECT_EQ(ReadFieldAt(image, spec), type.CardType());
            } else if (expected.contains(spec.Field)) {
                EXPECT_EQ(ReadFieldAt(image, spec), expected.value(spec.Field));
            } else {
                ASSERT_FALSE(ExpectedText(spec).isEmpty()) << "a field without a test input";
                EXPECT_EQ(FieldText(image, spec), ExpectedText(spec));
            }
        }

        bool ok = false;
        const QString text = ExplainCardDump(Dump(), &ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(text.contains(QStringLiteral("CARD_MSG_0002: CARD_TYPE_%1\n").arg(type.CardType()))) << qPrintable(text);
        TCardCheck check;
        ASSERT_TRUE(ExplainCheckedCard(image, &check));
        // value(0) gives a default row when the list is empty, so a check without rows fails here
        // instead of crashing.
        EXPECT_EQ(check.Rows.value(0).Value, QStringLiteral("CARD_TYPE_%1").arg(type.CardType()));
        EXPECT_EQ(CheckValue(check, "CARD_MSG_0003"), "4660");
        EXPECT_EQ(check.CancelCardEnabled, type.Disableable);
        for (const TExplainRow& row : type.Rows) {
            // Only labelled plain numbers can be compared generically; the other formats build
            // their text in their own way.
            if (!row.Label || row.Format != TRowFormat::Number) continue;
            SCOPED_TRACE(row.Label);
            // A field without an expected number yields 0 here, so a new Number row needs its
            // field in ExpectedValues unless 0 is right.
            const QString value = QString::number(expected.value(row.Field));
            // Shown is a set of flags: one row can appear in the dump explanation, in the card
            // check or in both, and each is tested by itself.
            if (row.Shown & InExplain) {
                // The line end is part of the search, so an expected 1 is not found in a line that
                // shows 13.
                EXPECT_TRUE(text.contains(QStringLiteral("%1: %2\n").arg(row.Label, value))) << qPrintable(text);
            }
            if (row.Shown & InCheck) {
                EXPECT_EQ(CheckValue(check, row.Label), value);
            }
        }
        if (type.Has(F::CardTime) && type.Lookup != TCheckLookup::SettingLift && type.Type != TCardType::Security) {
            EXPECT_EQ(CheckValue(check, "CARD_MSG_0005"), "31-02-03 04:05");
        }
    }
}

// The secret card's password reaches the card, but neither explanation shows it.
TEST_P(CardTypes, SecretFieldsNeverShown)
{
    TCardInfo info;
    TCardFrameChoices choices;
    TCardRows rows;
    FillInputs(info, choices, rows);
    info.CardType = TypeNo(TCardType::Secret);
    const TEncodedCard card = EncodeCard(info, choices, rows);
    ASSERT_TRUE(card.Ok);
    ASSERT_EQ(WriteCardWithStoredKeys(DeskCardReader(), card.Image), 0);
    ASSERT_TRUE(ReadBack());
    const QString text = ExplainCardDump(Dump());
    EXPECT_TRUE(text.contains("CARD_MSG_0007: ********"));
    // The card check runs at the dump debug level, where the password row must still be masked.
    // The level is global and goes back to 0 right after.
    Settings().DebugLevel = kDebugDump;
    TCardCheck check;
    ASSERT_TRUE(ExplainCheckedCard(ReadImage(), &check));
    Settings().DebugLevel = 0;
    const QString checked = CheckRowsText(check.Rows);
    // Both spellings are searched for, the digits run together as they were entered and the bytes
    // spaced as a hex dump prints them.
    for (const QString& shown : {text, checked}) {
        EXPECT_FALSE(shown.contains("A1B2C3D4", Qt::CaseInsensitive));
        EXPECT_FALSE(shown.contains("A1 B2 C3 D4", Qt::CaseInsensitive));
    }
    // The row has to be present and masked byte by byte; leaving it out would also hide the
    // password, but fails here.
    EXPECT_TRUE(checked.contains("** ** ** **"));
}

// The table itself: fields apart and off the checksums, rows on their type's fields,
// pages, bits and blacklist places each used once, and a name in both languages.
TEST(CardTypeTable, HoldsTogether)
{
    // These sets live across all types and catch values used twice in the table; the map of used
    // bytes below starts anew for each type, since different types may share bytes.
    QSet<int> pages, bits, places, counters;
    QSet<QString> commands;
    for (const TCardTypeInfo& type : CardTypeInfos()) {
        SCOPED_TRACE(type.CardType());
        // If two entries had the same type number, the lookup could return only one of them and
        // the other would fail here.
        EXPECT_EQ(CardTypeInfo(type.CardType()), &type);
        std::vector<bool> used(kHeaderBytes, false);
        for (const TFieldSpec& spec : type.Fields) {
            SCOPED_TRACE(int(spec.Field));
            for (int b = spec.Offset; b < spec.Offset + spec.Width; ++b) {
                // Has to stop the test, because b indexes the vector below.
                ASSERT_TRUE(b >= 0 && b < kHeaderBytes);
                EXPECT_NE(b % kBlockSize, kBlockSize - 1) << "a field on the checksum of its block";
                EXPECT_FALSE(used[b]) << "two fields on byte " << b;
                used[b] = true;
            }
        }
        for (const TExplainRow& row : type.Rows) {
            EXPECT_TRUE(type.Has(row.Field)) << (row.Label ? row.Label : "a row") << " on a field the type lacks";
            // Some formats print more than their own field: a Range also takes the next field of
            // the type, BlockBounds and LockParameters the next two. Those fields must exist, so
            // the order of a type's fields matters.
            const int following = row.Format == TRowFormat::Range ? 1
                                  : row.Format == TRowFormat::BlockBounds || row.Format == TRowFormat::LockParameters ? 2
                                                                                                                      : 0;
            if (following) {
                EXPECT_NE(type.FieldAfter(row.Field, following), nullptr);
            }
        }
        if (type.Page >= 0) {
            // Page and option are packed into one number. A MultiOption of -1 adds 0, so page 3
            // without an option is 30 and page 3 with option 0 is 31; this stays unique while
            // options are below 9.
            EXPECT_FALSE(pages.contains(type.Page * 10 + type.MultiOption + 1));
            pages.insert(type.Page * 10 + type.MultiOption + 1);
            EXPECT_EQ(CardTypeOfPage(type.Page, std::max(0, type.MultiOption)), type.CardType());
            EXPECT_EQ(PageOfCardType(type.CardType()), type.Page);
            EXPECT_STRNE(type.Tab, "");
        }
        // An empty command means the type has none. The pointer itself must never be null, as it
        // is dereferenced here.
        if (*type.Command) {
            EXPECT_FALSE(commands.contains(type.Command));
            commands.insert(type.Command);
            EXPECT_EQ(CardKindOfCommand(type.Command), CardKindOfType(type.CardType()));
            EXPECT_EQ(CardKindOfType(type.CardType())->Action, type.Action);
        }
        EXPECT_EQ(type.ClearMaskBit != 0, type.LockCountOffset != 0) << "a lock counts the openings of the clear-mask types";
        if (type.LockCountOffset) {
            // Even offsets from 1056 to 1070 make eight places two bytes apart; the next check
            // takes out 1064, which leaves seven for counters.
            EXPECT_TRUE(type.LockCountOffset >= 1056 && type.LockCountOffset <= 1070 && type.LockCountOffset % 2 == 0);
            EXPECT_NE(type.LockCountOffset, 1064) << "the clear mask and lock option bytes";
            EXPECT_FALSE(counters.contains(type.LockCountOffset));
            counters.insert(type.LockCountOffset);
        }
        if (type.ClearMaskBit) {
            // Clearing the lowest set bit leaves 0 only for a single bit: 0x40 & 0x3F is 0, while
            // 0x41 & 0x40 is 0x40.
            EXPECT_EQ(type.ClearMaskBit & (type.ClearMaskBit - 1), 0) << "a clear-mask bit is one bit";
            EXPECT_FALSE(bits.contains(type.ClearMaskBit));
            bits.insert(type.ClearMaskBit);
        }
        // Place 0 is a real place; a negative index keeps the type off the blacklist.
        if (type.BlacklistIndex >= 0) {
            EXPECT_FALSE(places.contains(type.BlacklistIndex));
            places.insert(type.BlacklistIndex);
        }
    }
    EXPECT_EQ(BlacklistCardTypes().size(), places.size());

    for (const char* language : {"English", "Chinese"}) {
        QFile file(QStringLiteral(ZV_SOURCE_DIR "/lang/%1.ini").arg(language));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << language;
        // The search below begins with a line break and ends with "=", so type 2 cannot match the
        // line of type 25. A name on the very first line of the file would not be found.
        const QString texts = QString::fromUtf8(file.readAll());
        for (const TCardTypeInfo& type : CardTypeInfos())
            EXPECT_TRUE(texts.contains(QStringLiteral("\nCARD_TYPE_%1=").arg(type.CardType())))
                << language << " has no name of type " << type.CardType();
    }
}

// A clear card's mask names the types of its bits, in bit order; other bits name none.
TEST(CardTypeTable, ClearMaskNames)
{
    // Bit order is not number order: in 0xFF type 34 (bit 0x40) comes before type 32 (bit 0x80).
    // The bits of 0x38 belong to no type, so 0xFF gives five names and 0x38 alone gives none.
    const struct {
        int mask;
        const char* names;
    } cases[] = {
        {0, ""},
        {1, "CARD_TYPE_25"},
        {0x41, "CARD_TYPE_25 CARD_TYPE_34"},
        {0xFF, "CARD_TYPE_25 CARD_TYPE_27 CARD_TYPE_28 CARD_TYPE_34 CARD_TYPE_32"},
        {0x38, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ClearMaskText(c.mask), QString(c.names)) << c.mask;
}
