// The card tool as a user runs it: a separate process on a program folder.
#include "card/device/uCardDump.h"
#include "card/device/uCardGeometry.h"
#include "card/layout/uCardScramble.h"
#include "card/protocol/uCardProtocol.h"
#include "cipher/uCipher.h"
#include "tests/common/uDocumentedJson.h"
#include "tests/common/uTestHome.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstring>

namespace {
// The exit code starts at -1, a value the tool's own codes 0, 1 and 2 do not use.
struct TRun {
    int exitCode = -1;
    QString out, err;
};

TRun RunTool(const TTestHome& home, const QStringList& args)
{
    QProcess p;
    // The folder is passed ahead of the other arguments on every run, so the tool works on the
    // test's folder and not on the user's own.
    p.start(QStringLiteral(ZV_CARD_TOOL), QStringList{QStringLiteral("--home"), home.Path()} + args);
    p.waitForFinished(30000);
    TRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;  // -2: crashed
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A 1K card whose header blocks (9, 10, 8 with the default sectors) carry the 48
// header bytes, checksums set and scrambled with the serial as the desk writes them.
QByteArray CardWithHeader(uint8_t* header, bool goodChecksum = true)
{
    // The header is changed in place: on return the caller's array holds the scrambled bytes. It
    // has to be filled again for each card.
    QByteArray card = TCardDump::NewBlank(false);
    const char serialBytes[4] = {'\x5A', '\x01', '\x7E', '\x33'};
    card.replace(0, 4, QByteArray(serialBytes, 4));
    // Each checksum covers the first 15 bytes of its block and is kept in the 16th.
    header[15] = CardChecksum(header, 15);
    // Flipping one bit of the right checksum is sure to give a wrong one, whatever the header
    // holds.
    if (!goodChecksum)
        header[15] ^= 0x01;
    header[31] = CardChecksum(header + 16, 15);
    // Byte 2 is the card type. Only the guest type, 27, uses the third block for data, so the
    // other types leave it without a checksum.
    if (header[2] == 27)
        header[47] = CardChecksum(header + 32, 15);
    uint8_t serial[4];
    memcpy(serial, card.constData(), 4);
    // Scrambling comes last because it covers the checksum bytes as well. A checksum set
    // afterwards would be unscrambled into something else by the reader.
    ScrambleCardData(header, serial, 48);
    card.replace(9 * 16, 16, QByteArray(reinterpret_cast<char*>(header), 16));
    card.replace(10 * 16, 16, QByteArray(reinterpret_cast<char*>(header + 16), 16));
    card.replace(8 * 16, 16, QByteArray(reinterpret_cast<char*>(header + 32), 16));
    return card;
}

// A guest card of lock 4660, card 258-3, out 09-12-31 23:59, in 09-12-30 14:05:00.
QByteArray GuestCard(bool goodChecksum)
{
    // Numbers are stored high byte first: 01 2C is system code 300, 01 02 is card 258 and 12 34 is
    // lock 4660. Dates are written as their decimal digits in hex, so 0x31 means day 31.
    uint8_t header[48] = {0x01, 0x2C, 27, 0x01, 0x02, 3, 0x09, 0x12, 0x31, 0x23, 0x59, 0x12, 0x34, 0, 0};
    header[16] = 3;  // drinks
    // The first byte is the check-in number, 2, followed by date and time with seconds in the same
    // digit form.
    const uint8_t checkIn[16] = {0x02, 0x09, 0x12, 0x30, 0x14, 0x05, 0x00};
    memcpy(header + 32, checkIn, 16);
    return CardWithHeader(header, goodChecksum);
}

class CardTool : public ::testing::Test {
protected:
    // The tool reads its language from the folder's settings file. Default=1 gives English, which
    // the expected texts below rely on, and 0 gives Chinese.
    CardTool() : m_home(true) { m_home.WriteFile("Setup.ini", "[Languages]\nDefault=1\n"); }
    TTestHome m_home;
};

TEST_F(CardTool, NewMakesABlankCardOfEitherSizeAndNeverOverwrites)
{
    for (const bool large : {false, true}) {
        const QString file = m_home.File(large ? "big.mfd" : "small.mfd");
        const TRun r = RunTool(m_home, {"new", large ? "--4k" : "--1k", file});
        ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
        const QByteArray card = ReadFile(file);
        ASSERT_EQ(card.size(), large ? 4096 : 1024);
        const auto* b = reinterpret_cast<const uint8_t*>(card.constData());
        EXPECT_EQ(b[4], b[0] ^ b[1] ^ b[2] ^ b[3]) << "BCC";
        // The loop starts at block 1 because block 0 holds the serial, which differs from card to
        // card.
        for (int block = 1; block < card.size() / 16; ++block) {
            const QByteArray data = card.mid(block * 16, 16);
            if (IsTrailerBlock(block))
                EXPECT_EQ(data.toHex(), QByteArray("ffffffffffffff078069ffffffffffff")) << block;
            else
                EXPECT_EQ(data, QByteArray(16, '\0')) << block;
        }
        // The tool prints the serial as upper-case hex, so the user can tell which card was made.
        EXPECT_TRUE(r.out.contains(QString::fromLatin1(card.left(4).toHex().toUpper())));
    }
    EXPECT_NE(ReadFile(m_home.File("small.mfd")).left(4), ReadFile(m_home.File("big.mfd")).left(4));

    const QByteArray before = ReadFile(m_home.File("small.mfd"));
    // No size option is given here, and the file that is already there must be refused and left
    // byte for byte as it was.
    const TRun again = RunTool(m_home, {"new", m_home.File("small.mfd")});
    EXPECT_NE(again.exitCode, 0);
    EXPECT_FALSE(again.err.isEmpty());
    EXPECT_EQ(ReadFile(m_home.File("small.mfd")), before);
}

TEST_F(CardTool, PutDumpTakeFollowTheCardOnTheReader)
{
    const QString file = m_home.File("card.mfd");
    ASSERT_EQ(RunTool(m_home, {"new", file}).exitCode, 0);
    ASSERT_EQ(RunTool(m_home, {"put", file}).exitCode, 0);
    // Without a file name the tool works on the card on the reader. Each run is a process of its
    // own, so the card must be remembered on disk between put and dump.
    const TRun dump = RunTool(m_home, {"dump"});
    ASSERT_EQ(dump.exitCode, 0) << qPrintable(dump.err);
    EXPECT_TRUE(dump.out.contains("Sector 15"));
    // The dump shows the file as it is, key A included, whereas a read through the encoder gives
    // zeros for that key. Block 63 is the last one of a 1K card, in sector 15.
    EXPECT_TRUE(dump.out.contains("63  FF FF FF FF FF FF FF 07 80 69 FF FF FF FF FF FF  trailer"));
    EXPECT_FALSE(dump.out.contains("Sector 16"));

    ASSERT_EQ(RunTool(m_home, {"take"}).exitCode, 0);
    const TRun none = RunTool(m_home, {"dump"});
    EXPECT_NE(none.exitCode, 0);
    EXPECT_TRUE(none.err.contains("no card"));
    EXPECT_EQ(RunTool(m_home, {"take"}).exitCode, 0);  // taking from an empty reader is fine
}

TEST_F(CardTool, MissingOrMalformedFilesFailWithAMessage)
{
    m_home.WriteFile("short.mfd", QByteArray(1000, '\0'));
    m_home.WriteFile("empty.mfd", QByteArray());
    // Four ways to be no card: too short, empty, missing, and a folder in place of a file.
    const QStringList files = {m_home.File("short.mfd"), m_home.File("empty.mfd"), m_home.File("none.mfd"),
                               m_home.Path()};
    for (const QString& file : files)
        for (const char* command : {"put", "dump", "explain"}) {
            SCOPED_TRACE(qPrintable(QString(command) + ' ' + file));
            const TRun r = RunTool(m_home, {command, file});
            // Exit code 1 means that the command failed on its file; 2, further down, means that
            // the command line itself was wrong.
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.err.contains(file)) << qPrintable(r.err);
        }
    // None of the failed put commands may leave a reader state behind, or a later dump would look
    // for that card.
    EXPECT_FALSE(QFile::exists(m_home.File("VirtualReader.txt")));
    EXPECT_EQ(RunTool(m_home, {"frobnicate"}).exitCode, 2);
    EXPECT_EQ(RunTool(m_home, {"new"}).exitCode, 2);
}

TEST_F(CardTool, ExplainUnscramblesTheHeaderAndNamesItsFields)
{
    m_home.WriteFile("guest.mfd", GuestCard(true));
    ASSERT_EQ(RunTool(m_home, {"put", m_home.File("guest.mfd")}).exitCode, 0);
    const TRun r = RunTool(m_home, {"explain"});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    for (const char* line : {"Card Type: Guest Card", "System Code: 300", "Card No.: 258", "Sub No.: 3",
                             "Card Time: 09-12-31 23:59", "Lock No.: 4660", "Check-in No.: 2",
                             "Check-in Time: 09-12-30 14:05:00", "Drink Count: 3"})
        EXPECT_TRUE(r.out.contains(line)) << line << "\n" << qPrintable(r.out);

    // The same card in the other language of the program folder.
    m_home.WriteFile("Setup.ini", "[Languages]\nDefault=0\n");
    const TRun chinese = RunTool(m_home, {"explain", m_home.File("guest.mfd")});
    ASSERT_EQ(chinese.exitCode, 0);
    EXPECT_FALSE(chinese.out.contains("Guest Card"));
    // Numbers do not depend on the language, so the card number proves that the fields were still
    // printed.
    EXPECT_TRUE(chinese.out.contains("258"));
}

TEST_F(CardTool, ExplainShowsACardWithABadChecksumAsInvalidOnly)
{
    m_home.WriteFile("bad.mfd", GuestCard(false));
    const TRun r = RunTool(m_home, {"explain", m_home.File("bad.mfd")});
    // An invalid card is an answer and not an error, so the exit code stays 0. The fields are held
    // back, since their bytes cannot be relied on.
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains("Card Type: Invalid Card"));
    EXPECT_FALSE(r.out.contains("Card No."));

    m_home.WriteFile("blank.mfd", TCardDump::NewBlank(true));
    const TRun blank = RunTool(m_home, {"explain", m_home.File("blank.mfd")});
    EXPECT_EQ(blank.exitCode, 0);
    EXPECT_TRUE(blank.out.contains("Blank card")) << qPrintable(blank.out);
}
// The type's own header bytes as a technician reads them, in the folder's language.
TEST_F(CardTool, ExplainNamesThePerTypeFieldsInTheLanguageOfTheFolder)
{
    // extra holds the four header bytes 11 to 14, whose meaning depends on the card type, and
    // lines is the exact English text expected for them.
    struct Case { uint8_t type; uint8_t extra[4]; const char* lines; };
    // In the second row the bytes 80, 80 and 120 are printed as first, next and last block. The
    // last two rows share a type: with no bits set, the tool prints the opposite wording instead
    // of leaving the line out.
    const Case cases[] = {
        {30, {1 | 128, 2, 0, 0}, "Clear All: Emergency Card Security Card\nTemporary Clear: Guest Card"},
        {32, {4 | 1 | 2, 80, 80, 120}, "Options: Open Passage\nRecord Blocks: First Block = 80 Next Block = 80 Last Block = 120"},
        {50, {0, 2 | 1, 0, 0}, "Lift Control: Control Off Single Floor"},
        {50, {0, 0, 0, 0}, "Lift Control: Control On Floor Control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Built anew on each pass, because CardWithHeader scrambles the array it is given.
        uint8_t header[48] = {0x01, 0x2C, c.type, 0x00, 0x07, 0, 0x30, 0x01, 0x01, 0x12, 0x00};
        // The four bytes fill the block up to its checksum in byte 15, so there is no room for a
        // fifth.
        memcpy(header + 11, c.extra, 4);
        header[16] = 2;
        m_home.WriteFile("card.mfd", CardWithHeader(header));
        m_home.WriteFile("Setup.ini", "[Languages]\nDefault=1\n");
        const TRun english = RunTool(m_home, {"explain", m_home.File("card.mfd")});
        ASSERT_EQ(english.exitCode, 0) << qPrintable(english.err);
        EXPECT_TRUE(english.out.contains(c.lines)) << qPrintable(english.out);
        EXPECT_TRUE(english.out.contains("Drink Count: 2")) << qPrintable(english.out);
        // The condition on the type makes this check count for the first row only, where the bytes
        // after the two option bytes are zero.
        EXPECT_FALSE(c.type == 30 && english.out.contains("blacklist")) << "no terminated option for 0";

        m_home.WriteFile("Setup.ini", "[Languages]\nDefault=0\n");
        const TRun chinese = RunTool(m_home, {"explain", m_home.File("card.mfd")});
        ASSERT_EQ(chinese.exitCode, 0);
        // section(':', 0, 0) keeps the caption before the colon, such as "Lift Control", which
        // must not turn up in the Chinese output.
        for (const QString& line : QString(c.lines).split('\n'))
            EXPECT_FALSE(chinese.out.contains(line.section(':', 0, 0))) << qPrintable(chinese.out);
    }
}
}  // namespace

// A secret card carries the system password that opens every lock: explain names the
// field but never prints the digits.
TEST_F(CardTool, ExplainNeverPrintsTheSystemPasswordOfASecretCard)
{
    // Type 22 carries the password in bytes 11 to 14, the same place where other types keep their
    // options.
    uint8_t header[48] = {0x01, 0x2C, 22, 0x00, 0x01, 0, 0x30, 0x01, 0x01, 0x12, 0x00, 0x1A, 0x2B, 0x3C, 0x4D};
    m_home.WriteFile("secret.mfd", CardWithHeader(header));
    const TRun r = RunTool(m_home, {"explain", m_home.File("secret.mfd")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // The row of asterisks shows that the field was recognised and masked, not merely missed.
    EXPECT_TRUE(r.out.contains("********")) << qPrintable(r.out);
    EXPECT_FALSE(r.out.contains("1A2B3C4D")) << qPrintable(r.out);
}

// explain --json prints the card as the manual's examples show it, to the value: the
// guest card of these tests, and a blank card; the secret card's password never.
TEST_F(CardTool, ExplainJsonIsTheDocumentedObject)
{
    m_home.WriteFile("guest.mfd", GuestCard(true));
    m_home.WriteFile("blank.mfd", TCardDump::NewBlank(false));
    uint8_t secret[48] = {0x01, 0x2C, 22, 0x00, 0x01, 0, 0x30, 0x01, 0x01, 0x12, 0x00, 0x1A, 0x2B, 0x3C, 0x4D};
    m_home.WriteFile("secret.mfd", CardWithHeader(secret));
    const TRun guest = RunTool(m_home, {"explain", "--json", m_home.File("guest.mfd")});
    ASSERT_EQ(guest.exitCode, 0) << qPrintable(guest.err);
    const QList<QJsonObject> objects = JsonLines(guest.out);
    // Exactly one object may be printed, and first() needs the list not to be empty.
    ASSERT_EQ(objects.size(), 1) << qPrintable(guest.out);
    EXPECT_EQ(objects.first(), DocumentedJson("zuvuri-card", "explain --json (a guest card)")) << qPrintable(guest.out);

    // Here the option follows the file name, while the runs around it put it first, so both orders
    // have to work.
    const TRun blank = RunTool(m_home, {"explain", m_home.File("blank.mfd"), "--json"});
    ASSERT_EQ(blank.exitCode, 0) << qPrintable(blank.err);
    const QJsonObject documented = DocumentedJson("zuvuri-card", "explain --json (a blank card)");
    // A new blank card has its own serial, so it cannot equal the documented example in every
    // value. Only its state is compared exactly.
    ExpectLikeDocumented(JsonLines(blank.out).value(0), documented);
    EXPECT_EQ(JsonLines(blank.out).value(0).value("state"), documented.value("state"));

    const TRun card = RunTool(m_home, {"explain", "--json", m_home.File("secret.mfd")});
    ASSERT_EQ(card.exitCode, 0) << qPrintable(card.err);
    // The JSON leaves the field out altogether, unlike the text output, which prints its name with
    // a mask.
    EXPECT_FALSE(card.out.contains("password")) << qPrintable(card.out);
    // JSON could also carry the bytes as decimal numbers, so the first one is looked for as 26.
    EXPECT_FALSE(card.out.contains(QString::number(0x1A))) << qPrintable(card.out);
}
