#pragma once
// The records of the keycard interface that a property management system speaks over
// TCP: each record is STX, the record, ETX; a record is a two-character record type
// followed by fields, each "|" + a two-character field id + its value, ending with
// "|": "KR|RN1203|K#2|". Plain code: parsing, formatting and framing, no sockets.
#include <QByteArray>
#include <QList>
#include <QString>

constexpr char kPmsStx = 0x02;
constexpr char kPmsEtx = 0x03;
// A record longer than this without its ETX is malformed.
constexpr int kPmsMaxRecord = 4096;

struct TPmsField {
    QString Id;
    QString Value;
};

struct TPmsRecord {
    QString Type;
    QList<TPmsField> Fields;

    bool Has(const QString& id) const;
    // The value of the first field with this id (empty when there is none).
    QString Value(const QString& id) const;
    // Appends the field (a record keeps the order its fields were given in).
    TPmsRecord& Add(const QString& id, const QString& value);
};

enum class TPmsParse {
    Ok,
    NoType,    // no record type of two letters or digits at the start
    BadField,  // a field without its two-character id, or with control characters
};

// A record without its STX and ETX. The text is UTF-8.
TPmsParse ParsePmsRecord(const QByteArray& body, TPmsRecord* record);
// The record type a malformed record starts with, when it starts with one ("KR" of
// "KR|x"), else empty: a key record is answered even when it cannot be read.
QString PmsRecordTypeOf(const QByteArray& body);
// The record without framing. A value cannot carry "|" or control characters: they
// become blanks.
QByteArray FormatPmsRecord(const TPmsRecord& record);
// STX, the record, ETX.
QByteArray FramePmsRecord(const TPmsRecord& record);

// A record as the logs show it: control characters as ".", and the value of every
// guest name field (GN) left out ("|GN*|"): the room and key numbers say enough.
QString PmsLogText(const QByteArray& body);

// KR, KM and KD.
bool IsPmsKeyRecord(const QString& type);

// Cuts the byte stream of a connection into records. Bytes outside STX ... ETX are
// ignored; an STX inside a record starts the record afresh.
class TPmsFramer {
public:
    struct TFrame {
        QByteArray Body;
        bool TooLong = false;  // kPmsMaxRecord bytes without an ETX: Body is its start
    };
    QList<TFrame> Feed(const QByteArray& bytes);

private:
    QByteArray m_body;
    bool m_inRecord = false;
    bool m_skipping = false;  // the rest of a record that was too long
};
