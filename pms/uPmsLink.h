#pragma once
// What the interface answers, as plain code: the link records (LS, LA, LE), the key
// answer KA, and the key requests KR, KM and KD read into their values.
#include "pms/uPmsRecord.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

// The record types the interface takes and sends, each with the field ids it knows
// (the LR records of the link description).
struct TPmsRecordFields {
    QString Type;
    QString FieldIds;  // the ids one after the other: "RNK#KT..."
};
const QList<TPmsRecordFields>& PmsRecordFields();

struct TPmsLinkState {
    bool Linked = false;  // between LS and LE
};

// Answers a link record: LS gives LD (DA, TI, V#, IF), one LR per record type and LA;
// LA gives LA; LE ends the link (no answer; a new LS may follow on the connection).
// False for every other record type (nothing answered).
bool AnswerLinkRecord(const TPmsRecord& record, const QDateTime& now, TPmsLinkState& state, QList<TPmsRecord>* answers);

// The answer status AS of a key record.
enum class TKeyStatus { Ok, UnknownRoom, Busy, Refused };

// A key written: its numbers and the end of its stay.
struct TKeyMade {
    int CardNo = 0;
    int SubNo = 0;
    QDateTime ValidUntil;
};

struct TKeyOutcome {
    TKeyStatus Status = TKeyStatus::Refused;
    QList<TKeyMade> Made;    // the keys written, in order (KR and KM)
    int Keys = 0;            // keys written (also when a later one failed)
    QByteArray LastSerial;   // of the last card written
    QString Reason;          // CT: why it was refused, in the language of the program folder
    QString ReasonKey;       // the message key of the reason (the service's log names it)
};

// KA for a key record: AS and the request's KC, WS, G#, RN, DA and TI (now when the
// request has none), K#, $2 (the serial as hex) and, unless AS is OK, CT.
TPmsRecord KeyAnswer(const TPmsRecord& request, const TKeyOutcome& outcome, const QDateTime& now);
QString KeyStatusText(TKeyStatus status);

enum class TKeyType { New, Duplicate };

// The guest's details beyond the name, as the web interface gives them (the keycard
// records carry none).
struct TKeyGuest {
    int Sex = 0;  // 0 male, 1 female
    int Age = 0;
    int Consumption = 0;
    QString Passport;
    QString Nationality;
    QString City;
    QString Address;
    QString Memo;  // when empty, the reservation (G#) is the memo
};

// The values of a key record.
struct TKeyRequest {
    QString Type;         // KR, KM or KD
    QString Room;         // RN
    int Keys = 1;         // K#
    TKeyType KeyType = TKeyType::New;  // KT
    QDate Arrival;        // GA (today when not given)
    QDate Departure;      // GD (invalid when not given)
    QTime DepartureTime;  // DT (invalid when not given: Gust.CheckOutTime)
    QString GuestName;    // GN
    QString Reservation;  // G#
    int Encoder = 1;      // KC
    QString Workstation;  // WS
    TKeyGuest Guest;
    int ClearCard = -1;  // KD: -1 as Gust.ClearCard, 0 never, 1 a card of the room on the encoder
};

// Reads and checks a key record's values; false with the reason (a field that does
// not read, or one the record type needs that is missing).
bool ReadKeyRequest(const TPmsRecord& record, const QDate& today, TKeyRequest* request, QString* why);

// The key coders an interface may name (KC 1 to 9).
constexpr int kPmsEncoders = 9;
