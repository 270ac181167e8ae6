#include "cipher/uPasswordHash.h"

#include <sodium.h>

namespace {
bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray Material(const QString& code, const QString& password)
{
    return code.toUtf8() + QByteArray(1, '\0') + password.toUtf8();
}
}  // namespace

QString HashOperatorPassword(const QString& operatorCode, const QString& password)
{
    if (!SodiumReady())
        return QString();
    char out[crypto_pwhash_STRBYTES];
    const QByteArray m = Material(operatorCode, password);
    // Interactive limits: a login stays well under a second on a desk computer.
    if (crypto_pwhash_str(out, m.constData(), static_cast<unsigned long long>(m.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool VerifyOperatorPassword(const QString& stored, const QString& operatorCode, const QString& password)
{
    if (!SodiumReady() || !IsPasswordHash(stored))
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray m = Material(operatorCode, password);
    return crypto_pwhash_str_verify(s.constData(), m.constData(), static_cast<unsigned long long>(m.size())) == 0;
}
