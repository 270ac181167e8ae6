#pragma once
// The tokens of the web key interface (zqApiToken). A token is made once, shown once
// and kept only as its SHA-256: it is a long random secret, so a fast hash is enough
// and a request is looked up by it at once. Each token acts as its operator, whose
// code and permissions are read again for every request, and holds rights of its own
// on top (a token for a kiosk that may only read rooms, say).
#include <QList>
#include <QString>
#include <QStringList>

// What a token may do besides what its operator may: make and extend keys, check
// rooms out, read rooms and encoders.
enum class TApiRight : int { Keys = 1, Checkout = 2, Read = 4 };
constexpr int kAllApiRights = 7;

// "keys,checkout,read" from a set of rights and back; false for an unknown word.
QString ApiRightsText(int rights);
bool ParseApiRights(const QString& text, int* rights);

struct TApiToken {
    QString Name;
    QString OperatorCode;
    int Rights = kAllApiRights;
    QString Created;  // "YYYY-MM-DD HH:MM:SS"
    QString Revoked;  // empty while it is valid
};

enum class TTokenEdit { Ok, BadName, NameInUse, NoOperator, Missing, Failed };

class TApiTokenStore {
public:
    // A new token NAME for the operator (found letter case ignored); *secret is the
    // token itself, never stored. NAME: 1 to 40 letters, digits, '.', '-' or '_'.
    static TTokenEdit Add(const QString& name, const QString& operatorCode, int rights, QString* secret);
    // Every token, valid and revoked, in name order.
    static bool List(QList<TApiToken>* tokens);
    // The token can no longer be used; its row stays.
    static TTokenEdit Revoke(const QString& name);
    // The valid token whose secret this is. False when there is none (or the query
    // failed: *failed says which).
    static bool Find(const QString& secret, TApiToken* token, bool* failed);
};

// The stored form of a secret: its SHA-256 in lower-case hex.
QString ApiTokenHash(const QString& secret);
