/*
 * Issues, lists, revokes and looks up the rows of zqApiToken. Add hands the plain secret to its
 * caller and stores only the hash; Find hashes what a request presents and searches for the same
 * text, so both go through ApiTokenHash. Rights are a bit set in memory and words in the table,
 * converted by ApiRightsText and ParseApiRights. Add and Revoke write the row and its operator log
 * entry under one transaction and report Failed unless the commit succeeds.
 */
#include "pms/uApiTokenStore.h"

#include "db/uOperatorLog.h"
#include "db/udmMain.h"
#include "operators/uOperatorStore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace {
constexpr int kSecretBytes = 32;
// The position is the bit: index 0, 1 and 2 stand for 1, 2 and 4 of TApiRight, so the order here
// must follow that enum.
const char* const kRightWords[] = {"keys", "checkout", "read"};

// 256 random bits from the system's generator, URL-safe.
QString NewSecret()
{
    QByteArray bytes(kSecretBytes, Qt::Uninitialized);
    // generate fills whole quint32 values, so kSecretBytes must stay a multiple of 4; 32 bytes are
    // 8 values and become 43 base64 characters after the prefix.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    return QStringLiteral("zvk_")
           + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool ValidName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9._-]{1,40}$"));
    return re.match(name).hasMatch();
}

// The stored name of a token, found letter case ignored; empty when there is none.
TFind StoredName(const QString& name, QString* stored)
{
    QSqlQuery q = dmMain()->NewQuery();
    if (!OpenSQL(q, QStringLiteral("select token_name from zqApiToken where lower(token_name) = ?"), {name.toLower()}))
        return TFind::Failed;
    if (!q.next())
        return TFind::Missing;
    *stored = q.value(0).toString();
    return TFind::Found;
}

// Reads columns by position: a select passed here must keep the order name, operator, rights,
// created, revoked.
TApiToken TokenOf(const QSqlQuery& q)
{
    TApiToken t;
    t.Name = q.value(0).toString();
    t.OperatorCode = q.value(1).toString();
    ParseApiRights(q.value(2).toString(), &t.Rights);
    t.Created = q.value(3).toString();
    t.Revoked = q.value(4).toString();
    return t;
}
}  // namespace

QString ApiRightsText(int rights)
{
    QStringList words;
    for (int i = 0; i < 3; ++i)
        if (rights & (1 << i))
            words << QLatin1String(kRightWords[i]);
    return words.join(QLatin1Char(','));
}

bool ParseApiRights(const QString& text, int* rights)
{
    // Collected apart, so *rights is untouched when a word is unknown; "read, Keys" gives 4 | 1 =
    // 5, and an empty text gives 0 and true.
    int out = 0;
    for (const QString& word : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int bit = 0;
        for (int i = 0; i < 3; ++i)
            if (word.trimmed().compare(QLatin1String(kRightWords[i]), Qt::CaseInsensitive) == 0)
                bit = 1 << i;
        if (bit == 0)
            return false;
        out |= bit;
    }
    *rights = out;
    return true;
}

QString ApiTokenHash(const QString& secret)
{
    // Unsalted, so that equal secrets give equal text and Find can search by it.
    return QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

TTokenEdit TApiTokenStore::Add(const QString& name, const QString& operatorCode, int rights, QString* secret)
{
    if (!ValidName(name))
        return TTokenEdit::BadName;
    TOperatorRow oper;
    switch (FindOperator(operatorCode, &oper)) {
    case TFind::Found: break;
    case TFind::Missing: return TTokenEdit::NoOperator;
    default: return TTokenEdit::Failed;
    }
    QString stored;
    // Revoked rows count too, so the name of a revoked token stays taken.
    switch (StoredName(name, &stored)) {
    case TFind::Found: return TTokenEdit::NameInUse;
    case TFind::Failed: return TTokenEdit::Failed;
    case TFind::Missing: break;
    }
    const QString token = NewSecret();
    TTransaction tx;
    // The code comes from the operator's row, not from the caller's spelling. *secret is set only
    // after the commit, so a failed Add gives out no token.
    if (!RunSQL(QStringLiteral("insert into zqApiToken (token_name, token_hash, oper_code, token_rights, created_time)"
                               " values (?, ?, ?, ?, ?)"),
                {name, ApiTokenHash(token), oper.code, ApiRightsText(rights), NowText()})
        || !WriteOperatorLog(QStringLiteral("LOG_0057"), {name, oper.code, ApiRightsText(rights)}) || !tx.Commit())
        return TTokenEdit::Failed;
    *secret = token;
    return TTokenEdit::Ok;
}

bool TApiTokenStore::List(QList<TApiToken>* tokens)
{
    tokens->clear();
    QSqlQuery q = dmMain()->NewQuery();
    if (!OpenSQL(q, QStringLiteral("select token_name, oper_code, token_rights, created_time, revoked_time"
                                   " from zqApiToken order by token_name")))
        return false;
    while (q.next())
        *tokens << TokenOf(q);
    return true;
}

TTokenEdit TApiTokenStore::Revoke(const QString& name)
{
    QString stored;
    switch (StoredName(name, &stored)) {
    case TFind::Found: break;
    case TFind::Missing: return TTokenEdit::Missing;
    case TFind::Failed: return TTokenEdit::Failed;
    }
    TTransaction tx;
    // Uses the stored spelling because this comparison has no lower(); the null test keeps the
    // first revocation time when a token is revoked again.
    if (!RunSQL(QStringLiteral("update zqApiToken set revoked_time = ? where token_name = ? and revoked_time is null"),
                {NowText(), stored})
        || !WriteOperatorLog(QStringLiteral("LOG_0058"), {stored}) || !tx.Commit())
        return TTokenEdit::Failed;
    return TTokenEdit::Ok;
}

bool TApiTokenStore::Find(const QString& secret, TApiToken* token, bool* failed)
{
    *failed = false;
    QSqlQuery q = dmMain()->NewQuery();
    if (!OpenSQL(q,
                 QStringLiteral("select token_name, oper_code, token_rights, created_time, revoked_time"
                                " from zqApiToken where token_hash = ? and revoked_time is null"),
                 {ApiTokenHash(secret)})) {
        *failed = true;
        return false;
    }
    // Unknown and revoked secrets end here alike, with *failed still false.
    if (!q.next())
        return false;
    *token = TokenOf(q);
    return true;
}
