#pragma once
// The outcome of an edit of a numbered setup row (building, room type, department,
// employee, lift).
#include "db/uStoreQueries.h"

enum class TSetupEdit {
    Ok,
    Full,       // every number below the limit is taken
    NameInUse,  // another row has the name (without regard to case)
    Missing,    // the row to change is not there
    NoName,     // the name is empty or blank
    NameFixed,  // the name differs from the stored one, and this edit keeps names
    InUse,      // other rows still belong to it (TRowsInUse says which); nothing deleted
    Failed,     // a statement failed (the answer's outcome says why)
};

// What still belongs to a row that was not deleted.
struct TRowsInUse {
    int Rooms = 0;
    int Lifts = 0;
    int Employees = 0;
};

// A name of nothing but blanks names nothing.
inline bool BlankName(const QString& name) { return name.trimmed().isEmpty(); }

// Ok when the name is free, NameInUse when it is taken, Failed when the check failed.
inline TSetupEdit NameEdit(TNameCheck check)
{
    switch (check) {
    case TNameCheck::Free: return TSetupEdit::Ok;
    case TNameCheck::Taken: return TSetupEdit::NameInUse;
    case TNameCheck::Failed: break;
    }
    return TSetupEdit::Failed;
}
