// A restore that is killed: restores SOURCE into the database and, at its KILL_AT-th
// progress report whose detail ends with MARK (any report when MARK is empty), kills
// itself and every process it started (kill -9 of its process group).
//   db_restore_victim KILL_AT MARK SOURCE sqlite FILE
//   db_restore_victim KILL_AT MARK SOURCE pg NAME HOST:PORT USER   (password: ZV_PG_PASSWORD)
#include "config/uSettings.h"
#include "db/uBackup.h"
#include "db/udmMain.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    setpgid(0, 0);  // the tools it starts share its group
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 6)
        return 2;
    const int killAt = a.at(1).toInt();
    const QString mark = a.at(2);
    TSettings& s = Settings();
    if (a.at(4) == QLatin1String("sqlite")) {
        s.DatabaseType = 0;
        s.LocalDatabaseFile = a.at(5);
    } else if (a.size() >= 8) {
        s.DatabaseType = 1;
        s.ServerDatabase = a.at(5);
        s.ServerHosts = a.at(6);
        s.ServerUser = a.at(7);
        s.ServerPassword = qEnvironmentVariable("ZV_PG_PASSWORD");
    } else {
        return 2;
    }
    TdmMain dm;
    if (!dm.ConnectDatabase(s.DatabaseType))
        return 3;
    int reports = 0;
    QString error;
    const bool ok = RestoreDatabaseFrom(a.at(3), &error, [&](int, const QString& detail) {
        if (!mark.isEmpty() && !detail.endsWith(mark))
            return;
        if (++reports == killAt)
            kill(0, SIGKILL);
    });
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return ok ? 0 : 1;
}
