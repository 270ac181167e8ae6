/*
 * Turns the record card on the reader into printed lines and, on request, stored records. The
 * header is read first because the card's kind decides which permission LogIn asks for; then the
 * records are read, printed and, with --save, kept. The print and save steps are handed no rows:
 * they work on the list that the preceding read left behind, so the order read, print, save has to
 * stay. Reading, login or saving that fails ends the command with a non-zero status.
 */
#include "issuing/tool/uRecordsCommand.h"

#include "card/layout/uCardImage.h"
#include "card/layout/uLockRecords.h"
#include "card/layout/uReadKinds.h"
#include "card/records/uQueryCardRecords.h"
#include "card/store/uCardOperations.h"
#include "card/store/uRecordOperations.h"
#include "card/types/uCardTypes.h"
#include "config/uCommandOptions.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "issuing/tool/uToolSession.h"

#include <QJsonObject>

namespace {
// A record time with its four-digit year ("24-03-02 23:15:09" is 2024-03-02 23:15:09:
// the locks keep 2000..2099).
QString RecordTime(const QString& time) { return time.size() == 17 ? QStringLiteral("20") + time : time; }

// The "record" value tells the kinds of JSON line apart ("opening", "patrol", "saved"). Codes
// stand beside their meaning, so a flag other than kOpenedFlag gives "opened" false while
// "open_flag" keeps the number. The opening time gets its four-digit year; the issuing time is
// passed on as it is stored.
QJsonObject EntryJson(const TEntryRow& r)
{
    return {{"record", "opening"},
            {"index", r.OpenIndex},
            {"open_time", RecordTime(r.OpenTime)},
            {"room_code", r.RoomCode},
            {"lock_no", r.CardLockNo},
            {"card_type", r.CardType},
            {"card_type_name", ListedTypeName(r.CardType)},
            {"card_no", r.CardNo},
            {"sub_no", r.SubNo},
            {"holder", r.CardHolder},
            {"open_flag", r.OpenFlag},
            {"opened", r.OpenFlag == kOpenedFlag},
            {"unreadable", IsUnreadableEntry(r)},
            {"issued_by", r.OperName},
            {"issued_at", r.OperTime}};
}

QJsonObject PatrolJson(const TPatrolRow& r)
{
    return {{"record", "patrol"},      {"index", r.PatrolIndex}, {"patrol_time", RecordTime(r.PatrolTime)},
            {"room_name", r.RoomName}, {"card_no", r.CardNo},    {"sub_no", r.SubNo},
            {"holder", r.CardHolder}};
}

QString Saved(const TRecordSaveCount& c)
{
    // Each arg() fills the lowest marker still open, so the four counts must be chained in the
    // order of the sentence.
    return QStringLiteral("%1 record(s) kept, %2 kept before, %3 unfilled slot(s) and %4 unreadable record(s) passed over")
        .arg(c.Added).arg(c.AlreadyKept).arg(c.Unfilled).arg(c.Unreadable);
}

void PrintEntries(TCommandRun& run);
void PrintPatrols(TCommandRun& run);

int ReadRecordCard(TCommandRun& run)
{
    // Parts are read in this order; --part replaces the list with its single letter.
    QList<char> parts = {'A', 'B', 'C'};
    const bool partGiven = run.Has("--part");
    if (partGiven) {
        const QString value = run.Value("--part");
        // Tested before the session exists, so a wrong option touches neither the database nor the
        // reader. The comparison is exact: "a" and "AB" are both refused.
        if (value != "A" && value != "B" && value != "C") return run.Usage(QStringLiteral("--part is A, B or C"));
        parts = {value.at(0).toLatin1()};
    }
    // The session installs the terminal prompter, so it must exist before the first Show or Ask
    // call below and live until the command returns.
    TToolSession session(run, run.Has("--yes"));
    if (!session.Connect()) return 1;
    // The card's header says which kind of record card it is, and so which action's
    // permission the command needs.
    if (const TCardResult read = ReadCardWithStoredKeys(DeskCardReader(), kReadOrdinary, false, LastReadCard()); !read.Ok()) {
        // The read's own warnings come first, then the general failure text, which also gives the
        // exit status.
        ShowOutcome(read.Warnings());
        return run.Fail(LangText(QStringLiteral("CARD_MSG_0070")));
    }
    // This test stands ahead of the type look-up so that a damaged header gets its own message
    // instead of being called the wrong kind of card.
    if (HeaderValidity(ReadImage()) == THeaderValidity::BadChecksum) {
        // As the patrol dialog says of a damaged card.
        ShowInfo(LangText(QStringLiteral("CARD_TYPE_41")));
        return 1;
    }
    // An unknown type gives a null pointer, which becomes the area None and is refused below like
    // a card of another kind.
    const TCardTypeInfo* type = CardTypeOfHeader(ReadImage());
    const TRecordArea area = type ? type->Records : TRecordArea::None;
    if (HeaderValidity(ReadImage()) != THeaderValidity::Valid ||
        (area != TRecordArea::OpeningRecords && area != TRecordArea::PatrolRecords)) {
        return run.Fail(QStringLiteral("the card on the reader is neither a query card nor a security card"));
    }
    const bool query = area == TRecordArea::OpeningRecords;
    // A non-zero code is the exit status, with the reason already written; 0 lets the command go
    // on to the records.
    if (const int code = session.LogIn(query ? TActionTag::AccessRecord : TActionTag::ReadCardPatrol)) return code;
    if (query) {
        // Without --part each part is asked for (the terminal answers, --yes takes OK).
        const auto askPart = [](char part) { return AskQuestion(QueryCardPartQuestion(part), mbOK | mbCancel, mbOK) == mbOK; };
        // With --part the question is an empty function, since naming the part has already
        // answered it. Otherwise askPart runs for the parts, and an answer other than OK counts as
        // no.
        const TRecordsResult read = ReadQueryCardRecords(parts, partGiven ? TAskQueryCardPart() : TAskQueryCardPart(askPart));
        // Shown before the result is tested, so the reason is written whether or not the records
        // were read.
        ShowOutcome(read.Reason);
        if (read.Read != TRecordsRead::Read) return 1;
        PrintEntries(run);
    } else {
        const TRecordsResult read = ReadSecurityCardRecords();
        ShowOutcome(read.Reason);
        if (read.Read != TRecordsRead::Read) return 1;
        PrintPatrols(run);
    }
    if (!run.Has("--save")) return 0;
    TRecordSaveCount count;
    // SaveListedOpenRecords or SaveListedPatrolRecords is chosen by the same flag as the read
    // above, so the list that is saved is the one just filled.
    if (!ShowOutcome(query ? SaveListedOpenRecords(&count) : SaveListedPatrolRecords(&count))) return 1;
    if (run.Json())
        run.JsonLine({{"record", "saved"},
                      {"kept", count.Added},
                      {"kept_before", count.AlreadyKept},
                      {"unfilled", count.Unfilled},
                      {"unreadable", count.Unreadable}});
    run.Report(Saved(count));
    return 0;
}

void PrintEntries(TCommandRun& run)
{
    QList<TEntryRow> rows;
    if (ShowAnswer(ReadEntries(rows)) != TRecordRead::Read) return;
    // Unreadable records are a part of the filled ones, not a third group: 10 rows with 3 unfilled
    // and 2 unreadable give 7 filled, 2 of them unreadable, 3 unfilled.
    int filled = 0, unreadable = 0;
    for (const TEntryRow& r : rows) {
        if (IsUnfilledEntry(r)) continue;
        ++filled;
        if (IsUnreadableEntry(r)) ++unreadable;
        if (run.Json()) {
            run.JsonLine(EntryJson(r));
            continue;
        }
        run.Out() << r.OpenIndex << '\t' << r.OpenTime << '\t' << r.RoomCode << '\t' << r.CardLockNo << '\t'
              << ListedTypeName(r.CardType) << '\t' << r.CardNo << '-' << r.SubNo << '\t' << r.CardHolder << '\t'
              << OpenFlagText(r.OpenFlag) << '\t' << r.OperName << '\t' << r.OperTime << Qt::endl;
    }
    // The summary is plain text, so under JSON it is left out and the output stays one object per
    // line.
    if (run.Json())
        return;
    run.Out() << QStringLiteral("%1 opening record(s), %2 of them unreadable, %3 unfilled slot(s)")
                 .arg(filled).arg(unreadable).arg(rows.size() - filled) << Qt::endl;
}

void PrintPatrols(TCommandRun& run)
{
    QList<TPatrolRow> rows;
    // A failed read prints nothing, not even a summary of zero records.
    if (ShowAnswer(ReadPatrols(rows)) != TRecordRead::Read) return;
    int filled = 0;
    for (const TPatrolRow& r : rows) {
        // Unfilled slots are skipped before the count, so the summary can take them as the rows
        // less the filled ones: 20 rows with 12 filled leave 8.
        if (IsUnfilledPatrol(r)) continue;
        ++filled;
        if (run.Json()) {
            run.JsonLine(PatrolJson(r));
            continue;
        }
        run.Out() << r.PatrolIndex << '\t' << r.PatrolTime << '\t' << r.RoomName << '\t' << r.CardNo << '-' << r.SubNo
              << '\t' << r.CardHolder << Qt::endl;
    }
    if (run.Json())
        return;
    run.Out() << QStringLiteral("%1 patrol record(s), %2 unfilled slot(s)").arg(filled).arg(rows.size() - filled) << Qt::endl;
}
}  // namespace

void AddRecordsCommand(TCommandRegistry& registry)
{
    // ReadRecordCard asks for its options by these exact names, so a name changed here must change
    // there too. An empty value text, as --save has, marks an option without a value.
    registry.Add({"records",
                  {},
                  "Read the query card or the security card on the reader and print its records.",
                  "[--part A|B|C] [--save] --operator CODE [--yes]",
                  {OperatorOption(),
                   YesOption(),
                   {"--part", "A|B|C", "Only this part of a query card."},
                   {"--save", {}, "Keep the records as the Save buttons keep them."},
                   JsonOption()}},
                 ReadRecordCard);
}
