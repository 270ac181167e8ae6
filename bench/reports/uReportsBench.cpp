// The data query, reports and backup on a database of ten years of a large hotel:
// 3.6 million issued cards, 10 million lock opening records, 1 million patrol
// records, 2,000 rooms and 100,000 log lines. Prints, for each page of the data
// query, the time until its first 1000 rows are shown in the dialog and the time of
// the bare query read to the end; a 10,000-row report written as PDF; a backup
// against the bare VACUUM INTO / pg_dump -Fc.
//
//   bench_reports [--sqlite FILE] [--no-server]
//
// The SQLite file (default /tmp/zv-bench-reports/hotel.db) is made on the first run
// and kept for the next ones; it is never part of the source tree or of ctest. The
// server database is made on the test server of ZV_PG_HOST ... when one is named.
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/uBackup.h"
#include "db/udmMain.h"
#include "reports/uDataQuery.h"
#include "reports/uReportRender.h"
#include "reports/ui/ufrmData.h"
#include "tests/common/uBackend.h"
#include "tests/common/uTestHome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

namespace {
constexpr qint64 kCards = 3600000;
constexpr qint64 kOpenings = 10000000;
constexpr qint64 kPatrols = 1000000;

double Ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

bool Exec(const QString& sql)
{
    QSqlQuery q = dmMain()->NewQuery();
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "failed: %s\n%s\n", qPrintable(sql.left(200)), qPrintable(q.lastError().text()));
    return false;
}

// Numbers 1..n as a row source: generate_series on the server, a recursive CTE on SQLite.
QString Series(bool server, qint64 n)
{
    return server ? QStringLiteral("generate_series(1, %1) as g(n)").arg(n)
                  : QStringLiteral("(with recursive s(n) as (select 1 union all select n + 1 from s where n < %1)"
                                   " select n from s) as g")
                        .arg(n);
}

QString Mod(bool server, const QString& a, int b)
{
    Q_UNUSED(server);
    return QStringLiteral("(%1 % %2)").arg(a).arg(b);
}

QString Pad(bool server, const QString& expr, int width)
{
    return server ? QStringLiteral("lpad((%1)::text, %2, '0')").arg(expr).arg(width)
                  : QStringLiteral("substr('000000000000' || (%1), -%2, %2)").arg(expr).arg(width);
}

QString Text(bool server, const QString& expr) { return server ? QStringLiteral("(%1)::text").arg(expr) : expr; }

// A time of the ten years from a row number: "YY-MM-DD HH:MM:SS" or the long form.
QString TimeOf(bool server, const QString& n, qint64 rows, bool shortYear)
{
    const QString seconds = server ? QStringLiteral("((%1)::bigint * 315360000 / %2)").arg(n).arg(rows)
                                   : QStringLiteral("(%1 * 315360000 / %2)").arg(n).arg(rows);
    if (server)
        return QStringLiteral("to_char(timestamp '2015-01-01' + %1 * interval '1 second', '%2')")
            .arg(seconds, shortYear ? "YY-MM-DD HH24:MI:SS" : "YYYY-MM-DD HH24:MI:SS");
    return QStringLiteral("strftime('%1', 1420070400 + %2, 'unixepoch')")
        .arg(shortYear ? "%y-%m-%d %H:%M:%S" : "%Y-%m-%d %H:%M:%S", seconds);
}

bool Generate(bool server)
{
    std::fprintf(stderr, "making the ten-year database (%s) ...\n", server ? "PostgreSQL" : "SQLite");
    QElapsedTimer t;
    t.start();
    const QString room = QStringLiteral("'001' || %1 || %2 || '000'");
    auto roomCode = [&](const QString& n) {
        return room.arg(Pad(server, Mod(server, n, 20) + " + 1", 3), Pad(server, Mod(server, n + " / 20", 100) + " + 1", 3));
    };
    TTransaction tr;
    bool ok = Exec("insert into zqBlock(block_no, block_name) values(1, 'Main')")
              && Exec("insert into zqOperator(oper_code,oper_name,oper_pwd,oper_popedom) values('7','Mia','x','x')");
    ok = ok && Exec(QStringLiteral("insert into zqRoom(block_no,floor_no,room_code,room_name,lock_no,lock_type,lock_range,passage)"
                                   " select 1, %1 + 1, %2, %3, n, 0, '', 0 from %4")
                        .arg(Mod(server, "(n - 1)", 20), roomCode("(n - 1)"), Text(server, "n + 100"), Series(server, 2000)));
    // Guest cards mostly (numbered per room), 3 % relets; staff and security cards
    // numbered once each.
    const QString type = QStringLiteral("case when %1 < 3 then 14 when %1 < 6 then 28 when %1 < 8 then 32 else 27 end")
                             .arg(Mod(server, "n", 100));
    ok = ok && Exec(QStringLiteral("insert into zqCard(card_type,card_no,subcard_no,emp_name,room_code,expire_time,"
                                   "oper_code,oper_time,guest_checkintime,guest_sex,guest_passport) "
                                   "select %1, case when %8 < 3 or %8 >= 8 then n / 2000 else n end, 0, 'Guest ' || %2, %3, %4, '7', %5, %5,"
                                   " %6, 'P' || %2 from %7")
                        .arg(type, Text(server, "n"), roomCode("(n - 1)"), TimeOf(server, "n + 86400", kCards, false),
                             TimeOf(server, "n", kCards, false), Mod(server, "n", 2), Series(server, kCards),
                             Mod(server, "n", 100)));
    ok = ok && Exec(QStringLiteral("insert into zqOpenRecord(room_code,card_type,card_no,subcard_no,card_holder,open_flag,"
                                   "open_time) select %1, 27, n / 5556, 0, 'Guest ' || %2, 170, %3 from %4")
                        .arg(roomCode("(n / 3 - 1)"), Text(server, "n / 3"), TimeOf(server, "n", kOpenings, true),
                             Series(server, kOpenings)));
    ok = ok && Exec(QStringLiteral("insert into zqpatrolrecords(card_type,card_no,subcard_no,card_holder,room_code,"
                                   "patrol_flag,patrol_time) select 32, %1 * 100 + 6, 0, 'Guard', %2, 1, %3 from %4")
                        .arg(Mod(server, "n", 30000), Text(server, "n % 2000"), TimeOf(server, "n", kPatrols, true),
                             Series(server, kPatrols)));
    ok = ok && Exec(QStringLiteral("insert into zqLog(log_time,log_description,log_operator,log_computer)"
                                   " select %1, 'Guest card issued', 'Mia', 'desk' from %2")
                        .arg(TimeOf(server, "n", 100000, false), Series(server, 100000)));
    ok = ok && tr.Commit();
    if (ok)
        Exec(server ? "analyze" : "analyze");
    std::fprintf(stderr, "made in %.0f s\n", Ms(t) / 1000);
    return ok;
}

double Median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

double BareQuery(TDataPage page)
{
    TSqlPart sql;
    BuildDataPageSQL(page, {}, &sql);
    QElapsedTimer t;
    t.start();
    QSqlQuery q = dmMain()->NewQuery();
    q.setForwardOnly(true);
    if (!dmMain()->OpenSQL(q, sql.sql, sql.params))
        return -1;
    int rows = 0;
    while (q.next()) {
        for (int i = 0; i < q.record().count(); ++i)
            q.value(i).toString();
        ++rows;
    }
    return Ms(t);
}

void MeasurePages(const char* kind)
{
    TfrmData dlg;
    dlg.show();
    for (const TDataPageInfo& info : DataPages()) {
        QVector<double> shown, bare;
        for (int i = 0; i < 3; ++i) {
            bare << BareQuery(info.page);
            QElapsedTimer t;
            t.start();
            dlg.ShowPage(info.page);
            QApplication::processEvents();
            shown << Ms(t);
        }
        std::printf("%-10s %-9s rows %5d  shown %8.1f ms  bare query %8.1f ms  ratio %.2f\n", kind,
                    qPrintable(info.commandName), dlg.List(info.page)->topLevelItemCount(), Median(shown), Median(bare),
                    Median(shown) / qMax(0.001, Median(bare)));
        std::fflush(stdout);
    }
}

void MeasureReport(const char* kind, const QString& dir)
{
    TSqlPart sql;
    BuildDataPageSQL(TDataPage::Entry, {}, &sql);
    sql.sql.replace(QStringLiteral("limit 1000"), QStringLiteral("limit 10000"));
    QSqlQuery q = dmMain()->NewQuery();
    q.setForwardOnly(true);
    dmMain()->OpenSQL(q, sql.sql, sql.params);
    TReportData data;
    data.title = DataPageTitle(TDataPage::Entry);
    const QStringList captions = DataColumnCaptions(TDataPage::Entry);
    for (int i = 0; i < captions.size(); ++i)
        data.columns << TReportColumn{captions.at(i), DataPageInfo(TDataPage::Entry).columns.at(i).width, Qt::AlignLeft};
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < captions.size(); ++i)
            row << q.value(i).toString();
        data.rows << row;
    }
    QElapsedTimer t;
    t.start();
    const TReportLayout layout = GenerateLayout(data, QStringLiteral("2024-01-01 00:00"));
    QString error;
    const bool ok = WriteReportPdf(dir + "/report.pdf", layout, data, true, &error);
    std::printf("%-10s report of %d rows to PDF: %.0f ms (%s, %lld bytes)\n", kind, int(data.rows.size()), Ms(t),
                ok ? "written" : qPrintable(error), QFileInfo(dir + "/report.pdf").size());
}

void MeasureBackup(const char* kind, bool server, const QString& dir)
{
    QElapsedTimer t;
    t.start();
    double bare = -1;
    if (server) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PGPASSWORD", Settings().LoginPWD);
        p.setProcessEnvironment(env);
        const QStringList hostPort = Settings().SQLServer.split(':');
        p.start("pg_dump", {"-Fc", "-h", hostPort.value(0), "-p", hostPort.value(1), "-U", Settings().LoginUID, "-f",
                            dir + "/bare.dump", Settings().MsSQL});
        p.waitForFinished(-1);
        bare = p.exitCode() == 0 ? Ms(t) : -1;
    } else {
        QFile::remove(dir + "/bare.db");
        QSqlQuery q = dmMain()->NewQuery();
        q.prepare("vacuum into ?");
        q.addBindValue(dir + "/bare.db");
        bare = q.exec() ? Ms(t) : -1;
    }
    t.restart();
    QString error;
    const bool ok = BackupDatabaseTo(dir + "/backup." + BackupExtension(server), &error);
    const double backup = Ms(t);
    std::printf("%-10s backup %.0f ms (%s), bare %s %.0f ms, ratio %.2f, %lld bytes\n", kind, backup,
                ok ? "checked" : qPrintable(error), server ? "pg_dump -Fc" : "VACUUM INTO", bare, backup / bare,
                QFileInfo(dir + "/backup." + BackupExtension(server)).size());
    std::fflush(stdout);
}

void RunOn(const char* kind, bool server, const QString& dir)
{
    MeasurePages(kind);
    MeasureReport(kind, dir);
    MeasureBackup(kind, server, dir);
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    QString file = QStringLiteral("/tmp/zv-bench-reports/hotel.db");
    const int at = args.indexOf("--sqlite");
    if (at >= 0 && at + 1 < args.size())
        file = args.at(at + 1);
    const bool noServer = args.contains("--no-server");

    TTestHome home(true);
    home.UseLanguage(QStringLiteral("English.ini"));
    QTemporaryDir out;
    {
        TdmMain dm;
        QDir().mkpath(QFileInfo(file).absolutePath());
        const bool fresh = !QFileInfo::exists(file);
        Settings().DatabaseType = 0;
        Settings().MsAccess = file;
        if (!dm.ConnectDatabase(0))
            return 1;
        if (fresh && !Generate(false)) {
            dm.CloseDatabase();
            QFile::remove(file);
            return 1;
        }
        RunOn("SQLite", false, out.path());
    }
    if (!noServer && PgAvailable()) {
        TBackendDatabase database(TBackend::Postgres, QStringLiteral("zv_bench_reports"));
        TdmMain dm;
        if (!database.Open(dm, QString()) || !Generate(true))
            return 1;
        RunOn("PostgreSQL", true, out.path());
    }
    return 0;
}
