#pragma once
// The outcome of an edit of a numbered setup row (building, room type, department,
// employee, lift).
#include "db/uStoreQueries.h"

enum class TSetupEdit {
    Ok,
    Full,       // every number below the limit is taken
    NameInUse,  // another row has the name (without regard to case)
    Missing,    // the row to change is not there
    Failed,     // a statement failed; the data module has shown its box
};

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
