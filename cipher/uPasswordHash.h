#pragma once
// Operator passwords are kept as salted slow hashes (Argon2id through libsodium).
// The operator code is part of what is hashed, so a password only opens the exact
// code it was set for, as the older code-keyed cipher did.
#include <QString>

// The hash of a password for an operator code (fits the 128-character column).
QString HashOperatorPassword(const QString& operatorCode, const QString& password);
// True when the stored text is a hash made by HashOperatorPassword.
bool IsPasswordHash(const QString& stored);
// Checks a typed password against a stored hash. False for anything that is not a hash.
bool VerifyOperatorPassword(const QString& stored, const QString& operatorCode, const QString& password);
