/*
 * Turns the JSON bodies and the query of web requests into key requests, and writes made keys and
 * problems back as JSON. The three request parsers fill a local request and copy it out only when
 * all checks have passed, so after a false return the caller's request is unchanged and the
 * problem names the field that failed first. The field helpers share one convention: an absent
 * optional member keeps its default and counts as success, while a bad one fills the problem and
 * returns false. This lets them be chained, and unknown names are refused instead of ignored.
 */
#include "pms/uWebKeyBody.h"

#include "config/uLanguage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <QTimeZone>
#include <cmath>

namespace {
constexpr int kMaxKeys = 255;       // a stay's sub-numbers fit one byte
constexpr int kMaxRoomName = 20;    // as rooms are named
constexpr int kMaxGuestName = 20;   // as the guest panel takes it
constexpr int kMaxGuestField = 60;  // the guest columns of zqCard
constexpr int kMaxAddress = 255;
constexpr int kMaxMemo = 1000;

const QString kBadField = QStringLiteral("PMS_MSG_3102");

// The result is always false, so a caller can fill the problem and leave in one return statement.
bool Bad(TWebProblem* problem, const QString& field)
{
    *problem = Problem(400, kBadField, {field});
    return false;
}

// The body as a JSON object; a problem when it is not one.
bool ObjectOf(const QByteArray& body, QJsonObject* object, TWebProblem* problem)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        *problem = Problem(400, QStringLiteral("PMS_MSG_3101"),
                           {QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset)});
        return false;
    }
    // An array is valid JSON but is refused here; an empty body has already failed in the parse
    // above.
    if (!doc.isObject()) {
        *problem = Problem(400, QStringLiteral("PMS_MSG_3101"), {QStringLiteral("the body is no object")});
        return false;
    }
    *object = doc.object();
    return true;
}

// A misspelt optional member would otherwise be dropped silently and its default used. The prefix
// makes a nested name readable, as in "guest.agee".
bool OnlyKnown(const QJsonObject& object, const QSet<QString>& known, const QString& prefix, TWebProblem* problem)
{
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.contains(it.key()))
            return Bad(problem, prefix + it.key());
    return true;
}

// A whole number within bounds; absent: the default stays.
bool Integer(const QJsonObject& o, const QString& name, int lowest, int highest, int* value, const QString& prefix,
             TWebProblem* problem)
{
    if (!o.contains(name))
        return true;
    const QJsonValue v = o.value(name);
    // JSON numbers are doubles, so 2 and 2.0 both pass as 2, while 2.5 fails the floor test. The
    // bounds are checked before the cast, which keeps the conversion within int. A member that is
    // present but null is refused, not treated as absent.
    const double d = v.toDouble(std::nan(""));
    if (!v.isDouble() || std::floor(d) != d || d < lowest || d > highest)
        return Bad(problem, prefix + name);
    *value = int(d);
    return true;
}

bool Text(const QJsonObject& o, const QString& name, int longest, QString* value, const QString& prefix,
          TWebProblem* problem)
{
    if (!o.contains(name))
        return true;
    const QJsonValue v = o.value(name);
    if (!v.isString())
        return Bad(problem, prefix + name);
    // Trimming comes first, so a line break at the end is accepted while one inside the text is
    // refused. The length limit also applies to the trimmed text.
    const QString text = v.toString().trimmed();
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return Bad(problem, prefix + name);
    if (text.size() > longest)
        return Bad(problem, prefix + name);
    *value = text;
    return true;
}

bool Flag(const QJsonObject& o, const QString& name, bool* value, TWebProblem* problem)
{
    if (!o.contains(name))
        return true;
    // Only JSON true and false pass; the string "true" and the number 1 are refused.
    if (!o.value(name).isBool())
        return Bad(problem, name);
    *value = o.value(name).toBool();
    return true;
}

bool Room(const QJsonObject& o, QString* room, TWebProblem* problem)
{
    if (!Text(o, QStringLiteral("room"), kMaxRoomName, room, QString(), problem))
        return false;
    // An absent room leaves the string empty and a blank one is trimmed to empty, so this one test
    // makes the member mandatory.
    if (room->isEmpty())
        return Bad(problem, QStringLiteral("room"));
    return true;
}

bool Encoder(const QJsonObject& o, int* encoder, TWebProblem* problem)
{
    return Integer(o, QStringLiteral("encoder"), 1, kPmsEncoders, encoder, QString(), problem);
}

bool Departure(const QJsonObject& o, bool needed, TKeyRequest* r, TWebProblem* problem)
{
    const QString name = QStringLiteral("departure");
    // Whether an absent departure is an error depends on the caller: a new key and a changed stay
    // need one, an extra key does not.
    if (!o.contains(name))
        return needed ? Bad(problem, name) : true;
    if (!o.value(name).isString() || !ParseLocalDateTime(o.value(name).toString(), &r->Departure, &r->DepartureTime))
        return Bad(problem, name);
    return true;
}

bool Guest(const QJsonObject& body, TKeyRequest* r, TWebProblem* problem)
{
    if (!body.contains(QStringLiteral("guest")))
        return true;
    if (!body.value(QStringLiteral("guest")).isObject())
        return Bad(problem, QStringLiteral("guest"));
    const QJsonObject g = body.value(QStringLiteral("guest")).toObject();
    const QString p = QStringLiteral("guest.");
    static const QSet<QString> known{"name", "sex",     "age",  "passport",   "nationality",
                                     "city", "address", "memo", "consumption"};
    if (!OnlyKnown(g, known, p, problem))
        return false;
    // A value that is not a string converts to an empty one and ends in the refusal below. An
    // absent member leaves the default, so it is not taken for male, which is 0.
    if (g.contains(QStringLiteral("sex"))) {
        const QString sex = g.value(QStringLiteral("sex")).toString();
        if (sex == QLatin1String("male"))
            r->Guest.Sex = 0;
        else if (sex == QLatin1String("female"))
            r->Guest.Sex = 1;
        else
            return Bad(problem, p + QStringLiteral("sex"));
    }
    // The chain stops at the first bad member, so one problem is reported even when several
    // members are wrong.
    return Text(g, QStringLiteral("name"), kMaxGuestName, &r->GuestName, p, problem)
           && Integer(g, QStringLiteral("age"), 0, 200, &r->Guest.Age, p, problem)
           && Integer(g, QStringLiteral("consumption"), 0, 100000000, &r->Guest.Consumption, p, problem)
           && Text(g, QStringLiteral("passport"), kMaxGuestField, &r->Guest.Passport, p, problem)
           && Text(g, QStringLiteral("nationality"), kMaxGuestField, &r->Guest.Nationality, p, problem)
           && Text(g, QStringLiteral("city"), kMaxGuestField, &r->Guest.City, p, problem)
           && Text(g, QStringLiteral("address"), kMaxAddress, &r->Guest.Address, p, problem)
           && Text(g, QStringLiteral("memo"), kMaxMemo, &r->Guest.Memo, p, problem);
}

QJsonArray KeysArray(const QList<TKeyMade>& made)
{
    QJsonArray keys;
    for (const TKeyMade& k : made)
        keys.append(QJsonObject{{QStringLiteral("card"), k.CardNo},
                                {QStringLiteral("sub"), k.SubNo},
                                {QStringLiteral("validUntil"), LocalDateTimeText(k.ValidUntil)}});
    return keys;
}

QString ProblemTitle(int status)
{
    // The title depends on the status alone; what went wrong in the particular case is in the
    // problem's detail.
    switch (status) {
    case 400: return QStringLiteral("The request does not read");
    case 401: return QStringLiteral("No valid token");
    case 403: return QStringLiteral("Not permitted");
    case 404: return QStringLiteral("Not found");
    case 405: return QStringLiteral("Method not allowed");
    case 408: return QStringLiteral("No card in time");
    case 409: return QStringLiteral("The encoder is busy");
    case 411: return QStringLiteral("Length required");
    case 413: return QStringLiteral("The request is too large");
    case 422: return QStringLiteral("The key is refused");
    case 429: return QStringLiteral("Too many requests");
    case 431: return QStringLiteral("The request head is too large");
    case 501: return QStringLiteral("Not implemented");
    case 505: return QStringLiteral("HTTP version not supported");
    default: return QStringLiteral("The request failed");
    }
}
}  // namespace

TWebProblem Problem(int status, const QString& key, const QStringList& values)
{
    TWebProblem p;
    p.Status = status;
    p.Key = key;
    // The text goes through LangFormat only when there are values to put into it.
    p.Detail = values.isEmpty() ? LangText(key) : LangFormat(LangText(key), values);
    return p;
}

QByteArray ProblemJson(const TWebProblem& problem)
{
    QJsonObject o;
    // The type names the kind of refusal by its message key; it is no address to fetch.
    o.insert(QStringLiteral("type"), QStringLiteral("urn:zuvuri:problem:") + problem.Key.toLower());
    o.insert(QStringLiteral("title"), ProblemTitle(problem.Status));
    o.insert(QStringLiteral("status"), problem.Status);
    o.insert(QStringLiteral("detail"), problem.Detail);
    o.insert(QStringLiteral("key"), problem.Key);
    // A request can fail after some of its keys were made. Listing them tells the client which
    // cards already exist; with none the member is left out.
    if (!problem.Made.isEmpty())
        o.insert(QStringLiteral("keys"), KeysArray(problem.Made));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool ParseLocalDateTime(const QString& text, QDate* date, QTime* time)
{
    const QString t = text.trimmed();
    // Ten characters are a date alone, yyyy-MM-dd. The time is then set to a null QTime, which
    // differs from midnight, so a caller can tell that no time was given.
    if (t.size() == 10) {
        *date = QDate::fromString(t, Qt::ISODate);
        *time = QTime();
        return date->isValid();
    }
    QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    // Sixteen characters are yyyy-MM-ddTHH:mm, the shortest form with a time. The "T" is tested
    // because the Qt parser alone is less strict about the separator.
    if (!dt.isValid() || t.size() < 16 || t.at(10) != QLatin1Char('T'))
        return false;
    // A text with "Z" or an offset is moved to local time, which can change the day: 23:30Z is
    // 01:30 on the next day two hours east of UTC. Date and time are therefore taken after the
    // conversion.
    if (dt.timeSpec() != Qt::LocalTime)
        dt = dt.toLocalTime();
    *date = dt.date();
    *time = dt.time();
    return true;
}

// The clock time is written as it stands in t, without an offset and without fractions of a
// second.
QString LocalDateTimeText(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }

bool ParseKeysBody(const QByteArray& body, const QDate& today, TKeyRequest* request, TWebProblem* problem)
{
    QJsonObject o;
    if (!ObjectOf(body, &o, problem))
        return false;
    static const QSet<QString> known{"room",        "arrival", "departure", "guest",
                                     "reservation", "count",   "extra",     "encoder"};
    if (!OnlyKnown(o, known, QString(), problem))
        return false;
    TKeyRequest r;
    r.Type = QStringLiteral("KR");
    // Stands when the body gives no arrival.
    r.Arrival = today;
    bool extra = false;
    // The checks run from left to right and stop at the first failure. A count of 0 or 256 is
    // refused, since the range is 1 to 255.
    if (!Room(o, &r.Room, problem) || !Flag(o, QStringLiteral("extra"), &extra, problem)
        || !Integer(o, QStringLiteral("count"), 1, kMaxKeys, &r.Keys, QString(), problem)
        || !Encoder(o, &r.Encoder, problem)
        || !Text(o, QStringLiteral("reservation"), kMaxGuestField, &r.Reservation, QString(), problem)
        || !Guest(o, &r, problem))
        return false;
    // The extra flag decides two things: the key type here and, below, whether the departure may
    // be left out.
    r.KeyType = extra ? TKeyType::Duplicate : TKeyType::New;
    if (o.contains(QStringLiteral("arrival"))) {
        QTime ignored;  // a stay begins on its day: now when it is today, else at Gust.CheckInTime
        if (!o.value(QStringLiteral("arrival")).isString()
            || !ParseLocalDateTime(o.value(QStringLiteral("arrival")).toString(), &r.Arrival, &ignored))
            return Bad(problem, QStringLiteral("arrival"));
    }
    // Another key for the current stay ends with it unless a departure is given.
    if (!Departure(o, !extra, &r, problem))
        return false;
    *request = r;
    return true;
}

bool ParseStayBody(const QString& room, const QByteArray& body, TKeyRequest* request, TWebProblem* problem)
{
    QJsonObject o;
    if (!ObjectOf(body, &o, problem))
        return false;
    static const QSet<QString> known{"departure", "encoder"};
    if (!OnlyKnown(o, known, QString(), problem))
        return false;
    // The room comes from the caller, so a "room" member in the body is refused as unknown.
    TKeyRequest r;
    r.Type = QStringLiteral("KM");
    r.Room = room;
    // A departure is mandatory here because it is the only thing about the stay that this body can
    // change.
    if (!Encoder(o, &r.Encoder, problem) || !Departure(o, true, &r, problem))
        return false;
    *request = r;
    return true;
}

bool ParseCheckOutQuery(const QString& room, const QUrlQuery& query, TKeyRequest* request, TWebProblem* problem)
{
    TKeyRequest r;
    r.Type = QStringLiteral("KD");
    r.Room = room;
    // Items are taken in order, so when a name is repeated the last value counts, though the
    // earlier ones must be valid too. An empty query is accepted and leaves the defaults.
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first == QLatin1String("encoder")) {
            bool ok = false;
            r.Encoder = item.second.toInt(&ok);
            // toInt gives 0 for text that is no number, so ok and the range are both tested before
            // the value is accepted.
            if (!ok || r.Encoder < 1 || r.Encoder > kPmsEncoders)
                return Bad(problem, item.first);
        } else if (item.first == QLatin1String("clearCard")) {
            // The comparison is exact: "TRUE" and "1" are refused. An absent parameter leaves
            // ClearCard at its default instead of setting it to 0.
            if (item.second == QLatin1String("true"))
                r.ClearCard = 1;
            else if (item.second == QLatin1String("false"))
                r.ClearCard = 0;
            else
                return Bad(problem, item.first);
        } else {
            return Bad(problem, item.first);
        }
    }
    *request = r;
    return true;
}

QByteArray KeysJson(const QList<TKeyMade>& made)
{
    // An empty list still gives a "keys" member with an empty array, unlike in a problem, where
    // the member is omitted.
    return QJsonDocument(QJsonObject{{QStringLiteral("keys"), KeysArray(made)}}).toJson(QJsonDocument::Compact);
}
