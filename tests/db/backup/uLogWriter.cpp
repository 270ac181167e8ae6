// A second program on the same database file, as the command-line tools are: writes
// COUNT rows "writer N" into the operator log table, each through a connection of its
// own (opened, written, closed), PAUSE_MS apart. A row that cannot be written is
// tried again on the next connection; exit 1 when one never could be.
//   db_log_writer FILE COUNT PAUSE_MS
#include "config/uSettings.h"
#include "db/udmMain.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4)
        return 2;
    Settings().DatabaseType = 0;
    Settings().LocalDatabaseFile = a.at(1);
    const int count = a.at(2).toInt();
    const int pause = a.at(3).toInt();
    for (int n = 0, failures = 0; n < count;) {
        bool written = false;
        {
            TdmMain dm;
            written = dm.ConnectDatabase(0) &&
                      dm.RunSQL(QStringLiteral("insert into zqLog(log_time,log_description,log_operator,log_computer)"
                                               " values(?,?,?,?)"),
                                {NowText(), QStringLiteral("writer %1").arg(n), QStringLiteral("op"), QStringLiteral("tool")});
            dm.CloseDatabase();
        }
        if (written) {
            ++n;
        } else if (++failures > 200) {
            std::fprintf(stderr, "row %d could not be written\n", n);
            return 1;
        }
        QThread::msleep(pause);
    }
    return 0;
}
