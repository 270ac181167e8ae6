// The service's log lines: with the journal's priority prefix only when standard error
// is the journal's stream of this process (JOURNAL_STREAM naming its device and inode),
// lines from another thread written in the order given, and guest names left out of
// the records the lines show.
#include "pms/uPmsJournal.h"
#include "pms/uPmsRecord.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <thread>

namespace {
QByteArray StreamOf(int fd)
{
    struct stat st {};
    fstat(fd, &st);
    return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
}
}  // namespace

TEST(PmsJournal, PrioritiesOnlyWhenStandardErrorIsTheJournal)
{
    const QByteArray kept = qgetenv("JOURNAL_STREAM");
    struct TCase {
        QByteArray stream;
        bool journal;
    };
    const TCase cases[] = {{StreamOf(2), true}, {"1:2", false}, {"", false}, {"garbage", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.stream.constData());
        qputenv("JOURNAL_STREAM", c.stream);
        EXPECT_EQ(TPmsJournal::JournalStream(), c.journal);
    }
    qputenv("JOURNAL_STREAM", kept);

    QString text;
    QTextStream out(&text);
    TPmsJournal journal(out, true);
    journal.Write(TPmsPriority::Error, "the database cannot be opened");
    journal.Write(TPmsPriority::Debug, "link");
    EXPECT_EQ(text, "<3>the database cannot be opened\n<7>link\n");
    text.clear();
    TPmsJournal terminal(out, false);
    terminal.Write(TPmsPriority::Warning, "refused");
    EXPECT_EQ(text, "zuvuri-pms: refused\n");
}

TEST(PmsJournal, LinesFromAWorkerComeInOrderOnTheJournalsThread)
{
    QString text;
    QTextStream out(&text);
    TPmsJournal journal(out, true);
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            journal.Write(TPmsPriority::Info, QString::number(i));
    });
    worker.join();
    EXPECT_TRUE(text.isEmpty()) << "written off the journal's thread";
    QCoreApplication::processEvents();
    QStringList expected;
    for (int i = 0; i < 50; ++i)
        expected << "<6>" + QString::number(i);
    EXPECT_EQ(text, expected.join('\n') + '\n');
}

TEST(PmsJournal, RecordsAreShownWithoutGuestNames)
{
    const struct {
        QByteArray body;
        QString shown;
    } cases[] = {
        {"KR|RN101|GNMiller|G#4711|", "KR|RN101|GN*|G#4711|"},
        {"KR|GNA|GNB|", "KR|GN*|GN*|"},
        {"KR|RN1|GN", "KR|RN1|GN*"},
        {"KR|RN1|\x01GNx|", "KR|RN1|.GNx|"},  // no field: left as it is
        {"KA|ASOK|RN101|", "KA|ASOK|RN101|"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PmsLogText(c.body), c.shown) << c.body.constData();
}
