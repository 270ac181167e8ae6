#include "card/store/uRecordOperations.h"

#include "card/layout/uCardDecode.h"
#include "card/layout/uCardImage.h"
#include "card/layout/uLockRecords.h"
#include "card/layout/uReadKinds.h"
#include "card/protocol/uCardProgress.h"
#include "card/records/uInfoLinesFile.h"
#include "card/records/uQueryCardRecords.h"
#include "card/records/uSecurityCardRecords.h"
#include "card/store/uCardOperations.h"
#include "card/types/uCardTypes.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "db/udmMain.h"

#include <cstring>

namespace {
TRecordsResult Result(TRecordsRead read, const TOutcome& reason)
{
    TRecordsResult r;
    r.Read = read;
    r.Reason = reason;
    return r;
}

// A card part that could not be read.
TOutcome NotRead() { return TOutcome::Refused(QStringLiteral("CARD_MSG_0070"), {}, TMsgKind::Warning); }

// The part's blocks of the read image emptied (its slots then read as unfilled).
void ClearPart(char part)
{
    const QList<int> blocks = OpeningSlotsOfPart(part);
    const int first = part == 'A' ? kRecordAreaStart : blocks.first();
    std::memset(ReadBlock(first), 0, (blocks.last() - first + 1) * kBlockSize);
}

// The card just read is the query card of this part. Another card (or another part's
// card) would lay its blocks over this part's records: they are cleared again.
bool QueryCardOfPart(char part)
{
    const uint8_t* header = ReadImage();
    const TCardTypeInfo* type = CardTypeOfHeader(header);
    if (HeaderValidity(header) == THeaderValidity::Valid && type && type->Records == TRecordArea::OpeningRecords &&
        ReadField(header, *type, THeaderField::QueryPart) == uint8_t(part))
        return true;
    ClearPart(part);
    return false;
}

// Whether every record slot of the part just read holds a record: a lock fills part A
// first, then B, then C, so only then can the next part hold any.
bool PartFull(char part)
{
    for (int block : OpeningSlotsOfPart(part))
        if (IsUnfilledSlot(ReadBlock(block)))
            return false;
    return true;
}
}  // namespace

TStoreResult DecodeQueryCardRecords(TInfoLines* lines)
{
    const TQueryCard card = DecodeQueryCard(ReadImage());
    TQueryCardLookups lookups;
    if (ReadQueryCardLookups(QueryCardNeeds(card), lookups) != TRecordRead::Read) return false;
    const TInfoLines info = LockInfoLines(card, lookups, TechnicalDebugLevel());
    SaveInfoLines(LockInfoFile(), info);
    if (lines) *lines = info;
    auto progress = CreateCardProgress();
    progress->Show(LangText(QStringLiteral("CARD_MSG_0053")), 0, kOpeningRecordCount - 1);
    const TStoreResult written = WriteEntries(EntryRows(card, lookups), progress.get());
    progress->Close();
    return written;
}

QString QueryCardPartQuestion(char part)
{
    return LangFormat(LangText(QStringLiteral("CARD_MSG_1050")), {QString(QChar(part))});
}

TRecordsResult ReadQueryCardRecords(const QList<char>& parts, const TAskQueryCardPart& askPart, TInfoLines* lines)
{
    const bool ask = bool(askPart);
    int read = 0;
    bool more = true;  // asked for the next part only while the parts read are full
    for (char part : parts) {
        if (!more) {
            // The parts the lock did not reach: nothing of an earlier card is listed.
            ClearPart(part);
            continue;
        }
        if (ask && !askPart(part)) continue;
        const int kind = kQueryPartA + (part - 'A');
        if (const TCardResult r = ReadCardWithStoredKeys(DeskCardReader(), kind, true, LastReadCard()); !r.Ok())
            return Result(TRecordsRead::Failed, r.Explained(NotRead()));
        if (!QueryCardOfPart(part)) return Result(TRecordsRead::Failed, NotRead());
        ++read;
        more = !ask || PartFull(part);
    }
    if (read == 0) return Result(TRecordsRead::NothingRead, NotRead());
    if (const TStoreResult decoded = DecodeQueryCardRecords(lines); !decoded) return Result(TRecordsRead::Failed, decoded);
    return Result(TRecordsRead::Read, TOutcome::Done(QStringLiteral("CARD_MSG_0071")));
}

TOutcome DecodeSecurityCardRecords(TInfoLines* lines)
{
    const TSettings& s = Settings();
    const TSecurityCard card = DecodeSecurityCard(ReadImage(), s.StartSector, s.EndSector);
    // Only a security card's blocks are patrol records; any other card would be kept
    // as patrols of nonsense.
    if (card.Header.Validity != THeaderValidity::Valid || card.Header.CardType != TypeNo(TCardType::Security))
        return TOutcome::Refused(QStringLiteral("CARD_TYPE_41"));
    const TInfoLines info = SecurityCardInfoLines(card);
    SaveInfoLines(SecurityCardInfoFile(), info);
    if (lines) *lines = info;
    QString holder;
    QHash<int, TLockRoom> rooms;
    if (ReadSecurityCardHolder(card.Header.CardNo, card.Header.SubNo, holder) != TRecordRead::Read ||
        ReadRoomsByLock(PatrolRoomLocks(card), rooms) != TRecordRead::Read)
        return StatementFailure();
    return WritePatrols(PatrolRows(card, holder, rooms));
}

TRecordsResult ReadSecurityCardRecords(TInfoLines* lines)
{
    if (Settings().ReaderType != 0 && Settings().ReaderType != 1)
        return Result(TRecordsRead::Failed, TOutcome::Refused(QStringLiteral("SYS_MSG_0010")));
    if (const TCardResult r = ReadCardWithStoredKeys(DeskCardReader(), kReadSecurity, true, LastReadCard()); !r.Ok())
        return Result(TRecordsRead::Failed, r.Explained(NotRead()));
    const TOutcome decoded = DecodeSecurityCardRecords(lines);
    return Result(decoded.IsDone() ? TRecordsRead::Read : TRecordsRead::Failed, decoded);
}

TStoreResult SaveListedOpenRecords(TRecordSaveCount* count)
{
    QList<TEntryRow> rows;
    if (ReadEntries(rows) != TRecordRead::Read) return false;
    auto progress = CreateCardProgress();
    progress->Show(LangText(QStringLiteral("DB_MSG_1040")), 0, int(rows.size()));
    const TStoreResult saved = SaveOpenRecords(rows, count, progress.get());
    progress->Close();
    return saved;
}

TStoreResult SaveListedPatrolRecords(TRecordSaveCount* count)
{
    QList<TPatrolRow> rows;
    if (ReadPatrols(rows) != TRecordRead::Read) return false;
    auto progress = CreateCardProgress();
    progress->Show(LangText(QStringLiteral("DB_MSG_1040")), 0, int(rows.size()));
    const TStoreResult saved = SavePatrolRecords(rows, count, progress.get());
    progress->Close();
    return saved;
}

QString SavedRecordsText(const char* doneKey, const TRecordSaveCount& count)
{
    return LangText(QLatin1String(doneKey)) + QLatin1Char(' ') +
           LangFormat(LangText(QStringLiteral("DB_MSG_3102")), {QString::number(count.Added), QString::number(count.AlreadyKept),
                                                                QString::number(count.Unfilled)});
}
