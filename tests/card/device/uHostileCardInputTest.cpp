// Card files and reader states a hostile user or a failing machine can leave behind,
// each with the input that once hung, crashed or misled the card tool or the desk.
#include "card/layout/uCardScramble.h"
#include "card/device/uCardDump.h"
#include "card/device/uVirtualCardDevice.h"
#include "card/device/uVirtualReader.h"
#include "card/protocol/uCardProtocol.h"
#include "cipher/uCipher.h"
#include "card/uCardDevice.h"
#include "tests/common/uTestHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {
// ms is the time the run took, so that a slow answer can fail a test as well as a wrong one.
struct TRun {
    int exitCode = -1;
    qint64 ms = 0;
    QString out, err;
};

// Runs the tool with a time limit and turns the ways it can end into one number: its own exit
// code, -2 for a crash, or -3 when it did not finish within 10 seconds.
TRun RunTool(const TTestHome& home, const QStringList& args)
{
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral(ZV_CARD_TOOL), QStringList{QStringLiteral("--home"), home.Path()} + args);
    if (!p.waitForFinished(10000)) {  // a hang
        p.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed.
        p.waitForFinished();
        return {-3, clock.elapsed(), {}, {}};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, clock.elapsed(),
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A missing file reads as an empty array, so a reader file that is absent both before and
    // after a run compares as unchanged.
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A security card (type 32) on a 1K card: options 4, counts 5, 6 and 7 in bytes 12..14.
QByteArray SecurityCard()
{
    QByteArray card = TCardDump::NewBlank(false);
    uint8_t header[48] = {0x02, 0x34, 32, 0x01, 0x2C, 2, 0x31, 0x01, 0x02, 0x03, 0x04, 4, 5, 6, 7};
    header[15] = CardChecksum(header, 15);
    header[31] = CardChecksum(header + 16, 15);
    uint8_t serial[4];
    // The serial comes from the new card itself, since the scramble depends on it and block 0 is
    // left as NewBlank made it.
    memcpy(serial, card.constData(), 4);
    ScrambleCardData(header, serial, 48);
    card.replace(9 * 16, 16, QByteArray(reinterpret_cast<char*>(header), 16));
    card.replace(10 * 16, 16, QByteArray(reinterpret_cast<char*>(header + 16), 16));
    card.replace(8 * 16, 16, QByteArray(reinterpret_cast<char*>(header + 32), 16));
    return card;
}

TEST(HostileCardInput, TheToolRefusesWhatIsNoCardAndNeverHangs)
{
    struct TCase {
        const char* name;
        std::function<QStringList(TTestHome&)> arrange;  // the tool's arguments
        const char* error;                               // part of its message
    };
    const QList<TCase> cases{
        {"a FIFO as the dump", [](TTestHome& h) {
             mkfifo(qPrintable(h.File("fifo.mfd")), 0600);
             return QStringList{"dump", h.File("fifo.mfd")};
         }, "not a regular file"},
        {"a device that never ends", [](TTestHome&) { return QStringList{"explain", "/dev/zero"}; },
         "not a regular file"},
        {"a FIFO on the virtual reader", [](TTestHome& h) {
             mkfifo(qPrintable(h.File("fifo.mfd")), 0600);
             h.WriteFile("VirtualReader.txt", h.File("fifo.mfd").toUtf8() + "\n");
             return QStringList{"dump"};
         }, "not a regular file"},
        {"a file larger than a 4K card", [](TTestHome& h) {
             h.WriteFile("big.mfd", QByteArray(8192, '\0'));
             return QStringList{"put", h.File("big.mfd")};
         }, "larger than 4096 bytes"},
        {"a path with a line break", [](TTestHome& h) {
             QString error;
             EXPECT_TRUE(TCardDump::Save(h.File("a\nb.mfd"), TCardDump::NewBlank(false), &error));
             return QStringList{"put", h.File("a\nb.mfd")};
         }, "line breaks"},
        {"the sectors of a 4K card on a 1K card", [](TTestHome& h) {
             h.WriteFile("Setup.ini", "[Card]\nLockSector=161\nLiftSector=12\n");
             h.WriteFile("card.mfd", TCardDump::NewBlank(false));
             return QStringList{"explain", h.File("card.mfd")};
         }, "do not fit this card"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestHome home;
        const QStringList args = c.arrange(home);
        const QByteArray reader = ReadFile(TVirtualReader().StatePath());
        const TRun r = RunTool(home, args);
        EXPECT_EQ(r.exitCode, 1) << qPrintable(r.err);  // not hung (-3), not crashed (-2)
        EXPECT_LT(r.ms, 5000);
        EXPECT_TRUE(r.err.contains(c.error)) << qPrintable(r.err);
        EXPECT_EQ(ReadFile(TVirtualReader().StatePath()), reader);  // the reader keeps its card
    }
}

// The desk's virtual encoder: a FIFO, a folder or a second line on the reader is no
// card, answered at once.
TEST(HostileCardInput, TheVirtualEncoderSeesNoCardInWhatIsNoCard)
{
    struct TCase {
        const char* name;
        std::function<void(TTestHome&)> arrange;
    };
    const QList<TCase> cases{
        {"a FIFO", [](TTestHome& h) {
             mkfifo(qPrintable(h.File("fifo.mfd")), 0600);
             h.WriteFile("VirtualReader.txt", h.File("fifo.mfd").toUtf8() + "\n");
         }},
        {"a folder", [](TTestHome& h) { h.WriteFile("VirtualReader.txt", h.Path().toUtf8() + "\n"); }},
        {"two lines", [](TTestHome& h) {
             h.WriteFile("card.mfd", TCardDump::NewBlank(false));
             h.WriteFile("VirtualReader.txt", h.File("card.mfd").toUtf8() + "\nother.mfd\n");
         }},
        {"the reader file is a FIFO", [](TTestHome& h) { mkfifo(qPrintable(h.File("VirtualReader.txt")), 0600); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestHome home;
        c.arrange(home);
        QElapsedTimer clock;
        clock.start();
        TVirtualCardDevice device{QString()};
        ASSERT_EQ(device.init_dev(0, 9600), 0);
        EXPECT_EQ(device.card_kind(0), ckNone);
        device.exit_dev();
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

// A translation holding "%1" or "%2" is inserted as it stands: no value is swallowed.
TEST(HostileCardInput, PlaceholdersInTranslationsKeepEveryValue)
{
    TTestHome home;
    home.WriteFile("Setup.ini", "[Languages]\nDefault=0\n");
    // Chained QString::arg calls would treat a "%1" or "%2" inside an inserted translation as a
    // place for the next value. The texts here hold such marks, as well as a lone percent sign.
    home.WriteFile("Language/English.ini",
                   "[Info]\nLanguage=English\n[Message]\nCARD_MSG_1073=Counts\nCARD_MSG_1070=%2 opens\n"
                   "CARD_MSG_1071=%1 passes\nCARD_MSG_1072=100%\n[zuvuriCard]\nCardSerial=%2 %1 %9\n");
    home.WriteFile("card.mfd", SecurityCard());
    const TRun r = RunTool(home, {"explain", home.File("card.mfd")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // The counts 5, 6 and 7 from bytes 12 to 14 must all appear, each after its own label, with
    // the marks in the labels printed unchanged.
    EXPECT_TRUE(r.out.contains("Counts: %2 opens = 5 %1 passes = 6 100% = 7")) << qPrintable(r.out);
    // The CardSerial text puts %2 before %1, so the serial comes first and the size second, while
    // %9 has no value and stays as it is.
    EXPECT_TRUE(r.out.startsWith(QString::fromLatin1(ReadFile(home.File("card.mfd")).left(4).toHex().toUpper()) + " 1K %9"))
        << qPrintable(r.out);
}
}  // namespace
