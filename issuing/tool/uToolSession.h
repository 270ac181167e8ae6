#pragma once
// One zuvuri-card command's session: the terminal prompter, the data module and the
// operator logged in with the action's permission.
#include "config/uActionTag.h"
#include "config/uCommand.h"
#include "db/udmMain.h"
#include "issuing/tool/uTerminalPrompter.h"

#include <QString>

class TToolSession {
public:
    // assumeYes answers every question with yes (--yes). The boxes are written to
    // standard error also under --quiet: a refusal's reason is among them.
    TToolSession(TCommandRun& run, bool assumeYes) : m_run(run), m_prompter(run.Err(), assumeYes) {}
    // Connects to the database of the program folder; false when it is not there (the
    // data module has said why).
    bool Connect()
    {
        m_dm.OpenExistingOnly();
        return m_dm.Create();
    }
    // Logs the operator of --operator in with the password as commands read it; 0 when
    // logged in, else the exit status (the reason has been written).
    int LogIn(TActionTag action);
    // Connect and LogIn.
    int Open(TActionTag action) { return Connect() ? LogIn(action) : 1; }

private:
    TCommandRun& m_run;
    TTerminalPrompter m_prompter;
    TdmMain m_dm;
};
