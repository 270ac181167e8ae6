#pragma once
// The outcome of an edit of a numbered setup row (department, employee, lift).
enum class TSetupEdit {
    Ok,
    Full,       // every number below the limit is taken
    NameInUse,  // another row has the name (without regard to case)
    Missing,    // the row to change is not there
    Failed,     // a statement failed; the data module has shown its box
};
