#pragma once
// zuvuri-admin: backup, restore and the operator log from the command line, as the
// operator given with --operator (see packaging/man/zuvuri-admin.txt). A command of a
// higher floor (export, reports/tool) is added to it where the command is assembled.
#include "config/uActionTag.h"
#include "config/uCommandRegistry.h"

#include <functional>

// True when the operator may run the action; else false with the reason. The command
// is given the command-line login of the tools (CheckCommandLineOperator,
// operators/uCommandLogin) where it is assembled.
using TOperatorCheck = std::function<bool(const QString& code, TActionTag action, QString* reason)>;

class TAdminTool {
public:
    // Adds the program's options (--home, --operator, --yes, --quiet, --password-file)
    // and backup, restore and log to the registry; check logs the operator in.
    TAdminTool(TCommandRegistry& registry, TOperatorCheck check);
    // A command run with the permission of the action, once the database of the
    // program folder is open and the operator logged in. Work that went on past a
    // failed statement (the operator log's row) ends with 1.
    void AddCommand(TCommandSpec spec, TActionTag action, TFunctionCommand::TWork work);

private:
    TCommandRegistry& m_registry;
    TOperatorCheck m_check;
};
