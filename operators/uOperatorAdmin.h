#pragma once
// Adding, changing and removing operators in zqOperator. Codes and names are
// compared without regard to letter case; every value is bound, never pasted.
#include "db/uStoreQueries.h"

#include <QString>

enum class TOperatorEdit {
    Ok,
    DuplicateCode,  // "SYS_MSG_0031"
    DuplicateName,  // "SYS_MSG_0032"
    UnknownCode,    // "SYS_MSG_0033"
    NoCodeOrName,   // the code or the name is blank
    LoggedIn,       // the operator to delete is the one logged in
    Failed,         // a statement or query failed
};

class TOperatorAdmin {
public:
    // A new operator whose first password is its own code. A blank code or name gives
    // NoCodeOrName.
    static TStoreAnswer<TOperatorEdit> Add(const QString& code, const QString& name, const QString& popedom);
    // New name and permission string of the operator with this code; the password
    // stays as it is.
    static TStoreAnswer<TOperatorEdit> Modify(const QString& code, const QString& name, const QString& popedom);
    // Deletes the operator with this code, unless it is loggedInCode (letter case
    // ignored): removing the operator at work would leave a session nobody can log
    // back into.
    static TStoreAnswer<TOperatorEdit> Delete(const QString& code, const QString& loggedInCode);
    // Whether some operator already has this name, letter case ignored; Failed when
    // the operators could not be read.
    static TStoreAnswer<TNameCheck> NameTaken(const QString& name);
};
