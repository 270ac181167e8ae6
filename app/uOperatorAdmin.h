#pragma once
// Adding, changing and removing operators in zqOperator. Codes and names are
// compared without regard to letter case; every value is bound, never pasted.
#include <QString>

enum class TOperatorEdit {
    Ok,
    DuplicateCode,  // "SYS_MSG_0031"
    DuplicateName,  // "SYS_MSG_0032"
    UnknownCode,    // "SYS_MSG_0033"
    Failed,         // the statement failed (its error box has been shown)
};

class TOperatorAdmin {
public:
    // A new operator whose first password is its own code.
    static TOperatorEdit Add(const QString& code, const QString& name, const QString& popedom);
    // New name and permission string of the operator with this code; the password
    // stays as it is.
    static TOperatorEdit Modify(const QString& code, const QString& name, const QString& popedom);
    static TOperatorEdit Delete(const QString& code);
    // True when some operator already has this name, letter case ignored.
    static bool NameTaken(const QString& name);
};
