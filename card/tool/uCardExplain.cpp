/*
 * Turns a raw card dump into labelled lines of text in the active language. ReadImageOfDump first
 * fills an image buffer with the card header at its start, and the decoders then work on that
 * image, not on the dump. The checks for a blank card, a cancelled card and a bad checksum each
 * end the explanation early, so the field tables are read only for a header that has passed them.
 * The helpers append to one shared TLines, so the order of the calls is the order of the output.
 */
#include "card/tool/uCardExplain.h"

#include "card/layout/uCardDecode.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/tool/uToolOptions.h"
#include "card/types/uCardTypes.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"

#include <QStringList>
#include <vector>

namespace {
// Add translates its label key, while AddText takes a finished line; a language key given to
// AddText would be printed as it stands.
class TLines {
public:
    void Add(const QString& labelKey, const QString& value) { m_lines << LangText(labelKey) + QStringLiteral(": ") + value; }
    void AddText(const QString& text) { m_lines << text; }
    QString Text() const { return m_lines.join('\n') + '\n'; }

private:
    QStringList m_lines;
};

QString YesNo(int value) { return LangText(value ? QStringLiteral("CARD_MSG_0013") : QStringLiteral("CARD_MSG_0014")); }
QString Number(int value) { return QString::number(value); }

// The security card's options byte: open (4) with unlock (1) and passage (2), or patrol only.
QString SecurityOptionsText(int options)
{
    // Bit 4 decides first: a value of 3 has bits 1 and 2 set but still gives this text.
    if (!(options & 4))
        return LangText(QStringLiteral("CARD_MSG_1069"));
    QString text = LangText(QStringLiteral("CARD_MSG_1062"));
    if (options & 1)
        text += ' ';
    if (options & 2)
        text += LangText(QStringLiteral("CARD_MSG_1065"));
    return text.trimmed();
}

using R = TRowFormat;

// One row of the type's explanation, read through its field table.
void ExplainRow(const TExplainRow& row, const TCardTypeInfo& type, const uint8_t* header, TLines& out)
{
    // A row naming a field that this type's table does not have prints nothing.
    const TFieldSpec* spec = type.Field(row.Field);
    if (!spec)
        return;
    const int v = ReadFieldAt(header, *spec);
    // Reads the k-th field behind the row's own. The result of FieldAfter is dereferenced without
    // a check, so a type with a Range row must have one more field there, and one with a
    // BlockBounds or LockParameters row two more.
    auto after = [&](int k) { return ReadFieldAt(header, *type.FieldAfter(row.Field, k)); };
    switch (row.Format) {
    case R::Number: out.Add(row.Label, Number(v)); break;
    case R::YesNo: out.Add(row.Label, YesNo(v)); break;
    case R::Range: out.Add(row.Label, QStringLiteral("%1 - %2").arg(v).arg(after(1))); break;
    // The system password opens every lock of the hotel: it is never printed.
    case R::Masked: out.Add(row.Label, QString(2 * spec->Width, QLatin1Char('*'))); break;
    case R::ClearMask: out.Add(row.Label, ClearMaskText(v)); break;
    // Only the values 1 and 2 have a text; with any other value the line is left out.
    case R::TerminatedNote:
        if (v == 1 || v == 2)
            out.AddText(LangText(v == 1 ? "CARD_MSG_0021" : "CARD_MSG_0022"));
        break;
    // The value is a character code: 66 is shown as B, and a code outside A to C as a question
    // mark.
    case R::QueryPart:
        out.AddText(ToolText("QueryPart", "Part: %1", {QString(QChar(v >= 'A' && v <= 'C' ? v : '?'))}));
        break;
    case R::SecurityOptions: out.Add(row.Label, SecurityOptionsText(v)); break;
    // Labels and values alternate as %1 to %6. They go in through Substituted in one pass, because
    // a translated label could itself hold a placeholder.
    case R::BlockBounds:
        out.Add(row.Label, Substituted(QStringLiteral("%1 = %2 %3 = %4 %5 = %6"),
                                       {LangText("CARD_MSG_1070"), Number(v), LangText("CARD_MSG_1071"),
                                        Number(after(1)), LangText("CARD_MSG_1072"), Number(after(2))}));
        break;
    // The two low bits are independent and each picks one of two texts: a value of 2 gives
    // CARD_MSG_2012 followed by CARD_MSG_2013.
    case R::LiftControl:
        out.Add(row.Label, LangText(v & 2 ? "CARD_MSG_2012" : "CARD_MSG_2011") + ' ' +
                               LangText(v & 1 ? "CARD_MSG_2014" : "CARD_MSG_2013"));
        break;
    case R::LockParameters:
        out.AddText(ToolText("LockParameters", "Motor / Pressure / Light: %1 / %2 / %3",
                             {Number(v), Number(after(1)), Number(after(2))}));
        break;
    // Decoded from the raw bytes of the field, so v plays no part here.
    case R::Time: out.Add(row.Label, CardTimeText(header + spec->Offset, spec->Width)); break;
    case R::LockSector: out.Add(row.Label, LockSectorText(v)); break;
    }
}

// The rows of the dump explanation whose fields lie in the header block (first) or
// in the blocks after it (after the drink count).
void ExplainTypeFields(const TCardTypeInfo& type, const uint8_t* header, bool headerBlock, TLines& out)
{
    // The offset of the row's own field decides the pass, so the calls with headerBlock true and
    // false together print a row at most once. An offset equal to kBlockSize already belongs to
    // the second pass.
    for (const TExplainRow& row : type.Rows) {
        const TFieldSpec* spec = type.Field(row.Field);
        if ((row.Shown & InExplain) && spec && (spec->Offset < kBlockSize) == headerBlock)
            ExplainRow(row, type, header, out);
    }
}

void ExplainLiftArea(const uint8_t* image, const TCardTypeInfo* type, int liftSector, TLines& out)
{
    // The type is null for a header of unknown type; the two type-specific parts are then skipped,
    // but the lift masks below are still listed.
    if (type && type->Lift == TLiftArea::SettingLift) {
        const TSettingLift lift = DecodeSettingLift(image, liftSector);
        out.Add("CARD_MSG_2006", Number(lift.LiftNo));
        out.Add("CARD_MSG_2002", Number(lift.BeginAddr));
        out.Add("CARD_MSG_2003", Number(lift.EndAddr));
        out.Add("CARD_MSG_2000", Number(lift.TimeSection));
        out.Add("CARD_MSG_2007", Number(lift.Marker));
    }
    if (type && type->Records == TRecordArea::Blacklist)
        out.AddText(ToolText("BlacklistRows", "Blacklist rows: %1", {Number(BlacklistRowCount(image, liftSector))}));
    const QStringList masks = LiftMasksOf(image, liftSector, 8);
    // A mask without a 1 has no floor and gets no line. Lifts are numbered from 1, so index 0 is
    // shown as lift 1.
    for (int i = 0; i < masks.size(); ++i)
        if (masks.at(i).contains('1'))
            out.AddText(Substituted(QStringLiteral("%1 %2 %3: %4"),
                                    {LangText("CARD_MSG_2006"), Number(i + 1), LangText("CARD_MSG_0018"), masks.at(i)}));
}

void ExplainRecordArea(const uint8_t* image, TRecordArea area, TLines& out)
{
    if (area == TRecordArea::Sections) {
        for (const TRoomSectionBlock& s : DecodeRoomSections(image)) {
            QStringList ranges;
            // A range of 0-0 counts as unused. Ranges 1-5, 0-0 and 8-9 in section 2 give "2: 1-5,
            // 8-9", and a section with no range left gets no line.
            for (const TLockRange& r : s.Ranges)
                if (r.First || r.Last)
                    ranges << QStringLiteral("%1-%2").arg(r.First).arg(r.Last);
            if (!ranges.isEmpty())
                out.Add("CARD_MSG_0016", Number(s.Section) + QStringLiteral(": ") + ranges.join(QStringLiteral(", ")));
        }
        for (const TTimeSectionBlock& s : DecodeTimeSections(image)) {
            QStringList periods;
            // A period is unused only when all four parts are zero, so one that starts at 00:00 is
            // kept as long as its end is not 00:00.
            for (const TTimePeriod& p : s.Periods)
                if (p.StartHour || p.StartMinute || p.EndHour || p.EndMinute)
                    periods << p.Text();
            if (!periods.isEmpty())
                out.Add("CARD_MSG_0017", Number(s.Section) + QStringLiteral(": ") + periods.join(QStringLiteral(", ")));
        }
    }
    if (area == TRecordArea::Blacklist) {
        // An entry is skipped only when type, number and sub-number are all zero.
        for (const TBlacklistEntry& e : DecodeBlacklist(image))
            if (e.CardType || e.CardNo || e.SubNo)
                out.AddText(Substituted(QStringLiteral("  %1 %2-%3"),
                                        {LangText(CardTypeKey(e.CardType)), Number(e.CardNo), Number(e.SubNo)}));
    }
}
}  // namespace

QString ExplainCardDump(const QByteArray& dump, bool* ok)
{
    const int liftSector = Settings().LiftSector;
    std::vector<uint8_t> image(kReadImageSize, 0);
    // The dump must fit the configured sectors; if not, the caller gets an empty text and ok =
    // false, and nothing has been decoded.
    if (!ReadImageOfDump(dump, Settings().LockSector, liftSector, image.data())) {
        if (ok) *ok = false;
        return QString();
    }
    if (ok) *ok = true;
    TLines out;
    out.AddText(ToolText("CardSerial", "%1 card, serial %2",
                         {dump.size() == 4096 ? QStringLiteral("4K") : QStringLiteral("1K"),
                          QString::fromLatin1(dump.left(4).toHex().toUpper())}));
    const uint8_t* header = image.data();
    const int lockSector = Settings().LockSector;
    // LockSector counts as a block number here: with 5, the blocks 4, 5 and 6 are tested. All
    // their bytes must be zero, and a dump that ends too early cannot reach the count. The test
    // comes before any decoding, so a blank card is not reported as a header with zero fields.
    if (dump.mid((lockSector - 1) * kBlockSize, 3 * kBlockSize).count('\0') == 3 * kBlockSize) {
        out.AddText(ToolText("BlankCard", "Blank card: nothing written in the header blocks %1..%2",
                             {Number(lockSector - 1), Number(lockSector + 1)}));
        return out.Text();
    }
    if (IsCancelledHeader(header)) {
        out.AddText(ToolText("CancelledCard", "Cancelled card (header all FF)"));
        return out.Text();
    }
    const TCardHeader h = DecodeCardHeader(header);
    out.Add("CARD_MSG_0002", LangText(HeaderTypeKey(header)) +
                                 (h.Validity == THeaderValidity::Valid ? QString() : QStringLiteral(" (type byte %1)").arg(h.CardType)));
    // With a bad checksum only the type line is given. An unknown type goes on, with the common
    // fields alone.
    if (h.Validity == THeaderValidity::BadChecksum)
        return out.Text();
    out.Add("CARD_MSG_0001", Number(h.SysCode));
    out.Add("CARD_MSG_0003", Number(h.CardNo));
    out.Add("CARD_MSG_0004", Number(h.SubNo));
    const TCardTypeInfo* type = CardTypeOfHeader(header);
    // The type's own table has precedence, because it may place or size the card time differently;
    // the common table serves only an unknown type. A type without this field gets no line.
    const TFieldSpec* time = type ? type->Field(THeaderField::CardTime) : &CommonField(THeaderField::CardTime);
    if (time)
        out.Add("CARD_MSG_0005", CardTimeText(header + time->Offset, time->Width));
    if (type)
        ExplainTypeFields(*type, header, true, out);
    // Read through the common table for every type, and printed between the two passes over the
    // type's rows.
    out.Add("CARD_MSG_1080", Number(ReadFieldAt(header, CommonField(THeaderField::DrinkCount))));
    if (type)
        ExplainTypeFields(*type, header, false, out);
    ExplainLiftArea(image.data(), type, liftSector, out);
    // The record areas are read only from a 4K dump whose type is known, since the type says which
    // records to expect.
    if (dump.size() == 4096 && type)
        ExplainRecordArea(image.data(), type->Records, out);
    return out.Text();
}
