#include "issuing/tool/uRecordsCommand.h"

#include "card/layout/uCardImage.h"
#include "card/layout/uReadKinds.h"
#include "card/records/uQueryCardRecords.h"
#include "card/store/uCardOperations.h"
#include "card/store/uRecordOperations.h"
#include "card/types/uCardTypes.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "issuing/tool/uToolSession.h"

namespace {
struct TRecordsArgs {
    QString Operator;
    QList<char> Parts = {'A', 'B', 'C'};
    bool PartGiven = false;
    bool Save = false;
    bool Yes = false;
};

QString Parse(QStringList args, TRecordsArgs& a)
{
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--save")) {
            a.Save = true;
        } else if (option == QLatin1String("--yes")) {
            a.Yes = true;
        } else if (option == QLatin1String("--part") || option == QLatin1String("--operator")) {
            if (args.isEmpty()) return option + QStringLiteral(" needs a value");
            const QString value = args.takeFirst();
            if (option == QLatin1String("--operator")) {
                a.Operator = value;
            } else {
                if (value != "A" && value != "B" && value != "C") return QStringLiteral("--part is A, B or C");
                a.Parts = {value.at(0).toLatin1()};
                a.PartGiven = true;
            }
        } else {
            return QStringLiteral("unknown option ") + option;
        }
    }
    if (a.Operator.isEmpty()) return QStringLiteral("--operator CODE is required");
    return QString();
}

QString Saved(const TRecordSaveCount& c)
{
    return QStringLiteral("%1 record(s) kept, %2 kept before, %3 unfilled slot(s) and %4 unreadable record(s) passed over")
        .arg(c.Added).arg(c.AlreadyKept).arg(c.Unfilled).arg(c.Unreadable);
}
}  // namespace

int TRecordsCommand::Usage(const QString& why)
{
    m_err << "zuvuri-card records: " << why
          << "\nusage: zuvuri-card records [--part A|B|C] [--save] --operator CODE [--yes]" << Qt::endl;
    return 2;
}

int TRecordsCommand::Run(const QStringList& args)
{
    TRecordsArgs a;
    if (const QString why = Parse(args, a); !why.isEmpty()) return Usage(why);
    TToolSession session(m_err, a.Yes);
    if (!session.Connect()) return 1;
    // The card's header says which kind of record card it is, and so which action's
    // permission the command needs.
    if (ReadCardWithStoredKeys(DeskCardReader(), kReadOrdinary, false, LastReadCard()) != 0) {
        m_err << "zuvuri-card: " << LangText(QStringLiteral("CARD_MSG_0070")) << Qt::endl;
        return 1;
    }
    if (HeaderValidity(ReadImage()) == THeaderValidity::BadChecksum) {
        // As the patrol dialog says of a damaged card.
        ShowInfo(LangText(QStringLiteral("CARD_TYPE_41")));
        return 1;
    }
    const TCardTypeInfo* type = CardTypeOfHeader(ReadImage());
    const TRecordArea area = type ? type->Records : TRecordArea::None;
    if (HeaderValidity(ReadImage()) != THeaderValidity::Valid ||
        (area != TRecordArea::OpeningRecords && area != TRecordArea::PatrolRecords)) {
        m_err << "zuvuri-card: the card on the reader is neither a query card nor a security card" << Qt::endl;
        return 1;
    }
    const bool query = area == TRecordArea::OpeningRecords;
    if (const int code = session.LogIn(a.Operator, query ? TActionTag::AccessRecord : TActionTag::ReadCardPatrol))
        return code;
    if (query) {
        const TRecordsResult read = ReadQueryCardRecords(a.Parts, !a.PartGiven);
        ShowOutcome(read.Reason);
        if (read.Read != TRecordsRead::Read) return 1;
        PrintEntries();
    } else {
        const TRecordsResult read = ReadSecurityCardRecords();
        ShowOutcome(read.Reason);
        if (read.Read != TRecordsRead::Read) return 1;
        PrintPatrols();
    }
    if (!a.Save) return 0;
    TRecordSaveCount count;
    if (!(query ? SaveListedOpenRecords(&count) : SaveListedPatrolRecords(&count))) return 1;
    m_out << Saved(count) << Qt::endl;
    return 0;
}

void TRecordsCommand::PrintEntries()
{
    QList<TEntryRow> rows;
    if (ReadEntries(rows) != TRecordRead::Read) return;
    int filled = 0, unreadable = 0;
    for (const TEntryRow& r : rows) {
        if (IsUnfilledEntry(r)) continue;
        ++filled;
        if (IsUnreadableEntry(r)) ++unreadable;
        m_out << r.OpenIndex << '\t' << r.OpenTime << '\t' << r.RoomCode << '\t' << r.CardLockNo << '\t'
              << ListedTypeName(r.CardType) << '\t' << r.CardNo << '-' << r.SubNo << '\t' << r.CardHolder << '\t'
              << OpenFlagText(r.OpenFlag) << '\t' << r.OperName << '\t' << r.OperTime << Qt::endl;
    }
    m_out << QStringLiteral("%1 opening record(s), %2 of them unreadable, %3 unfilled slot(s)")
                 .arg(filled).arg(unreadable).arg(rows.size() - filled) << Qt::endl;
}

void TRecordsCommand::PrintPatrols()
{
    QList<TPatrolRow> rows;
    if (ReadPatrols(rows) != TRecordRead::Read) return;
    int filled = 0;
    for (const TPatrolRow& r : rows) {
        if (IsUnfilledPatrol(r)) continue;
        ++filled;
        m_out << r.PatrolIndex << '\t' << r.PatrolTime << '\t' << r.RoomName << '\t' << r.CardNo << '-' << r.SubNo
              << '\t' << r.CardHolder << Qt::endl;
    }
    m_out << QStringLiteral("%1 patrol record(s), %2 unfilled slot(s)").arg(filled).arg(rows.size() - filled) << Qt::endl;
}
