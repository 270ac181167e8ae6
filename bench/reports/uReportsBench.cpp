// The data query, reports and backup on the ten-year database (bench/tenyears: the
// largest hotel with 3.6 million cards, 10 million opening records, 1 million patrol
// records and 1 million log rows). Prints, for each page of the data query, the time
// until its first 1000 rows are shown in the dialog and the time of the bare query
// read to the end; a 10,000-row report written as PDF; a backup against the bare
// VACUUM INTO / pg_dump -Fc, and on the local file its restore against sqlite3's
// .restore.
//
//   bench_reports [--tenth] [--dir=FOLDER] [--no-server] [--no-pages] [--no-report] [--no-backup]
//
// The databases are the ones bench_tenyears --make makes (in <build>/bench/tenyears,
// never in the source tree or in ctest); a missing one is made first.
#include "bench/tenyears/uTenYears.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/uBackup.h"
#include "db/udmMain.h"
#include "reports/uDataQuery.h"
#include "reports/uReportRender.h"
#include "db/ui/uRowListModel.h"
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
// Taken from nanoseconds to keep the fraction; elapsed() would give whole milliseconds, too coarse
// for the quick pages.
double Ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Sorts its own copy, so the caller's order is kept. The vector must not be empty. Of 9, 5 and 7
// it returns 7; with an even count it takes the upper of the two middle values.
double Median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Times the page's own SQL without the dialog. Each field of each row is fetched and turned into
// text, because a driver may hand over rows only as they are read. Returns -1 when the query
// cannot be opened.
double BareQuery(TDataPage page)
{
    TSqlPart sql;
    BuildDataPageSQL(page, {}, &sql);
    QElapsedTimer t;
    t.start();
    QSqlQuery q = dmMain()->NewQuery();
    // Has to be set before the query is executed; it spares the driver from caching rows for
    // moving backwards.
    q.setForwardOnly(true);
    if (!dmMain()->OpenSQL(q, sql.sql, sql.params))
        return -1;
    const int fields = q.record().count();
    while (q.next())
        for (int i = 0; i < fields; ++i)
            q.value(i).toString();
    return Ms(t);
}

void MeasurePages(const char* kind)
{
    TfrmData dlg;
    dlg.show();
    for (const TDataPageInfo& info : DataPages()) {
        QVector<double> shown, read, bare;
        // Three rounds and their median, so that one slow run does not decide the figure. The bare
        // query goes first in each round, so the dialog reads data that the database has just had
        // in use.
        for (int i = 0; i < 3; ++i) {
            bare << BareQuery(info.page);
            QElapsedTimer t;
            t.start();
            dlg.ShowPage(info.page);
            read << Ms(t);
            // ShowPage returns once its work is done, but painting waits in the event queue.
            // Handling the events here makes "shown" include it, so it is at least as long as
            // "read".
            QApplication::processEvents();
            shown << Ms(t);
        }
        // The lower bound on the divisor prevents a division by zero. It also applies to the -1 of
        // a failed bare query, which then shows as a huge ratio.
        std::printf("%-10s %-9s rows %5d  read %8.1f ms  shown %8.1f ms  bare query %8.1f ms  ratio %.2f\n", kind,
                    qPrintable(info.commandName), dlg.Rows(info.page)->rowCount(), Median(read), Median(shown),
                    Median(bare), Median(shown) / qMax(0.001, Median(bare)));
        std::fflush(stdout);
    }
}

void MeasureReport(const char* kind, const QString& dir)
{
    TSqlPart sql;
    BuildDataPageSQL(TDataPage::Entry, {}, &sql);
    // Works on the text of the statement, so it depends on the limit being spelled exactly like
    // this; otherwise the query stays as it was. The printed row count tells how many rows really
    // came.
    sql.sql.replace(QStringLiteral("limit 1000"), QStringLiteral("limit 10000"));
    QSqlQuery q = dmMain()->NewQuery();
    q.setForwardOnly(true);
    dmMain()->OpenSQL(q, sql.sql, sql.params);
    TReportData data;
    data.title = DataPageTitle(TDataPage::Entry);
    const QStringList captions = DataColumnCaptions(TDataPage::Entry);
    // Captions, column widths and query fields are matched by position, so the three must keep the
    // same order.
    for (int i = 0; i < captions.size(); ++i)
        data.columns << TReportColumn{captions.at(i), DataPageInfo(TDataPage::Entry).columns.at(i).width, Qt::AlignLeft};
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < captions.size(); ++i)
            row << q.value(i).toString();
        data.rows << row;
    }
    // Started after the rows are in memory: the figure covers the layout and the writing of the
    // PDF, not the query.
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
        env.insert("PGPASSWORD", Settings().ServerPassword);
        p.setProcessEnvironment(env);
        const QStringList hostPort = Settings().ServerHosts.split(':');
        p.start("pg_dump", {"-Fc", "-h", hostPort.value(0), "-p", hostPort.value(1), "-U", Settings().ServerUser, "-f",
                            dir + "/bare.dump", Settings().ServerDatabase});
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

// The restore of that backup over a copy of the database, beside the bare
// `sqlite3 COPY ".restore BACKUP"` of the same backup over a second copy. The data module
// works on the first copy meanwhile and goes back to the database afterwards.
void MeasureRestore(const QString& dir)
{
    const QString database = Settings().LocalDatabaseFile;
    const QString backup = dir + "/backup." + BackupExtension(false);
    const QString target = dir + "/restore-target.db", bareTarget = dir + "/restore-bare.db";
    for (const QString& copy : {target, bareTarget}) {
        QFile::remove(copy);
        if (!QFile::copy(database, copy)) {
            std::printf("SQLite     restore: %s cannot be copied\n", qPrintable(database));
            return;
        }
    }
    Settings().LocalDatabaseFile = target;
    dmMain()->ConnectDatabase(0);
    QElapsedTimer t;
    t.start();
    QString error;
    int steps = 0;
    const bool ok = RestoreDatabaseFrom(backup, &error, [&steps](int, const QString&) { ++steps; });
    const double restore = Ms(t);
    t.restart();
    QProcess p;
    p.start("sqlite3", {bareTarget, ".restore '" + backup + "'"});
    p.waitForFinished(-1);
    const double bare = p.exitCode() == 0 ? Ms(t) : -1;
    std::printf("SQLite     restore %.0f ms (%s, %d progress reports), bare sqlite3 .restore %.0f ms, ratio %.2f\n",
                restore, ok ? "restored" : qPrintable(error), steps, bare, restore / bare);
    std::fflush(stdout);
    Settings().LocalDatabaseFile = database;
    dmMain()->ConnectDatabase(0);
    for (const QString& copy : {target, bareTarget, target + ".before-restore"}) QFile::remove(copy);
}

void RunOn(const char* kind, bool server, const QString& dir)
{
    const QStringList args = QCoreApplication::arguments();
    if (!args.contains("--no-pages"))
        MeasurePages(kind);
    if (!args.contains("--no-report"))
        MeasureReport(kind, dir);
    if (!args.contains("--no-backup"))
        MeasureBackup(kind, server, dir);
    if (!args.contains("--no-backup") && !server)
        MeasureRestore(dir);
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    TTenYearsSize size;
    if (args.contains("--tenth"))
        size.Scale = 0.1;
    QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/tenyears");
    for (const QString& a : args)
        if (a.startsWith("--dir="))
            folder = a.mid(6);
    const QString scripts = QStringLiteral(ZV_SOURCE_DIR "/db/schema");

    TTestHome home(true);
    home.UseLanguage(QStringLiteral("English.ini"));
    QTemporaryDir out(folder + QStringLiteral("/reports-XXXXXX"));
    {
        const QString file = TenYearsSqliteFile(size, folder);
        QDir().mkpath(folder);
        if (!QFileInfo::exists(file) && !MakeTenYearsSqlite(size, file, scripts))
            return 1;
        TdmMain dm;
        Settings().DatabaseType = 0;
        Settings().LocalDatabaseFile = file;
        if (!dm.ConnectDatabase(0))
            return 1;
        RunOn("SQLite", false, out.path());
    }
    if (!args.contains("--no-server") && PgAvailable()) {
        const QString name = TenYearsServerDatabase(size);
        TdmMain dm;
        TSettings& s = Settings();
        s.DatabaseType = 1;
        s.ServerHosts = PgServer();
        s.ServerUser = PgUser();
        s.ServerPassword = PgPassword();
        s.ServerDatabase = name;
        if (!dm.ConnectDatabase(1) || !dm.TableExists(QStringLiteral("zqCard"))) {
            dm.CloseDatabase();
            if (!MakeTenYearsServer(size, name, scripts) || !dm.ConnectDatabase(1))
                return 1;
        }
        RunOn("PostgreSQL", true, out.path());
    }
    return 0;
}
