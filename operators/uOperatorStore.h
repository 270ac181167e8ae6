#pragma once
// Operators as stored in zqOperator: finding one by code, checking a typed password,
// reading the permission string, and changing a password. No windows here.
#include "db/udmMain.h"
#include <QList>
#include <QString>

struct TOperatorRow {
    QString code;
    QString name;
    QString password;  // stored form: a password hash, or the older enciphered hex text
    QString popedom;   // enciphered hex text of the 60-character permission string
};

enum class TLoginCheck {
    Ok,
    Failed,         // the operators could not be read
    UnknownCode,    // no row with this code, letter case ignored
    WrongPassword,  // the password does not match, or its stored form does not decipher
};

// The row whose code equals the typed one without regard to letter case.
TStoreAnswer<TFind> FindOperator(const QString& typedCode, TOperatorRow* row);
// Every operator in code order, without the password.
TStoreResult ReadOperators(QList<TOperatorRow>* rows);
// Checks a login as typed. On Ok the row is filled and the permission string is
// deciphered with the typed code (empty, with the warning "SYS_MSG_0006" in the
// answer's outcome, when it does not decipher). A password still in the older
// enciphered form is rewritten as a hash once it has been accepted. The outcome also
// holds the failure of the log or of the rewrite, after which the login goes on.
TStoreAnswer<TLoginCheck> CheckLogin(const QString& typedCode, const QString& password, TOperatorRow* row, QString* popedom);
// Stores a new password for the operator code (hashed); refused with "SYS_MSG_0033"
// when the operator is gone, failed when the row could not be updated.
TStoreResult ChangePassword(const QString& code, const QString& newPassword);
// The permission string of a stored row, deciphered with the code as key.
QString DecodePopedom(const QString& stored, const QString& code, bool* ok);
