#pragma once
// Operators as stored in zqOperator: finding one by code, checking a typed password,
// reading the permission string, and changing a password. No windows here.
#include <QList>
#include <QString>

struct TOperatorRow {
    QString code;
    QString name;
    QString password;  // stored form: a password hash, or the older enciphered hex text
    QString popedom;   // enciphered hex text of the 60-character permission string
};

enum class TOperatorFind {
    Found,
    Missing,
    Failed,  // the query failed (the data module has shown its box)
};

enum class TLoginCheck {
    Ok,
    Failed,         // the operators could not be read (the data module has shown its box)
    UnknownCode,    // no row with this code, letter case ignored
    WrongPassword,  // the password does not match, or its stored form does not decipher
};

// The row whose code equals the typed one without regard to letter case.
TOperatorFind FindOperator(const QString& typedCode, TOperatorRow* row);
// Every operator in code order, without the password. False when the query
// failed (the data module has shown its box).
bool ReadOperators(QList<TOperatorRow>* rows);
// Checks a login as typed. On Ok the row is filled and the permission string is
// deciphered with the typed code (empty, with "SYS_MSG_0006" shown, when it does
// not decipher). A password still in the older enciphered form is rewritten as a
// hash once it has been accepted.
TLoginCheck CheckLogin(const QString& typedCode, const QString& password, TOperatorRow* row, QString* popedom);
// Stores a new password for the operator code (hashed). Returns false, after the
// error box, when the row could not be updated.
bool ChangePassword(const QString& code, const QString& newPassword);
// The permission string of a stored row, deciphered with the code as key.
QString DecodePopedom(const QString& stored, const QString& code, bool* ok);
