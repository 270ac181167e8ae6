// The key interface's records as a peer sends them: the byte stream cut into records,
// each parsed, a link record answered, a key record's values read and its answer
// formatted, and every record formatted and parsed again to the same fields.
#include "pms/uPmsLink.h"
#include "pms/uPmsRecord.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TPmsFramer framer;
    TPmsLinkState link;
    const QDateTime now(QDate(2026, 12, 18), QTime(10, 15));
    // Fed in two pieces, as a stream arrives.
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QList<TPmsFramer::TFrame> frames = framer.Feed(bytes.left(int(size / 2)));
    frames += framer.Feed(bytes.mid(int(size / 2)));
    for (const TPmsFramer::TFrame& frame : frames) {
        if (frame.TooLong && frame.Body.size() > kPmsMaxRecord) std::abort();
        TPmsRecord record;
        if (ParsePmsRecord(frame.Body, &record) != TPmsParse::Ok) {
            PmsRecordTypeOf(frame.Body);
            continue;
        }
        QList<TPmsRecord> answers;
        AnswerLinkRecord(record, now, link, &answers);
        TKeyRequest request;
        QString why;
        ReadKeyRequest(record, now.date(), &request, &why);
        FormatPmsRecord(KeyAnswer(record, TKeyOutcome(), now));
        // What is formatted reads back as the same record (values without bars or
        // control characters stay as they are).
        TPmsRecord again;
        if (ParsePmsRecord(FormatPmsRecord(record), &again) != TPmsParse::Ok || again.Type != record.Type
            || again.Fields.size() != record.Fields.size())
            std::abort();
    }
    return 0;
}
