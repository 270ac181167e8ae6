#include "issuing/tool/uToolSession.h"

#include "operators/uCommandLogin.h"

int TToolSession::LogIn(const QString& operatorCode, TActionTag action)
{
    QString message;
    const QString password = ReadCommandPassword(QStringLiteral("Password: "));
    if (LoginForCommand(operatorCode, password, action, &message) != TCommandLogin::Ok) {
        m_err << "zuvuri-card: " << message << Qt::endl;
        return 1;
    }
    return 0;
}
