/*
 * Turns the raw bytes of a card dump into lines of readable text. ExplainCardDump builds an image
 * from the dump, ends early on a blank or cancelled card or a bad checksum, and otherwise prints
 * the common header fields, those of the card type, the lift area and the record area. The helpers
 * append to one shared TLines, so the order of calls is the order of the output. The card type
 * decides how the same header bytes are read.
 */
#include "card/tool/uCardExplain.h"

#include "card/layout/uCardDecode.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/tool/uToolOptions.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"

#include <QStringList>
#include <vector>

namespace {
// Add looks its label up in the language texts, while AddText takes a finished line. Text ends the
// last line with a newline too.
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

// The names of the card types whose bits a clear card's mask sets, separated by spaces.
QString ClearMaskText(int mask)
{
    // Each pair is a mask bit and the card type it stands for: mask 5 names types 25 and 28. Bits
    // 8, 16 and 32 have no pair and are passed over.
    const int bits[][2] = {{1, 25}, {2, 27}, {4, 28}, {64, 34}, {128, 32}};
    QStringList names;
    for (const auto& bit : bits)
        if (mask & bit[0])
            names << LangText(CardTypeKey(bit[1]));
    return names.join(' ');
}

// The security card's options byte: open (4) with unlock (1) and passage (2), or patrol only.
QString SecurityOptionsText(int options)
{
    // Without bit 4 the lower bits are not looked at, so options 3 reads the same as options 0.
    if (!(options & 4))
        return LangText(QStringLiteral("CARD_MSG_1069"));
    QString text = LangText(QStringLiteral("CARD_MSG_1062"));
    if (options & 1)
        text += ' ';
    if (options & 2)
        text += LangText(QStringLiteral("CARD_MSG_1065"));
    return text.trimmed();
}

void ExplainTypeFields(const TCardHeader& h, const uint8_t* header, TLines& out)
{
    const uint8_t* x = h.Extra;  // header bytes 11..14
    switch (h.CardType) {
    case 21:
        out.Add("CARD_MSG_0006", Number(x[0]));
        out.AddText(ToolText("LockParameters", "Motor / Pressure / Light: %1 / %2 / %3",
                             {Number(x[1]), Number(x[2]), Number(x[3])}));
        break;
    case 22:
        // The system password opens every lock of the hotel: it is never printed.
        out.Add("CARD_MSG_0007", QString(HexBytesText(x, 4).remove(' ').size(), QLatin1Char('*')));
        break;
    case 23:
        out.Add("CARD_MSG_0008", Number(LockNoOfHeader(header)));
        out.Add("CARD_MSG_0009", Number(header[8]));
        // Type 23 reads two 16-bit values from bytes 10 and 12, so this starts one byte before
        // Extra; the yes/no flag is byte 14, the last of Extra.
        out.Add("CARD_MSG_0011", QStringLiteral("%1 - %2").arg(ReadBE16(header + 10)).arg(ReadBE16(header + 12)));
        out.Add("CARD_MSG_0012", YesNo(header[14]));
        break;
    case 25:
        out.Add("CARD_MSG_0012", YesNo(x[0]));
        break;
    case 27:
        out.Add("CARD_MSG_0008", Number(LockNoOfHeader(header)));
        out.Add("CARD_MSG_0015", QStringLiteral("%1 - %2").arg(x[2]).arg(x[3]));
        break;
    case 28:
        out.Add("CARD_MSG_0016", Number(x[0]));
        out.Add("CARD_MSG_0017", Number(x[1]));
        break;
    case 29:
        out.Add("CARD_MSG_0010", Number(x[0]));
        break;
    case 30:
        out.Add("CARD_MSG_0019", ClearMaskText(x[0]));
        out.Add("CARD_MSG_0020", ClearMaskText(x[1]));
        if (x[2] == 1 || x[2] == 2)
            out.AddText(LangText(x[2] == 1 ? "CARD_MSG_0021" : "CARD_MSG_0022"));
        break;
    case 31:
        // A byte outside A to C, such as 0, is shown as a question mark, so no unprintable
        // character gets into the text.
        out.AddText(ToolText("QueryPart", "Part: %1", {QString(QChar(x[0] >= 'A' && x[0] <= 'C' ? x[0] : '?'))}));
        break;
    case 32:
        out.Add("CARD_MSG_1060", SecurityOptionsText(x[0]));
        out.Add("CARD_MSG_1073", Substituted(QStringLiteral("%1 = %2 %3 = %4 %5 = %6"),
                                             {LangText("CARD_MSG_1070"), Number(x[1]), LangText("CARD_MSG_1071"),
                                              Number(x[2]), LangText("CARD_MSG_1072"), Number(x[3])}));
        break;
    case 50:
        // Bit 2 picks the first word and bit 1 the second, independently: value 2 gives
        // CARD_MSG_2012 with CARD_MSG_2013.
        out.Add("CARD_MSG_2010", LangText(x[1] & 2 ? "CARD_MSG_2012" : "CARD_MSG_2011") + ' ' +
                                     LangText(x[1] & 1 ? "CARD_MSG_2014" : "CARD_MSG_2013"));
        break;
    case 35:
        out.Add("CARD_MSG_1081", Number(x[0]));
        break;
    default:
        break;
    }
}

void ExplainLiftArea(const uint8_t* image, int cardType, int liftSector, TLines& out)
{
    if (cardType == 21) {
        const TSettingLift lift = DecodeSettingLift(image, liftSector);
        out.Add("CARD_MSG_2006", Number(lift.LiftNo));
        out.Add("CARD_MSG_2002", Number(lift.BeginAddr));
        out.Add("CARD_MSG_2003", Number(lift.EndAddr));
        out.Add("CARD_MSG_2000", Number(lift.TimeSection));
        out.Add("CARD_MSG_2007", Number(lift.Marker));
    }
    // Only the count is read from the lift sector here; the rows are listed by ExplainRecordArea.
    if (cardType == 35)
        out.AddText(ToolText("BlacklistRows", "Blacklist rows: %1", {Number(BlacklistRowCount(image, liftSector))}));
    const QStringList masks = LiftMasksOf(image, liftSector, 8);
    // Masks without a 1 get no line, but the number is still the position: if only the third mask
    // has a 1, its line says 3.
    for (int i = 0; i < masks.size(); ++i)
        if (masks.at(i).contains('1'))
            out.AddText(Substituted(QStringLiteral("%1 %2 %3: %4"),
                                    {LangText("CARD_MSG_2006"), Number(i + 1), LangText("CARD_MSG_0018"), masks.at(i)}));
}

void ExplainRecordArea(const uint8_t* image, int cardType, TLines& out)
{
    if (cardType == 21) {
        for (const TRoomSectionBlock& s : DecodeRoomSections(image)) {
            QStringList ranges;
            // An unused range is 0-0 and is skipped; 0-5 stays because one end is set. A section
            // with no range left gets no line.
            for (const TLockRange& r : s.Ranges)
                if (r.First || r.Last)
                    ranges << QStringLiteral("%1-%2").arg(r.First).arg(r.Last);
            if (!ranges.isEmpty())
                out.Add("CARD_MSG_0016", Number(s.Section) + QStringLiteral(": ") + ranges.join(QStringLiteral(", ")));
        }
        for (const TTimeSectionBlock& s : DecodeTimeSections(image)) {
            QStringList periods;
            // A period counts as unused only when all four numbers are 0, so 00:00 to 06:00 is
            // kept by its end hour.
            for (const TTimePeriod& p : s.Periods)
                if (p.StartHour || p.StartMinute || p.EndHour || p.EndMinute)
                    periods << p.Text();
            if (!periods.isEmpty())
                out.Add("CARD_MSG_0017", Number(s.Section) + QStringLiteral(": ") + periods.join(QStringLiteral(", ")));
        }
    }
    if (cardType == 35) {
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
    // LockSector is used as the number of the middle header block: with 5, blocks 4 to 6 are
    // tested. The count must reach three full blocks, so a dump that ends earlier is not taken as
    // blank.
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
    // With a wrong checksum the remaining fields cannot be relied on, so the text ends at the type
    // line with its raw type byte.
    if (h.Validity == THeaderValidity::BadChecksum)
        return out.Text();
    out.Add("CARD_MSG_0001", Number(h.SysCode));
    out.Add("CARD_MSG_0003", Number(h.CardNo));
    out.Add("CARD_MSG_0004", Number(h.SubNo));
    if (h.CardType != 23)
        out.Add("CARD_MSG_0005", CardTimeText(h.Time));
    ExplainTypeFields(h, header, out);
    out.Add("CARD_MSG_1080", Number(header[16]));
    if (h.CardType == 27) {
        out.Add("CARD_MSG_0023", Number(header[32]));
        out.Add("CARD_MSG_0024", CardTimeText(header + 33, 6));
    }
    ExplainLiftArea(image.data(), h.CardType, liftSector, out);
    // A 1K dump of type 21 or 35 gets no record area, so a blacklist card then shows its row count
    // without the rows.
    if (dump.size() == 4096 || h.CardType == 32)
        ExplainRecordArea(image.data(), h.CardType, out);
    return out.Text();
}
