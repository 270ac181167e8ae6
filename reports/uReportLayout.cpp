/*
 * Builds the banded layout of a printed list, either from the list's own columns or from a text
 * file of band, memo and margins lines. A file is parsed line by line into bands and memos and
 * then completed with the current columns; when it is missing or refused, a layout is generated
 * instead. Both ways end in the same step that places one heading and one cell per visible column,
 * which needs the page header and detail bands with their final tops and heights. Memos belong to
 * bands by name, so a band has to be known before a memo can refer to it. The writer turns a
 * layout back into text that the parser accepts.
 */
#include "reports/uReportLayout.h"

#include "config/uFolderFile.h"
#include "config/uLanguage.h"
#include "config/uProgramFolder.h"
#include "config/uRegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {
// The writer puts this line first and the reader refuses a text whose first line, once trimmed,
// differs from it, so changing it makes existing layout files unreadable.
const char* const kMagic = "zuVuri report layout 1";

// GenerateLayout pairs these by index with its five starting tops, so the order matters there;
// BandKindOf only searches them.
const TBandKind kKinds[] = {TBandKind::ReportTitle, TBandKind::PageHeader, TBandKind::Detail, TBandKind::PageFooter,
                            TBandKind::ReportSummary};

TReportMemo NewMemo(const QString& name, const QString& band, double left, double top, double width, double height)
{
    TReportMemo m;
    m.name = name;
    m.band = band;
    m.left = left;
    m.top = top;
    m.width = width;
    m.height = height;
    return m;
}

// A generated memo placed into the layout: a memo of that name takes over its
// place, text, alignment and frame (and its font and colours unless the file set them).
void PutMemo(TReportLayout* layout, const TReportMemo& memo)
{
    TReportMemo* existing = layout->Memo(memo.name);
    if (!existing) {
        layout->memos.append(memo);
        return;
    }
    // A copy is needed because the next statement overwrites the memo that existing points to.
    // Overwriting in place also keeps the memo's position in the drawing order.
    TReportMemo kept = *existing;
    *existing = memo;
    // Size and bold count as one setting: a file memo that gives only size=12 also keeps its own
    // bold=false. The flag is set again because the overwrite cleared it, so completing the layout
    // a second time still respects the file.
    if (kept.fileFont) {
        existing->fontSize = kept.fontSize;
        existing->bold = kept.bold;
        existing->fileFont = true;
    }
    if (kept.fileFill) {
        existing->fill = kept.fill;
        existing->fileFill = true;
    }
    if (kept.fileColor) {
        existing->color = kept.color;
        existing->fileColor = true;
    }
}

// Heading and cell of a column share x, width and alignment, and their tops equal the tops of
// their bands, so they start at the very top of the band when painted. The band pointers stay
// valid throughout because PutMemo changes only the memos.
void PutColumnMemos(TReportLayout* layout, const TReportData& data)
{
    const TReportBand* header = layout->Band(TBandKind::PageHeader);
    const TReportBand* detail = layout->Band(TBandKind::Detail);
    if (!header || !detail)
        return;
    // Each memo is one unit wider than its column and x advances by the same amount, so
    // neighbouring frames share an edge. Columns 50 and 80 wide give memos at 20 (width 51) and 71
    // (width 81), and the next one starts at 152.
    double x = 20;
    for (const TReportColumn& c : data.columns) {
        if (c.width <= 0)
            continue;  // a hidden column of the list is not printed
        // Only the horizontal part of the column's alignment is taken over; texts are centred
        // vertically whatever the column says.
        const Qt::Alignment align = (c.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        TReportMemo heading = NewMemo(QStringLiteral("Row0") + c.caption, header->name, x, header->top, c.width + 1,
                                      header->height);
        heading.text = c.caption;
        heading.alignment = align;
        heading.frame = true;
        PutMemo(layout, heading);
        const QString cellName = QStringLiteral("Row1") + c.caption;
        TReportMemo cell = NewMemo(cellName, detail->name, x, detail->top, c.width + 1, detail->height);
        // The cell's text is a reference to its own name, e.g. [Row1Name] for the caption "Name".
        // TReportPages::Expand compares what follows "Row1" with the captions and puts in the
        // value of the row being painted.
        cell.text = QLatin1Char('[') + cellName + QLatin1Char(']');
        cell.alignment = align;
        cell.frame = true;
        cell.fill = Qt::white;  // the list's colour
        PutMemo(layout, cell);
        x += c.width + 1;
    }
}

// ------------------------------------------------------------------ file format

// The words of a line: blanks separate, "..." keeps blanks, \" and \\ inside quotes.
bool SplitWords(const QString& line, QStringList* words)
{
    words->clear();
    QString word;
    // inWord is kept apart from the word's text so that "" still counts as a word, an empty one.
    // Quotes may open in the middle of a word: text="a b" is the single word text=a b.
    bool inWord = false, quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // A backslash takes the next character as it is, so an escaped quote does not end the
            // quoted part. Outside quotes a backslash is an ordinary character.
            if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                word += line.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                *words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // A quote still open at the end of the line makes the whole line unreadable; a quoted text
    // cannot go on in the next line.
    if (quoted)
        return false;
    if (inWord)
        *words << word;
    return true;
}

// The counterpart of SplitWords: escaping quotes and backslashes lets the reader get the same
// characters back, so a"b is written as "a\"b".
QString Quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

// Up to ten significant digits without trailing zeros, so 20.0 is written as 20. The decimal point
// does not depend on the locale, which is also what ReadNumber expects.
QString Number(double v) { return QString::number(v, 'g', 10); }

// Accepts 0 up to but not including 100000; the comparisons also turn away "nan" and "inf". *v is
// overwritten even when the result is false, so callers give up the line then.
bool ReadNumber(const QString& text, double* v)
{
    bool ok = false;
    *v = text.toDouble(&ok);
    return ok && *v >= 0 && *v < 100000;
}

// QColor also understands names such as "red"; the check for # limits the file to the numeric
// notation.
bool ReadColor(const QString& text, QColor* color)
{
    *color = QColor(text);
    return text.startsWith(QLatin1Char('#')) && color->isValid();
}

// One word of the file and the flag it stands for. The two tables below are separate because
// "center" means a different flag in each direction.
struct TAlignName {
    const char* name;
    Qt::Alignment value;
};
const TAlignName kHorizontal[] = {{"left", Qt::AlignLeft}, {"center", Qt::AlignHCenter}, {"right", Qt::AlignRight}};
const TAlignName kVertical[] = {{"top", Qt::AlignTop}, {"center", Qt::AlignVCenter}, {"bottom", Qt::AlignBottom}};

// *value stays untouched when the word is not in the table.
bool ReadAlign(const QString& text, const TAlignName (&names)[3], Qt::Alignment* value)
{
    for (const TAlignName& n : names)
        if (text == QLatin1String(n.name)) {
            *value = n.value;
            return true;
        }
    return false;
}

// The first flag found decides, and a value with none of the three gets the first name of the
// table. Qt::AlignCenter holds both centre flags, so it yields "center" from either table.
QString AlignText(Qt::Alignment value, const TAlignName (&names)[3])
{
    for (const TAlignName& n : names)
        if (value & n.value)
            return QString::fromLatin1(n.name);
    return QString::fromLatin1(names[0].name);
}

// For the summary band only kFileSummaryName matches, since BandName returns the differing name
// used by generated layouts. The other four bands have the same name in both.
bool BandKindOf(const QString& name, TBandKind* kind)
{
    for (TBandKind k : kKinds)
        if (name == (k == TBandKind::ReportSummary ? QString::fromLatin1(kFileSummaryName) : BandName(k))) {
            *kind = k;
            return true;
        }
    return false;
}

// "key=value" pairs and single flags after the name.
bool ReadAttributes(const QStringList& words, int first, QHash<QString, QString>* values, QString* error)
{
    for (int i = first; i < words.size(); ++i) {
        const QString& w = words.at(i);
        // Only the first = separates, so text="a=b" gives the key text and the value a=b. A word
        // without = is stored with an empty value, which makes "bold" and "bold=" equivalent.
        const int eq = w.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? w : w.left(eq);
        if (key.isEmpty() || values->contains(key)) {
            *error = QStringLiteral("'%1' given twice or empty").arg(w);
            return false;
        }
        values->insert(key, eq < 0 ? QString() : w.mid(eq + 1));
    }
    return true;
}

// The kind is checked for duplicates, so a layout read from a file has at most one band of each
// kind, and Band(kind) has a single answer.
bool ReadBand(const QStringList& words, TReportLayout* layout, QString* error)
{
    TReportBand band;
    band.name = words.value(1);
    if (!BandKindOf(band.name, &band.kind)) {
        *error = QStringLiteral("unknown band '%1'").arg(band.name);
        return false;
    }
    if (layout->Band(band.kind)) {
        *error = QStringLiteral("band '%1' given twice").arg(band.name);
        return false;
    }
    QHash<QString, QString> v;
    if (!ReadAttributes(words, 2, &v, error))
        return false;
    // A missing key yields an empty text, which ReadNumber refuses. Two entries that include a
    // readable top and height therefore leave no room for an unknown key.
    if (v.size() != 2 || !ReadNumber(v.value("top"), &band.top) || !ReadNumber(v.value("height"), &band.height)) {
        *error = QStringLiteral("a band needs top=N and height=N only");
        return false;
    }
    layout->bands.append(band);
    return true;
}

// Required keys are taken out of the hash first, so whatever remains must be an optional key or is
// an error. The memo is appended only after every key was accepted.
bool ReadMemo(const QStringList& words, TReportLayout* layout, QString* error)
{
    TReportMemo m;
    m.name = words.value(1);
    QHash<QString, QString> v;
    if (m.name.isEmpty()) {
        *error = QStringLiteral("a memo without a name");
        return false;
    }
    if (!ReadAttributes(words, 2, &v, error))
        return false;
    // PutMemo finds a column's memo by name and looks at the first match, so names have to be
    // unique in a file.
    if (layout->Memo(m.name)) {
        *error = QStringLiteral("memo '%1' given twice").arg(m.name);
        return false;
    }
    // The band must come from an earlier line of the file. Without a band key the name is empty,
    // matches no band and gives the same error.
    m.band = v.take(QStringLiteral("band"));
    if (!layout->BandNamed(m.band)) {
        *error = QStringLiteral("memo '%1' is on no band of the layout").arg(m.name);
        return false;
    }
    const char* const geometry[] = {"left", "top", "width", "height"};
    double* const places[] = {&m.left, &m.top, &m.width, &m.height};
    // take() returns an empty text for an absent key, so a missing and a malformed number are both
    // reported here.
    for (int i = 0; i < 4; ++i)
        if (!ReadNumber(v.take(QLatin1String(geometry[i])), places[i])) {
            *error = QStringLiteral("memo '%1' needs %2=N").arg(m.name, QLatin1String(geometry[i]));
            return false;
        }
    bool ok = true;
    // The hash delivers its keys in no particular order, so no branch may depend on another having
    // run. The loop stops at the first bad value.
    for (auto it = v.cbegin(); ok && it != v.cend(); ++it) {
        const QString& key = it.key();
        const QString& value = it.value();
        if (key == QLatin1String("text")) {
            m.text = value;
        } else if (key == QLatin1String("size")) {
            ok = ReadNumber(value, &m.fontSize) && m.fontSize >= 1;
            m.fileFont = true;
        } else if (key == QLatin1String("bold")) {
            // A flag carries no value: "bold" is accepted, "bold=1" is refused.
            ok = value.isEmpty();
            m.bold = m.fileFont = true;
        } else if (key == QLatin1String("frame")) {
            ok = value.isEmpty();
            m.frame = true;
        } else if (key == QLatin1String("align")) {
            Qt::Alignment h;
            ok = ReadAlign(value, kHorizontal, &h);
            // Only the horizontal bits are replaced here and only the vertical ones under valign,
            // so the two give the same result in either order.
            m.alignment = h | (m.alignment & Qt::AlignVertical_Mask);
        } else if (key == QLatin1String("valign")) {
            Qt::Alignment a;
            ok = ReadAlign(value, kVertical, &a);
            m.alignment = a | (m.alignment & Qt::AlignHorizontal_Mask);
        } else if (key == QLatin1String("place")) {
            ok = ReadAlign(value, kHorizontal, &m.place);
        } else if (key == QLatin1String("fill")) {
            ok = ReadColor(value, &m.fill);
            m.fileFill = true;
        } else if (key == QLatin1String("color")) {
            ok = ReadColor(value, &m.color);
            m.fileColor = true;
        } else {
            *error = QStringLiteral("memo '%1': unknown '%2'").arg(m.name, key);
            return false;
        }
        if (!ok)
            *error = QStringLiteral("memo '%1': bad %2").arg(m.name, key);
    }
    if (ok)
        layout->memos.append(m);
    return ok;
}

// Margins left out keep the value they have, at first the defaults of TReportLayout. A further
// margins line changes only the sides it names.
bool ReadMargins(const QStringList& words, TReportLayout* layout, QString* error)
{
    QHash<QString, QString> v;
    if (!ReadAttributes(words, 1, &v, error))
        return false;
    double* const places[] = {&layout->marginTop, &layout->marginBottom, &layout->marginLeft, &layout->marginRight};
    const char* const names[] = {"top", "bottom", "left", "right"};
    for (int i = 0; i < 4; ++i)
        if (v.contains(QLatin1String(names[i])) && !ReadNumber(v.take(QLatin1String(names[i])), places[i])) {
            *error = QStringLiteral("bad margin %1").arg(QLatin1String(names[i]));
            return false;
        }
    // The four known sides were taken out above, so anything left is a key the format does not
    // have.
    if (!v.isEmpty()) {
        *error = QStringLiteral("unknown margin '%1'").arg(v.keys().first());
        return false;
    }
    return true;
}

bool ReadLayoutText(const QString& text, TReportLayout* layout, QString* error)
{
    // An empty text still splits into one empty line, which then fails the check of the first
    // line. Lines ending in a carriage return work because each line is trimmed before use.
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first().trimmed() != QLatin1String(kMagic)) {
        *error = QStringLiteral("line 1: not a zuVuri report layout (\"%1\")").arg(QLatin1String(kMagic));
        return false;
    }
    *layout = TReportLayout();
    layout->generated = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // A # starts a comment only at the beginning of a line, so colours such as fill=#ffffff
        // are not cut off.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList words;
        QString why;
        // Every kind of line needs at least one word after its first, so "margins" alone is
        // unreadable.
        bool ok = SplitWords(line, &words) && words.size() >= 2;
        if (!ok)
            why = QStringLiteral("unreadable line");
        else if (words.first() == QLatin1String("band"))
            ok = ReadBand(words, layout, &why);
        else if (words.first() == QLatin1String("memo"))
            ok = ReadMemo(words, layout, &why);
        else if (words.first() == QLatin1String("margins"))
            ok = ReadMargins(words, layout, &why);
        else {
            ok = false;
            why = QStringLiteral("unknown word '%1'").arg(words.first());
        }
        if (!ok) {
            *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return false;
        }
    }
    // PutColumnMemos adds nothing when one of these two bands is absent, and the list would print
    // without its columns, so such a file is refused here.
    if (!layout->Band(TBandKind::PageHeader) || !layout->Band(TBandKind::Detail)) {
        *error = QStringLiteral("the layout has no BandPageHeader or no BandDetail");
        return false;
    }
    return true;
}
}  // namespace

const TReportBand* TReportLayout::Band(TBandKind kind) const
{
    for (const TReportBand& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

TReportBand* TReportLayout::Band(TBandKind kind)
{
    return const_cast<TReportBand*>(static_cast<const TReportLayout*>(this)->Band(kind));
}

const TReportBand* TReportLayout::BandNamed(const QString& name) const
{
    for (const TReportBand& b : bands)
        if (b.name == name)
            return &b;
    return nullptr;
}

// The pointer leads into memos and may dangle once a memo is appended or removed; use it before
// changing the list.
TReportMemo* TReportLayout::Memo(const QString& name)
{
    for (TReportMemo& m : memos)
        if (m.name == name)
            return &m;
    return nullptr;
}

QString BandName(TBandKind kind)
{
    switch (kind) {
    case TBandKind::ReportTitle: return QStringLiteral("BandReportTitle");
    case TBandKind::PageHeader: return QStringLiteral("BandPageHeader");
    case TBandKind::Detail: return QStringLiteral("BandDetail");
    case TBandKind::PageFooter: return QStringLiteral("BandPageFooter");
    case TBandKind::ReportSummary: return QString::fromLatin1(kGeneratedSummaryName);
    }
    return QString();
}

// All five bands are appended before any pointer to one is taken, because appending could move
// them. The summary band keeps height 0 and is therefore not printed.
TReportLayout GenerateLayout(const TReportData& data, const QString& printedAt)
{
    TReportLayout layout;
    // Starting positions only: header, detail and footer are moved below. The title's 60 remains
    // when the title is blank.
    const double tops[] = {60, 100, 150, 200, 250};
    for (int i = 0; i < 5; ++i)
        layout.bands.append({BandName(kKinds[i]), kKinds[i], tops[i], 0});
    TReportBand* title = layout.Band(TBandKind::ReportTitle);
    if (!data.title.trimmed().isEmpty()) {
        TReportMemo t = NewMemo(QStringLiteral("TiTtle1"), title->name, 20, title->top, 200, 40);
        t.text = data.title;
        t.fontSize = 22;
        t.bold = true;
        t.alignment = Qt::AlignCenter;
        // place decides where the memo stands across the page, so the left of 20 has no effect for
        // centred and right-hand memos.
        t.place = Qt::AlignHCenter;
        layout.memos.append(t);
        TReportMemo d = NewMemo(QStringLiteral("printdate1"), title->name, 20, title->top + 30, 250, 20);
        QString printed = LangText(QStringLiteral("SYS_MSG_0043"));
        if (!printed.endsWith(QLatin1Char(' ')))
            printed += QLatin1Char(' ');
        d.text = printed + printedAt;
        d.bold = true;
        d.alignment = Qt::AlignCenter;
        d.place = Qt::AlignRight;
        layout.memos.append(d);
        // The band moves up only after its memos took their tops from the old value of 60. The
        // title at 60 thus lies 10 into the band, and the date at 90 lies 40 into it and ends
        // exactly at the band's height of 60.
        title->top = 50;
        title->height = 60;
    }
    const double h = data.lineHeight;
    TReportBand* header = layout.Band(TBandKind::PageHeader);
    // Each band starts 50 below the end of the one before. With a title and a line height of 17
    // the header is at 50 + 60 + 50 = 160, the detail at 227 and the footer at 294; without a
    // title they are at 110, 177 and 244.
    header->top = title->top + title->height + 50;
    header->height = h;
    TReportBand* detail = layout.Band(TBandKind::Detail);
    detail->top = header->top + header->height + 50;
    detail->height = h;
    TReportBand* footer = layout.Band(TBandKind::PageFooter);
    footer->top = detail->top + detail->height + 50;
    footer->height = 20;
    // This copies the tops and heights of header and detail into the memos, so it has to follow
    // the placing of the bands.
    PutColumnMemos(&layout, data);
    TReportMemo page = NewMemo(QStringLiteral("Page1"), footer->name, 20, footer->top, 100, 20);
    page.text = LangText(QStringLiteral("SYS_MSG_0042"));
    page.bold = true;
    page.alignment = Qt::AlignCenter;
    page.place = Qt::AlignHCenter;
    layout.memos.append(page);
    return layout;
}

// The header takes the list's line height before the headings copy it, while the detail band keeps
// the height from the file. With a file header of 30, a detail of 24 and a line height of 17,
// headings become 17 high and cells 24.
void CompleteLayout(TReportLayout* layout, const TReportData& data)
{
    if (TReportBand* header = layout->Band(TBandKind::PageHeader))
        header->height = data.lineHeight;
    PutColumnMemos(layout, data);
}

bool ReadLayoutFile(const QString& path, TReportLayout* layout, QString* error)
{
    // A layout is a small text in a regular file; anything far larger is not one.
    QByteArray bytes;
    if (ReadRegularFile(path, 4 * 1024 * 1024, &bytes, error) != TFileRead::Read) {
        // Fills in a reason when the read left none, so a refused file comes with a text. error
        // must not be null here.
        if (error->isEmpty())
            *error = QStringLiteral("no such file");
        return false;
    }
    // Parsing goes into a local layout because ReadLayoutText fills its target step by step; the
    // caller's layout changes only when the whole file was accepted.
    TReportLayout read;
    if (!ReadLayoutText(QString::fromUtf8(bytes), &read, error))
        return false;
    *layout = read;
    return true;
}

// Size and colour are written for every memo, even at their defaults. Read back, they count as set
// by the file, so column memos keep them when the layout is completed.
QString LayoutFileText(const TReportLayout& layout)
{
    QString out = QLatin1String(kMagic) + QLatin1Char('\n');
    out += QStringLiteral("margins top=%1 bottom=%2 left=%3 right=%4\n")
               .arg(Number(layout.marginTop), Number(layout.marginBottom), Number(layout.marginLeft),
                    Number(layout.marginRight));
    // Bands come before memos because ReadMemo accepts only a band it has already met. The summary
    // band is renamed here and in the memo lines alike, so that the two still match when read.
    for (const TReportBand& b : layout.bands) {
        const QString name = b.kind == TBandKind::ReportSummary ? QString::fromLatin1(kFileSummaryName) : b.name;
        out += QStringLiteral("band %1 top=%2 height=%3\n").arg(name, Number(b.top), Number(b.height));
    }
    for (const TReportMemo& m : layout.memos) {
        const TReportBand* band = layout.BandNamed(m.band);
        const QString bandName = band && band->kind == TBandKind::ReportSummary ? QString::fromLatin1(kFileSummaryName)
                                                                                : m.band;
        // The name is quoted because it may contain a caption with blanks, which would otherwise
        // fall apart into several words.
        out += QStringLiteral("memo %1 band=%2 left=%3 top=%4 width=%5 height=%6 size=%7")
                   .arg(Quoted(m.name), bandName, Number(m.left), Number(m.top), Number(m.width), Number(m.height),
                        Number(m.fontSize));
        if (m.bold)
            out += QStringLiteral(" bold");
        out += QStringLiteral(" align=%1 valign=%2 place=%3")
                   .arg(AlignText(m.alignment, kHorizontal), AlignText(m.alignment, kVertical),
                        AlignText(m.place, kHorizontal));
        if (m.frame)
            out += QStringLiteral(" frame");
        if (m.fill.isValid())
            out += QStringLiteral(" fill=") + m.fill.name();
        out += QStringLiteral(" color=") + m.color.name() + QStringLiteral(" text=") + Quoted(m.text) + QLatin1Char('\n');
    }
    return out;
}

// *folder is set even when the folder could not be made, so a caller can still name the path in a
// message.
bool EnsureReportFolder(QString* folder)
{
    *folder = HomePath(QStringLiteral("Report"));
    return MakeFolder(*folder, nullptr);
}

// For the report name "Alarm" the file is Report/AlarmPictrue.Rep. The ending is part of the names
// on disk, so a changed spelling would no longer find existing files.
QString LayoutFilePath(const QString& reportName)
{
    return HomePath(QStringLiteral("Report/") + reportName + QStringLiteral("Pictrue.Rep"));
}

TReportLayout LayoutForReport(const QString& reportName, const TReportData& data, const QString& printedAt,
                              QString* fileError)
{
    const QString path = LayoutFilePath(reportName);
    // No file at this path is the ordinary case: the layout is generated and fileError stays
    // untouched. Only a file that exists but is refused sets it, and the report still gets the
    // generated layout.
    if (QFileInfo(path).isFile()) {
        TReportLayout layout;
        QString error;
        if (ReadLayoutFile(path, &layout, &error)) {
            CompleteLayout(&layout, data);
            return layout;
        }
        if (fileError)
            *fileError = path + QStringLiteral(": ") + error;
    }
    return GenerateLayout(data, printedAt);
}
