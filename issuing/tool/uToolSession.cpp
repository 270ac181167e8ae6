/*
 * Checks --operator for the action; a refusal writes its message and gives Fail's status.
 */
#include "issuing/tool/uToolSession.h"

#include "operators/uCommandLogin.h"

int TToolSession::LogIn(TActionTag action)
{
    QString message;
    if (!CheckCommandLineOperator(m_run.Value(QStringLiteral("--operator")), action, &message))
        return m_run.Fail(message);
    return 0;
}
