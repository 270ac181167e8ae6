/*
 * Turns parsed records into answers and checked request values, without touching a socket, a card
 * or the clock: the caller passes the time in. Link records are answered completely by
 * AnswerLinkRecord, which also keeps the link state of the connection. A key record passes through
 * ReadKeyRequest, is carried out elsewhere, and its outcome returns through KeyAnswer. KeyAnswer
 * copies from the original record and not from the values read, so a record that was refused as
 * unreadable can be answered too.
 */
#include "pms/uPmsLink.h"

#include <QCoreApplication>

namespace {
const QString kDate = QStringLiteral("yyMMdd");
const QString kTime = QStringLiteral("HHmmss");
constexpr int kMaxKeys = 255;  // a stay's sub-numbers fit one byte

// "YYMMDD" of this century.
QDate DateOf(const QString& text)
{
    // Length and digits are checked first because toInt would also take a sign. "250307" gives 7
    // March 2025; "250230" passes the digit test but gives an invalid QDate, which the caller
    // tests for.
    if (text.size() != 6) return QDate();
    for (const QChar c : text)
        if (!c.isDigit()) return QDate();
    return QDate(2000 + text.left(2).toInt(), text.mid(2, 2).toInt(), text.mid(4, 2).toInt());
}

// "HH:MM" or "HHMM".
QTime TimeOf(const QString& text)
{
    // "09:30" and "0930" both give 09:30. "9:30" is four characters long and fails on its colon,
    // and "2460" makes an invalid QTime.
    QString digits = text;
    if (digits.size() == 5 && digits.at(2) == ':') digits.remove(2, 1);
    if (digits.size() != 4) return QTime();
    for (const QChar c : digits)
        if (!c.isDigit()) return QTime();
    return QTime(digits.left(2).toInt(), digits.mid(2).toInt());
}

// Both limits are included. On failure, also for empty or overflowing text, *value keeps what it
// had.
bool Number(const QString& text, int lowest, int highest, int* value)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < lowest || n > highest) return false;
    *value = n;
    return true;
}

// Returns false so that a check can set its reason and leave in one statement.
bool Fail(QString* why, const QString& text)
{
    *why = text;
    return false;
}
}  // namespace

// Built once and kept for the life of the program, so the reference stays valid. The ids are read
// two characters at a time: "RNG#" is RN and G#.
const QList<TPmsRecordFields>& PmsRecordFields()
{
    static const QList<TPmsRecordFields> fields{
        {QStringLiteral("KR"), QStringLiteral("KCWSRNK#KTGAGDDTGNG#DATI")},
        {QStringLiteral("KM"), QStringLiteral("KCWSRNGDDTG#DATI")},
        {QStringLiteral("KD"), QStringLiteral("KCWSRNG#DATI")},
        {QStringLiteral("KA"), QStringLiteral("ASKCWSG#RNDATIK#$2CT")},
    };
    return fields;
}

bool AnswerLinkRecord(const TPmsRecord& record, const QDateTime& now, TPmsLinkState& state, QList<TPmsRecord>* answers)
{
    // Emptied first, so LE and the types not handled here leave no answers of an earlier record
    // behind.
    answers->clear();
    // An LS is answered by six records in this order: LD, the four LR of PmsRecordFields, and the
    // LA added below.
    if (record.Type == QLatin1String("LS")) {
        state.Linked = true;
        TPmsRecord ld;
        ld.Type = QStringLiteral("LD");
        ld.Add(QStringLiteral("DA"), now.toString(kDate))
            .Add(QStringLiteral("TI"), now.toString(kTime))
            .Add(QStringLiteral("V#"), QStringLiteral("zuVuri ") + QCoreApplication::applicationVersion())
            .Add(QStringLiteral("IF"), QStringLiteral("KC"));
        answers->append(ld);
        for (const TPmsRecordFields& f : PmsRecordFields()) {
            TPmsRecord lr;
            lr.Type = QStringLiteral("LR");
            lr.Add(QStringLiteral("RI"), f.Type).Add(QStringLiteral("FL"), f.FieldIds);
            answers->append(lr);
        }
    }
    // LS comes through here as well for its closing LA. An LA alone leaves Linked as it is.
    if (record.Type == QLatin1String("LS") || record.Type == QLatin1String("LA")) {
        TPmsRecord la;
        la.Type = QStringLiteral("LA");
        la.Add(QStringLiteral("DA"), now.toString(kDate)).Add(QStringLiteral("TI"), now.toString(kTime));
        answers->append(la);
        return true;
    }
    if (record.Type == QLatin1String("LE")) {
        state.Linked = false;
        return true;
    }
    return false;
}

QString KeyStatusText(TKeyStatus status)
{
    switch (status) {
    case TKeyStatus::Ok: return QStringLiteral("OK");
    case TKeyStatus::UnknownRoom: return QStringLiteral("UR");
    case TKeyStatus::Busy: return QStringLiteral("BY");
    case TKeyStatus::Refused: break;
    }
    return QStringLiteral("NG");
}

TPmsRecord KeyAnswer(const TPmsRecord& request, const TKeyOutcome& outcome, const QDateTime& now)
{
    TPmsRecord ka;
    ka.Type = QStringLiteral("KA");
    ka.Add(QStringLiteral("AS"), KeyStatusText(outcome.Status));
    // Only fields the request had are sent back, so a record cut short before its RN is answered
    // without one.
    for (const char* id : {"KC", "WS", "G#", "RN"})
        if (request.Has(QLatin1String(id))) ka.Add(QLatin1String(id), request.Value(QLatin1String(id)));
    ka.Add(QStringLiteral("DA"), request.Has(QStringLiteral("DA")) ? request.Value(QStringLiteral("DA")) : now.toString(kDate));
    ka.Add(QStringLiteral("TI"), request.Has(QStringLiteral("TI")) ? request.Value(QStringLiteral("TI")) : now.toString(kTime));
    ka.Add(QStringLiteral("K#"), QString::number(outcome.Keys));
    // Two upper-case hex digits per byte: 0x04 0xA1 becomes "04A1".
    if (!outcome.LastSerial.isEmpty()) ka.Add(QStringLiteral("$2"), QString::fromLatin1(outcome.LastSerial.toHex().toUpper()));
    // simplified() folds the line breaks and runs of blanks of a box text into single blanks, as
    // the reason has to fit in one field.
    if (outcome.Status != TKeyStatus::Ok && !outcome.Reason.isEmpty())
        ka.Add(QStringLiteral("CT"), outcome.Reason.simplified());
    return ka;
}

bool ReadKeyRequest(const TPmsRecord& record, const QDate& today, TKeyRequest* request, QString* why)
{
    // Filled as a local copy and handed over only at the end, so a refused record leaves *request
    // unchanged.
    TKeyRequest r;
    r.Type = record.Type;
    r.Room = record.Value(QStringLiteral("RN")).trimmed();
    r.GuestName = record.Value(QStringLiteral("GN")).trimmed();
    r.Reservation = record.Value(QStringLiteral("G#")).trimmed();
    r.Workstation = record.Value(QStringLiteral("WS")).trimmed();
    r.Arrival = today;
    // Has is asked first: an absent KC keeps encoder 1, while a KC that is there but empty is an
    // error. K# below works the same way with its default of 1.
    if (record.Has(QStringLiteral("KC")) && !Number(record.Value(QStringLiteral("KC")), 1, kPmsEncoders, &r.Encoder))
        return Fail(why, QStringLiteral("KC takes 1 to %1").arg(kPmsEncoders));
    if (record.Has(QStringLiteral("K#")) && !Number(record.Value(QStringLiteral("K#")), 1, kMaxKeys, &r.Keys))
        return Fail(why, QStringLiteral("K# takes 1 to %1").arg(kMaxKeys));
    if (record.Has(QStringLiteral("KT"))) {
        const QString kt = record.Value(QStringLiteral("KT")).trimmed().toUpper();
        if (kt == QLatin1String("N")) r.KeyType = TKeyType::New;
        else if (kt == QLatin1String("D")) r.KeyType = TKeyType::Duplicate;
        else return Fail(why, QStringLiteral("KT takes N or D"));
    }
    if (record.Has(QStringLiteral("GA"))) {
        r.Arrival = DateOf(record.Value(QStringLiteral("GA")).trimmed());
        if (!r.Arrival.isValid()) return Fail(why, QStringLiteral("GA takes YYMMDD"));
    }
    if (record.Has(QStringLiteral("GD"))) {
        r.Departure = DateOf(record.Value(QStringLiteral("GD")).trimmed());
        if (!r.Departure.isValid()) return Fail(why, QStringLiteral("GD takes YYMMDD"));
    }
    if (record.Has(QStringLiteral("DT"))) {
        r.DepartureTime = TimeOf(record.Value(QStringLiteral("DT")).trimmed());
        if (!r.DepartureTime.isValid()) return Fail(why, QStringLiteral("DT takes HH:MM or HHMM"));
    }
    // KM can do without a room because ModifyKey finds it from the card on the encoder.
    const bool needsRoom = r.Type != QLatin1String("KM");
    if (needsRoom && r.Room.isEmpty()) return Fail(why, QStringLiteral("RN is missing"));
    // A KR with KT D may leave out GD, as GuestRequestOf then takes the end of the room's current
    // stay. KD needs no departure at all.
    const bool needsDeparture = r.Type == QLatin1String("KM") || (r.Type == QLatin1String("KR") && r.KeyType == TKeyType::New);
    if (needsDeparture && !r.Departure.isValid()) return Fail(why, QStringLiteral("GD is missing"));
    *request = r;
    return true;
}
