#include "issuing/tool/uToolSession.h"

#include "operators/uCommandLogin.h"

int TToolSession::LogIn(const QString& operatorCode, TActionTag action)
{
    QString message;
    if (!CheckCommandLineOperator(operatorCode, action, &message)) {
        m_err << "zuvuri-card: " << message << Qt::endl;
        return 1;
    }
    return 0;
}
