/*
 * Builds the fixed table of data pages once and serves look-ups by page, by command name and for
 * the texts shown to the user. The table's order is part of its meaning: DataPageInfo uses the
 * page's number as an index, and the query builder pairs its select expressions with the columns
 * by position. Captions and titles start from the design text in the table and are replaced from
 * the language file when one is active. The returned references point into the shared table, which
 * nothing here changes after it is built.
 */
#include "reports/uDataPages.h"

#include "config/uIniFile.h"
#include "config/uLanguage.h"

namespace {
using K = TColumnKind;

// The pages must be appended in the order of TDataPage's values, 0 to 6, without a gap. A column
// added, removed or moved here needs the same change in the page's select list in uDataQuery.cpp.
// It also shifts the language keys of the columns behind it, since those carry the column's index.
QVector<TDataPageInfo> BuildPages()
{
    QVector<TDataPageInfo> pages;
    // The two flags after the report name are landscape and capped. Rooms have capped false, so
    // their statement gets no "limit" and returns every matching row.
    pages.append({TDataPage::Room, "tsRoom", "lvRoom", "Room Info", "rooms", "frRoom", true, false,
                  {{"block_name", 120, "block_name", K::Text},
                   {"floor_no", 80, "floor_no", K::Number},
                   {"Room Code", 120, "room_code", K::Text},
                   {"room_name", 100, "room_name", K::Text},
                   {"lock_no", 80, "lock_no", K::Number},
                   {"room_type", 120, "room_type", K::Text},
                   {"lock_range", 180, "lock_range", K::Text},
                   {"Apartment_No", 80, "apartment_no", K::Text},
                   {"Passage", 80, "room_passage", K::Text}}});
    // card_type1 and card_status1 are texts the query makes from codes, so their kind is Text and
    // a filter compares the shown words, not the code numbers.
    pages.append({TDataPage::Card,
                  "tsCard",
                  "lvCard",
                  "Card Info",
                  "cards",
                  "frCard",
                  false,
                  true,
                  {{"card_type1", 80, "card_type1", K::Text},
                   {"card_no", 80, "card_no", K::Number},
                   {"subcard_no", 80, "subcard_no", K::Number},
                   {"emp_name", 100, "emp_name", K::Text},
                   {"expire_time", 130, "expire_time", K::Time},
                   {"oper_name", 80, "oper_name", K::Text},
                   {"oper_time", 130, "oper_time", K::Time},
                   {"room_name", 80, "room_name", K::Text},
                   {"card_status1", 90, "card_status1", K::Text}}});
    // City and Memo have width 0 and are hidden, but they are still selected and keep their
    // positions 9 and 11, so the columns after them stay in step with the query.
    pages.append({TDataPage::Guest, "tsGuest", "lvGuest", "Guest", "guests", "frGuest", true, true,
                  {{"guest_name", 70, "emp_name", K::Text},
                   {"card_no", 60, "card_no", K::Number},
                   {"subCard_no", 70, "subcard_no", K::Number},
                   {"room_name", 70, "room_name", K::Text},
                   {"check-in", 130, "guest_checkintime", K::Time},
                   {"check-out", 130, "expire_time", K::Time},
                   {"sex", 40, "guest_sex1", K::Text},
                   {"Passport No.", 100, "guest_passport", K::Text},
                   {"Nationality", 70, "guest_nationality", K::Text},
                   {"City", 0, "guest_city", K::Text},
                   {"Address", 70, "guest_address", K::Text},
                   {"Memo", 0, "guest_memo", K::Text},
                   {"oper_name", 70, "oper_name", K::Text},
                   {"oper_time", 130, "oper_time", K::Time}}});
    pages.append({TDataPage::Entry, "tsEntry", "lvEntry", "Access Record", "openings", "frEntry", true, true,
                  {{"open_index", 70, "open_index", K::Number},
                   {"room_name", 100, "room_name", K::Text},
                   {"lock_no", 70, "lock_no", K::Number},
                   {"open_time", 150, "open_time", K::Time},
                   {"card_type1", 100, "card_type1", K::Text},
                   {"card_no", 70, "card_no", K::Number},
                   {"subcard_no", 80, "subcard_no", K::Number},
                   {"card_holder", 70, "card_holder", K::Text},
                   {"open_flag1", 70, "open_flag1", K::Text},
                   {"Oper_name", 80, "oper_name", K::Text},
                   {"Oper_Time", 150, "oper_time", K::Time}}});
    // The twelve columns must match the first twelve of the guest page in order, because both
    // queries take them from GuestColumns().
    pages.append({TDataPage::Relet, "tsRelet", "lvRelet", "Relet Record", "relets", "frRelet", true, true,
                  {{"guest_name", 70, "emp_name", K::Text},
                   {"card_no", 60, "card_no", K::Number},
                   {"subCard_no", 80, "subcard_no", K::Number},
                   {"room_name", 70, "room_name", K::Text},
                   {"check-in", 130, "guest_checkintime", K::Time},
                   {"check-out", 130, "expire_time", K::Time},
                   {"sex", 40, "guest_sex1", K::Text},
                   {"Passport No.", 120, "guest_passport", K::Text},
                   {"Nationality", 80, "guest_nationality", K::Text},
                   {"City", 60, "guest_city", K::Text},
                   {"Address", 90, "guest_address", K::Text},
                   {"Memo", 90, "guest_memo", K::Text}}});
    pages.append({TDataPage::Log, "tsLog", "lvLog", "Operate Log", "log", "frLog", false, true,
                  {{"log_time", 130, "log_time", K::Time},
                   {"log_description", 200, "log_description", K::Text},
                   {"log_operator", 100, "log_operator", K::Text},
                   {"log_computer", 100, "log_computer", K::Text}}});
    // The captions room_name and oper_name stand over the fields room_code and oper_code here; go
    // by the field when matching a column to its select expression.
    pages.append({TDataPage::Patrol, "tsPatrol", "lvPatrol", "Patrol Record", "patrols", "frPatrol", true, true,
                  {{"patrol_index", 80, "patrol_index", K::Number},
                   {"card_holder", 100, "card_holder", K::Text},
                   {"room_name", 100, "room_code", K::Text},
                   {"patrol_time", 150, "patrol_time", K::Time},
                   {"card_no", 80, "card_no", K::Number},
                   {"subcard_no", 80, "subcard_no", K::Number},
                   {"oper_name", 100, "oper_code", K::Text},
                   {"oper_time", 150, "oper_time", K::Time}}});
    return pages;
}
}  // namespace

const QVector<TDataPageInfo>& DataPages()
{
    // Built on the first call and kept until the program ends, so references to a page or its
    // columns stay valid for callers that hold them.
    static const QVector<TDataPageInfo> pages = BuildPages();
    return pages;
}

// Guest is 2 and so yields the third entry. A number outside the table breaks the precondition of
// at().
const TDataPageInfo& DataPageInfo(TDataPage page) { return DataPages().at(static_cast<int>(page)); }

// The comparison is exact and minds case: "rooms" finds the room page, "Rooms" finds nothing. On
// false the caller's page is left as it was.
bool DataPageByCommand(const QString& name, TDataPage* page)
{
    for (const TDataPageInfo& info : DataPages())
        if (info.commandName == name) {
            *page = info.page;
            return true;
        }
    return false;
}

QString DataFormSection() { return QStringLiteral("frmData"); }

QStringList DataColumnCaptions(TDataPage page)
{
    const TDataPageInfo& info = DataPageInfo(page);
    const QString file = ActiveLanguageFile();
    QStringList captions;
    for (const TDataColumn& column : info.columns)
        captions << column.caption;
    // Without a language file the design captions are the answer, and no ini file is opened.
    if (file.isEmpty())
        return captions;
    const TIniFile ini(file);
    // Keys count columns from 0, hidden ones included: "lvRoom.Columns[2]" replaces "Room Code".
    // Entry i still holds its design caption when it is passed as the default.
    for (int i = 0; i < captions.size(); ++i)
        captions[i] = ini.ReadString(DataFormSection(), QStringLiteral("%1.Columns[%2]").arg(info.listName).arg(i),
                                     captions.at(i));
    return captions;
}

QString DataPageTitle(TDataPage page)
{
    const TDataPageInfo& info = DataPageInfo(page);
    const QString file = ActiveLanguageFile();
    if (file.isEmpty())
        return info.caption;
    return TIniFile(file).ReadString(DataFormSection(), QStringLiteral("pgcData.") + info.pageName, info.caption);
}
