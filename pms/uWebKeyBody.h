#pragma once
// The bodies of the web key interface as plain code: the JSON of a key request, a new
// departure and a check-out read into the key request the keycard records give (so
// both interfaces run the same steps), the answers' JSON, and the problem document
// (RFC 9457) of a refusal: type, title, status, detail (the message text) and the
// message key. Nothing here trusts the body: every field is checked for its type and
// range, and an unknown field is refused by name.
#include "pms/uPmsLink.h"

#include <QByteArray>
#include <QJsonObject>
#include <QUrlQuery>

struct TWebProblem {
    int Status = 400;
    QString Key;           // the message key ("CARD_MSG_0051")
    QString Detail;        // its text with its values, in the language of the program folder
    QList<TKeyMade> Made;  // keys written before a later one failed (member "keys")
};

// The JSON of a problem document.
QByteArray ProblemJson(const TWebProblem& problem);
// A problem of a message key with its values.
TWebProblem Problem(int status, const QString& key, const QStringList& values = {});

// POST /v1/keys: room, arrival, departure, guest {name, sex, age, passport,
// nationality, city, address, memo, consumption}, reservation, count, extra, encoder.
// `today` is the arrival when none is given.
bool ParseKeysBody(const QByteArray& body, const QDate& today, TKeyRequest* request, TWebProblem* problem);
// PATCH /v1/stays/{room}: departure, encoder.
bool ParseStayBody(const QString& room, const QByteArray& body, TKeyRequest* request, TWebProblem* problem);
// DELETE /v1/stays/{room}?encoder=N&clearCard=true|false
bool ParseCheckOutQuery(const QString& room, const QUrlQuery& query, TKeyRequest* request, TWebProblem* problem);

// "2027-01-03" or "2027-01-03T14:00[:00]" local time (an offset or Z is turned into
// local time). A date alone leaves *time invalid.
bool ParseLocalDateTime(const QString& text, QDate* date, QTime* time);
QString LocalDateTimeText(const QDateTime& t);

// The answer of keys made: {"keys": [{"card", "sub", "validUntil"}, ...]}.
QByteArray KeysJson(const QList<TKeyMade>& made);
