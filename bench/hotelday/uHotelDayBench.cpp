// The hotel day runner at a size: the presentations, the verdicts that differ from
// the stays (0 expected), the records kept, the time taken and the database's size
// after the run, on each database there is. A harness printing figures: it asserts
// nothing about time; it exits 1 when a run was not clean.
#include "db/udmMain.h"
#include "tests/common/uBackend.h"
#include "tests/common/uTestHome.h"
#include "tests/hotelday/uHotelDay.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTextStream>

namespace {
bool Number(const QString& text, int low, int high, int* value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high) return false;
    *value = v;
    return true;
}

// The size of the database after the run, in bytes (-1 unknown).
qint64 DatabaseSize(TdmMain& dm, bool server, const QString& file)
{
    if (!server) return QFileInfo(file).size();
    QSqlQuery q = dm.NewQuery();
    if (!dm.OpenSQL(q, QStringLiteral("select pg_database_size(current_database())")) || !q.next()) return -1;
    return q.value(0).toLongLong();
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    THotelDayOptions options;
    options.Rooms = 500;
    options.Days = 7;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString value = args.value(i + 1);
        int v = 0;
        if (args[i] == QLatin1String("--rooms") && Number(value, 1, 2550, &v)) options.Rooms = v, ++i;
        else if (args[i] == QLatin1String("--days") && Number(value, 1, 60, &v)) options.Days = v, ++i;
        else if (args[i] == QLatin1String("--seed") && Number(value, 0, 1 << 30, &v)) options.Seed = quint32(v), ++i;
        else {
            QTextStream(stderr) << "usage: bench_hotelday [--rooms 1..2550] [--days 1..60] [--seed N]" << Qt::endl;
            return 2;
        }
    }
    bool clean = true;
    for (const TBackend backend : {TBackend::Sqlite, TBackend::Postgres}) {
        const std::string whyNot = BackendUnavailable(backend);
        if (!whyNot.empty()) {
            out << BackendName(backend).c_str() << ": skipped (" << whyNot.c_str() << ")" << Qt::endl;
            continue;
        }
        TTestHome home;
        home.CopyLanguages();
        home.UseLanguage(QStringLiteral("English.ini"));
        TBackendDatabase database(backend, QStringLiteral("zv_hotelday"));
        {
            TdmMain dm;
            if (!database.Open(dm, home.File(QStringLiteral("hotel.db")))) {
                out << BackendName(backend).c_str() << ": the database cannot be opened" << Qt::endl;
                clean = false;
                continue;
            }
            dm.LoadSystemData();
            const THotelDayFigures f = RunHotelDay(options);
            out << BackendName(backend).c_str() << ", " << options.Rooms << " rooms, " << options.Days << " day(s), seed "
                << options.Seed << ": " << f.Summary() << "; database " << DatabaseSize(dm, database.Server(), home.File("hotel.db"))
                << " bytes after" << Qt::endl;
            for (const QString& p : f.Problems) out << "  " << p << Qt::endl;
            clean = clean && f.Clean();
        }
    }
    return clean ? 0 : 1;
}
