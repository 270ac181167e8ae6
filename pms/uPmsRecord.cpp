/*
 * Cuts received bytes into records, parses a record body into a type and ordered fields, and
 * formats records for sending. The framer keeps an unfinished record between calls, so one
 * instance must stay with one stream. The raw-byte type reader works without a successful parse,
 * so a caller can still tell what kind of record was malformed.
 */
#include "pms/uPmsRecord.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {
bool TypeCharacter(QChar c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool ControlCharacter(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

// A field id: two visible ASCII characters ("RN", "K#", "$2").
bool IdCharacter(QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F && c != '|'; }

QString TypeOf(const QString& text)
{
    // "KR" and "KR|x" give "KR", while "KRX" gives an empty type because a bar must follow the two
    // characters.
    if (text.size() < 2 || !TypeCharacter(text.at(0)) || !TypeCharacter(text.at(1))) return QString();
    if (text.size() > 2 && text.at(2) != '|') return QString();
    return text.left(2);
}

QString Clean(const QString& value)
{
    // A bar left in a value would start a new field at the receiver. The swap is one for one, so
    // the length stays.
    QString out = value;
    for (QChar& c : out)
        if (c == '|' || ControlCharacter(c)) c = ' ';
    return out;
}
}  // namespace

bool TPmsRecord::Has(const QString& id) const
{
    for (const TPmsField& f : Fields)
        if (f.Id == id) return true;
    return false;
}

QString TPmsRecord::Value(const QString& id) const
{
    for (const TPmsField& f : Fields)
        if (f.Id == id) return f.Value;
    // An absent field and an empty one look alike here; Has tells them apart.
    return QString();
}

TPmsRecord& TPmsRecord::Add(const QString& id, const QString& value)
{
    Fields.append({id, value});
    return *this;
}

TPmsParse ParsePmsRecord(const QByteArray& body, TPmsRecord* record)
{
    *record = TPmsRecord();
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(body);
    // Undecodable text has no reliable fields, but its type may still be readable from the raw
    // bytes.
    if (decode.hasError()) return PmsRecordTypeOf(body).isEmpty() ? TPmsParse::NoType : TPmsParse::BadField;
    record->Type = TypeOf(text);
    if (record->Type.isEmpty()) return TPmsParse::NoType;
    // "KR", "KR|" and "KR|RN1203|K#2|": the fields between the bars; the last bar
    // may be missing.
    QString rest = text.mid(3);
    if (rest.isEmpty()) return TPmsParse::Ok;
    if (rest.endsWith('|')) rest.chop(1);  // "KR||" leaves one empty field: bad
    for (const QString& part : rest.split('|')) {
        // "RN" alone is a field with an empty value; "R" is too short for an id.
        if (part.size() < 2 || !IdCharacter(part.at(0)) || !IdCharacter(part.at(1))) return TPmsParse::BadField;
        for (const QChar c : part)
            if (ControlCharacter(c)) return TPmsParse::BadField;
        // Fields read before a bad one stay in the record when the parse fails.
        record->Add(part.left(2), part.mid(2));
    }
    return TPmsParse::Ok;
}

QString PmsRecordTypeOf(const QByteArray& body)
{
    // Latin-1 maps every byte to one character, so broken UTF-8 cannot fail here; three bytes
    // suffice to check the bar.
    return TypeOf(QString::fromLatin1(body.left(3)));
}

QByteArray FormatPmsRecord(const TPmsRecord& record)
{
    QString text = record.Type + '|';
    for (const TPmsField& f : record.Fields)
        text += Clean(f.Id).left(2) + Clean(f.Value) + '|';
    return text.toUtf8();
}

QByteArray FramePmsRecord(const TPmsRecord& record)
{
    return kPmsStx + FormatPmsRecord(record) + kPmsEtx;
}

bool IsPmsKeyRecord(const QString& type)
{
    return type == QLatin1String("KR") || type == QLatin1String("KM") || type == QLatin1String("KD");
}

QList<TPmsFramer::TFrame> TPmsFramer::Feed(const QByteArray& bytes)
{
    QList<TFrame> frames;
    for (const char c : bytes) {
        if (c == kPmsStx) {
            m_body.clear();
            m_inRecord = true;
            m_skipping = false;
            continue;
        }
        if (!m_inRecord) continue;
        if (c == kPmsEtx) {
            if (!m_skipping) frames.append({m_body, false});
            m_body.clear();
            m_inRecord = false;
            m_skipping = false;
            continue;
        }
        if (m_skipping) continue;
        m_body.append(c);
        // The longest body that passes is 4095 bytes. The 4096th yields a TooLong frame at once,
        // and what follows is dropped until ETX, which yields no second frame, or a new STX.
        if (m_body.size() >= kPmsMaxRecord) {
            frames.append({m_body.left(16), true});
            m_body.clear();
            m_skipping = true;
        }
    }
    return frames;
}

QString PmsLogText(const QByteArray& body)
{
    static const QRegularExpression guestName(QStringLiteral("\\|GN[^|]*"));
    QString text = QString::fromUtf8(body);
    for (QChar& c : text)
        if (c.unicode() < 0x20)
            c = QLatin1Char('.');
    return text.replace(guestName, QStringLiteral("|GN*"));
}
