#pragma once
// One zuvuri-card command's session: the terminal prompter, the data module and the
// operator logged in with the action's permission.
#include "config/uActionTag.h"
#include "db/udmMain.h"
#include "issuing/tool/uTerminalPrompter.h"

#include <QString>
#include <QTextStream>

class TToolSession {
public:
    TToolSession(QTextStream& err, bool assumeYes) : m_err(err), m_prompter(err, assumeYes) {}
    // Connects to the database of the program folder; false when it is not there (the
    // data module has said why).
    bool Connect()
    {
        m_dm.OpenExistingOnly();
        return m_dm.Create();
    }
    // Logs the operator in with the password as commands read it; 0 when logged in,
    // else the exit code (the reason has been written).
    int LogIn(const QString& operatorCode, TActionTag action);
    // Connect and LogIn.
    int Open(const QString& operatorCode, TActionTag action) { return Connect() ? LogIn(operatorCode, action) : 1; }

private:
    QTextStream& m_err;
    TTerminalPrompter m_prompter;
    TdmMain m_dm;
};
