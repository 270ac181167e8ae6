// The key interface service with a real TCP client on loopback, on both databases and
// the virtual encoder: the link, a stay made, extended and ended by key records (the
// cards decoded field by field, the rows, the room), the refusals, malformed and
// random records, addresses outside [Pms] Allow, two clients at once, a second
// encoder, a virtual and an NFC encoder at work at once, client mode, and the
// operator log of every key record.
#include "pms/uPmsService.h"
#include "card/device/uNfcCardDevice.h"
#include "card/device/uVirtualCardDevice.h"
#include "card/layout/uCardFields.h"
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "db/uOperatorLog.h"
#include "operators/uOperatorAdmin.h"
#include "pms/uPmsCheck.h"
#include "tests/issuing/uStayFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr int kWaitMs = 10000;

// Runs the event loop (the service lives on this thread) until `done` or the time is up.
bool WaitUntil(const std::function<bool()>& done, int ms = kWaitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// The property management system's end of a connection.
class TPmsClient {
public:
    // True once the connection was made (the service may close it again at once).
    bool Connect(quint16 port)
    {
        QObject::connect(&m_socket, &QTcpSocket::connected, [this] { m_connected = true; });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return WaitUntil([this] { return m_connected; });
    }
    // Starts connecting without waiting: a connection the service refuses may be reset
    // before it is seen as made.
    void Attempt(quint16 port) { m_socket.connectToHost(QHostAddress::LocalHost, port); }
    void Send(const QByteArray& body) { SendRaw(kPmsStx + body + kPmsEtx); }
    void SendRaw(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // The next record received, parsed; false when none came in time.
    bool Next(TPmsRecord* record, int ms = kWaitMs)
    {
        if (!WaitUntil([this] { Pump(); return !m_received.isEmpty(); }, ms)) return false;
        return ParsePmsRecord(m_received.takeFirst(), record) == TPmsParse::Ok;
    }
    // The next KA, skipping link answers.
    bool NextAnswer(TPmsRecord* record, int ms = kWaitMs)
    {
        while (Next(record, ms))
            if (record->Type == QLatin1String("KA")) return true;
        return false;
    }
    bool Closed()
    {
        return WaitUntil([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; });
    }
    int Pending()
    {
        Pump();
        return int(m_received.size());
    }

private:
    void Pump()
    {
        for (const TPmsFramer::TFrame& f : m_framer.Feed(m_socket.readAll()))
            m_received << f.Body;
    }
    QTcpSocket m_socket;
    bool m_connected = false;
    TPmsFramer m_framer;
    QList<QByteArray> m_received;
};

QString Shape(const TPmsRecord& r)
{
    QStringList parts{r.Type};
    for (const TPmsField& f : r.Fields)
        parts << f.Id + '=' + f.Value;
    return parts.join(' ');
}

QByteArray Bcd(const QDateTime& t, int fields)
{
    uint8_t b[6] = {};
    PutCardTime(b, t, fields);
    return QByteArray(reinterpret_cast<const char*>(b), fields);
}

QString Yymmdd(const QDate& d) { return d.toString("yyMMdd"); }

// Which encoder the reader settings of Setup.ini name.
QStringList ReaderSettings()
{
    const TSettings& s = Settings();
    QStringList values{QString::number(s.ReaderType), QString::number(s.ReaderPort), QString::number(s.ReaderTypeInUse)};
    for (const QString& device : s.ReaderDevice) values << device;
    return values;
}

// The built-in devices, with a look at the reader settings each time a card
// operation makes one: they must still name the encoder they named at the start.
class TSettingsWatch {
public:
    explicit TSettingsWatch() { s_expected = ReaderSettings(); s_made = 0; s_switched = 0; SetCardDeviceFactory(&Make); }
    ~TSettingsWatch() { SetCardDeviceFactory(nullptr); }
    int Made() const { return s_made; }
    int Switched() const { return s_switched; }

private:
    static std::unique_ptr<ICardDevice> Make(const TCardReader& reader)
    {
        ++s_made;
        if (ReaderSettings() != s_expected) ++s_switched;
        if (reader.Model == 1) return std::make_unique<TNfcCardDevice>(reader.Device);
        return std::make_unique<TVirtualCardDevice>(reader.VirtualName);
    }
    static inline QStringList s_expected;
    // Counted on the key coders' threads.
    static inline std::atomic<int> s_made{0};
    static inline std::atomic<int> s_switched{0};
};
}  // namespace

class PmsServiceTest : public StayTest {
protected:
    void SetUp() override
    {
        StayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db.home->CopyLanguages();
        db.home->UseLanguage("English.ini");
        QString permissions(60, '0');
        permissions[int(TActionTag::GuestCard)] = '1';
        permissions[int(TActionTag::GroupCheckout)] = '1';
        ASSERT_EQ(TOperatorAdmin::Add("pms", "Interface", permissions), TOperatorEdit::Ok);
        ASSERT_EQ(TOperatorAdmin::Add("clerk", "Clerk", QString(60, '0')), TOperatorEdit::Ok);
        TSettings& s = Settings();
        s.PmsOperator = "pms";
        s.PmsPort = 0;  // a free port
        s.PmsCardTimeout = 5;
        departure = QDate::currentDate().addDays(2);
    }
    void TearDown() override
    {
        service.reset();
        StayTest::TearDown();
    }
    bool StartService()
    {
        service = std::make_unique<TPmsService>(logStream);
        QString error;
        const bool ok = service->Start(&error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }
    int Count(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q = db.dm->NewQuery();
        EXPECT_TRUE(db.dm->OpenSQL(q, sql, values));
        return q.next() ? q.value(0).toInt() : -1;
    }
    // The guest cards written (a card still being written has its row already).
    int GuestCards() { return Count("select count(*) from zqCard where card_type in (27, 14) and write_state = 0"); }
    // A blank card in a file of its own, on no reader yet.
    QString BlankCardFile(const QString& name)
    {
        const QString file = db.home->File(name + ".mfd");
        QString error;
        EXPECT_TRUE(TCardDump::Save(file, TCardDump::NewBlank(true), &error)) << qPrintable(error);
        return file;
    }

    QByteArray SerialOf(const QString& file)
    {
        QByteArray dump;
        QString error;
        EXPECT_TRUE(TCardDump::Load(file, dump, &error));
        return dump.left(4);
    }
    // The guest card in the file, read on the reader, field by field.
    void ExpectGuestCard(const QString& file, int cardNo, int subNo, const QDateTime& checkOut)
    {
        PutCardFile(file);
        ASSERT_TRUE(ReadBack());
        const uint8_t* h = ReadBlock(0);
        const TCardHeader header = DecodeCardHeader(h);
        EXPECT_EQ(header.Validity, THeaderValidity::Valid);
        EXPECT_EQ(header.SysCode, CurrentSystemCode());
        EXPECT_EQ(header.CardType, 27);
        EXPECT_EQ(header.CardNo, cardNo);
        EXPECT_EQ(header.SubNo, subNo);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(h + 6), 5).toHex(), Bcd(checkOut, 5).toHex());
        EXPECT_EQ(ReadBE16(h + 11), 257);
        EXPECT_EQ(ReadBlock(1)[0], 3) << "drinks";
        QSqlQuery q = db.dm->NewQuery();
        ASSERT_TRUE(db.dm->OpenSQL(q, "select guest_checkintime, emp_name, guest_memo, oper_code from zqCard"
                                      " where card_no = ? and subcard_no = ? and room_code = ?",
                                   {cardNo, subNo, kRoom101}) && q.next());
        const uint8_t* g = ReadBlock(2);
        EXPECT_EQ(g[0], cardNo & 0xFF);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(g + 1), 6).toHex(),
                  Bcd(QDateTime::fromString(q.value(0).toString(), "yyyy-MM-dd HH:mm:ss"), 6).toHex());
        EXPECT_EQ(q.value(1).toString(), "Miller");
        EXPECT_EQ(q.value(2).toString(), "4711");
        EXPECT_EQ(q.value(3).toString(), "pms");
    }

    QString logText;
    QTextStream logStream{&logText};
    std::unique_ptr<TPmsService> service;
    QDate departure;
};

TEST_P(PmsServiceTest, TheLinkAndAStayMadeExtendedAndEndedByKeyRecords)
{
    ASSERT_TRUE(StartService());
    TPmsClient pms;
    ASSERT_TRUE(pms.Connect(service->ListeningPort()));
    // Records before LS are answered too.
    pms.Send("LA|");
    TPmsRecord r;
    ASSERT_TRUE(pms.Next(&r));
    EXPECT_EQ(r.Type, "LA");
    pms.Send("LS|DA261218|TI101500|");
    QStringList link;
    for (int i = 0; i < 6 && pms.Next(&r); ++i)
        link << r.Type + (r.Type == "LR" ? r.Value("RI") : QString());
    EXPECT_EQ(link, (QStringList{"LD", "LRKR", "LRKM", "LRKD", "LRKA", "LA"}));

    // KR for 2 new keys of the free room 101: the first card lies on the encoder, the
    // second is put on once the first is written.
    const QString first = NewGuestCard("first");
    const QString second = db.home->File("second.mfd");
    QString error;
    ASSERT_TRUE(TCardDump::Save(second, TCardDump::NewBlank(true), &error));
    pms.Send(("KR|KC1|KTN|RN101|WS7|K#2|GA" + Yymmdd(QDate::currentDate()) + "|GD" + Yymmdd(departure)
              + "|DT11:30|GNMiller|G#4711|DA261218|TI101500|").toUtf8());
    ASSERT_TRUE(WaitUntil([this] { return GuestCards() == 1; }));
    EXPECT_EQ(pms.Pending(), 0) << "answered before the second key";
    ASSERT_TRUE(TVirtualReader().PutCard(second, &error));
    ASSERT_TRUE(pms.NextAnswer(&r));
    EXPECT_EQ(Shape(r), "KA AS=OK KC=1 WS=7 G#=4711 RN=101 DA=261218 TI=101500 K#=2 $2="
                            + QString::fromLatin1(SerialOf(second).toHex().toUpper()));
    const QDateTime end(departure, QTime(11, 30));
    ExpectGuestCard(first, 40002, 0, end);
    ExpectGuestCard(second, 40002, 1, end);
    EXPECT_EQ(GuestRows(kRoom101), (QStringList{"27/40002/0/1/0", "27/40002/1/1/0"}));
    EXPECT_EQ(RoomState(kRoom101), "3/2");

    // KT=D: one more key of the stay, with the stay's departure.
    const QString third = NewGuestCard("third");
    pms.Send("KR|KC1|KTD|RN101|G#4711|GNMiller|");
    ASSERT_TRUE(pms.NextAnswer(&r));
    EXPECT_EQ(r.Value("AS"), "OK");
    EXPECT_EQ(r.Value("K#"), "1");
    ExpectGuestCard(third, 40002, 2, end);
    EXPECT_EQ(RoomState(kRoom101), "3/3");

    // KM: the card on the encoder is extended by two days.
    PutCardFile(third);
    const QDateTime later(departure.addDays(2), QTime(10, 0));
    pms.Send(("KM|KC1|GD" + Yymmdd(later.date()) + "|DT1000|").toUtf8());
    ASSERT_TRUE(pms.NextAnswer(&r));
    EXPECT_EQ(r.Value("AS"), "OK") << Shape(r).toStdString();
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ReadBlock(0) + 6), 5).toHex(), Bcd(later, 5).toHex());
    EXPECT_EQ(GuestRows(kRoom101).value(2), "14/40002/2/1/0");

    // KD: the room is checked out.
    pms.Send("KD|KC1|RN101|");
    ASSERT_TRUE(pms.NextAnswer(&r));
    EXPECT_EQ(r.Value("AS"), "OK");
    EXPECT_EQ(r.Value("K#"), "3");
    EXPECT_EQ(GuestRows(kRoom101), (QStringList{"27/40002/0/0/0", "27/40002/1/0/0", "14/40002/2/0/0"}));
    EXPECT_EQ(RoomState(kRoom101), "1/0");

    // The journal names rooms and keys, never the guest, and holds none of the desk's
    // questions.
    EXPECT_FALSE(logText.contains("Miller")) << logText.toStdString();
    EXPECT_TRUE(logText.contains("GN*")) << logText.toStdString();
    EXPECT_FALSE(logText.contains(LangText("CARD_MSG_0043").section("%s", 0, 0))) << logText.toStdString();

    // LE ends the link; the connection stays and takes a new LS.
    pms.Send("LE|");
    pms.Send("LS|");
    ASSERT_TRUE(pms.Next(&r));
    EXPECT_EQ(r.Type, "LD");
}

TEST_P(PmsServiceTest, RefusalsAreAnsweredWithTheirStatusAndReason)
{
    Settings().PmsCardTimeout = 1;
    ASSERT_TRUE(StartService());
    TPmsClient pms;
    ASSERT_TRUE(pms.Connect(service->ListeningPort()));
    const QString gd = "|GD" + Yymmdd(departure) + "|";
    struct TCase {
        QString body;
        const char* status;
        const char* key;
        QStringList args;
    };
    const TCase cases[] = {
        {"KR|RN999" + gd, "UR", "PMS_MSG_3005", {}},
        {"KR|RN103" + gd, "NG", "CARD_MSG_1022", {}},   // booked
        {"KR|RN104" + gd, "NG", "CARD_MSG_0051", {}},   // disabled
        {"KR|RNGate" + gd, "NG", "CARD_MSG_0050", {}},  // a common door
        {"KR|RN101|DT0000|GD" + Yymmdd(QDate::currentDate().addDays(-1)) + "|", "NG", "CARD_MSG_0076", {}},
        {"KR|RN101|KTD|", "NG", "CARD_MSG_3002", {}},    // nobody stays
        {"KD|RN101|", "NG", "CARD_MSG_3002", {}},
        {"KR|RN101|KC3" + gd, "NG", "PMS_MSG_3008", {}}, // no such encoder
        {"KR|RN101|K#0" + gd, "NG", "PMS_MSG_3002", {"K# takes 1 to 255"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        logText.clear();
        pms.Send(c.body.toUtf8());
        TPmsRecord r;
        ASSERT_TRUE(pms.NextAnswer(&r));
        EXPECT_EQ(r.Value("AS"), c.status);
        const QString reason = LangFormat(LangText(c.key), c.args).simplified();
        EXPECT_EQ(r.Value("CT"), reason);
        EXPECT_EQ(r.Value("K#"), "0");
        // The log names the reason's key; the refusal was returned, not shown as a box.
        EXPECT_TRUE(logText.contains(QString(c.status) + ' ' + c.key + ' ' + reason)) << logText.toStdString();
        EXPECT_FALSE(logText.contains("zuvuri-pms: " + reason)) << logText.toStdString();
    }
    // A failed statement: the data module's own message with the driver's words.
    db.Run("alter table zqCard rename to zqCardAway");
    pms.Send(("KR|RN101" + gd).toUtf8());
    TPmsRecord failed;
    ASSERT_TRUE(pms.NextAnswer(&failed));
    db.Run("alter table zqCardAway rename to zqCard");
    EXPECT_EQ(failed.Value("AS"), "NG");
    EXPECT_TRUE(failed.Value("CT").startsWith(LangText("DB_MSG_0002") + ' ')) << failed.Value("CT").toStdString();
    EXPECT_TRUE(logText.contains("NG DB_MSG_0002 ")) << logText.toStdString();
    EXPECT_EQ(GuestCards(), 0);

    // No card other than the one written last is put on in time: BY, and the key
    // written before stays issued and counted.
    pms.Send(("KR|RN101|K#2" + gd).toUtf8());
    TPmsRecord r;
    ASSERT_TRUE(pms.NextAnswer(&r, 5000));
    EXPECT_EQ(r.Value("AS"), "BY");
    EXPECT_EQ(r.Value("K#"), "1");
    EXPECT_EQ(r.Value("CT"), LangText("PMS_MSG_3003"));
    EXPECT_EQ(GuestCards(), 1);
    TakeCardAway();
    pms.Send(("KR|RN102" + gd).toUtf8());
    ASSERT_TRUE(pms.NextAnswer(&r, 5000));
    EXPECT_EQ(r.Value("AS"), "BY");
    EXPECT_EQ(r.Value("K#"), "0");
    EXPECT_EQ(GuestCards(), 1);
}

TEST_P(PmsServiceTest, MalformedAndRandomRecordsNeverStopTheService)
{
    ASSERT_TRUE(StartService());
    TPmsClient pms;
    ASSERT_TRUE(pms.Connect(service->ListeningPort()));
    // Key records that do not read are answered; anything else is ignored.
    const QList<QByteArray> keyRecords = {"KR||",       "KR|R|",           "KD|RN\x01x|", "KR|K#abc|RN101|",
                                          "KM|",        "KR|RN101|GDx|",   "KR|KC0|RN1|", "KD|RN\xff\xfe|",
                                          "KR",         "KR|RN101|DT99|"};
    const QList<QByteArray> ignored = {"", "??|", "k r|", "ZZ|AB1|", "KRX|RN101|", "|KR|", "LD|", "X"};
    QRandomGenerator random(20261218);  // the same records every run
    const QByteArray alphabet = "abcdefghijklmnopqrstuvwxyz0123456789|#$ \t\r\n\x01\x7f\xc3\xa9";
    int expected = 0;
    for (int i = 0; i < 200; ++i) {
        QByteArray body;
        const int kind = i % 4;
        if (kind == 0) {
            body = keyRecords.at(i / 4 % keyRecords.size());
        } else if (kind == 1) {
            body = ignored.at(i / 4 % ignored.size());
        } else {
            // Random bytes, after a key record type every second time.
            body = kind == 2 ? QByteArray(i % 8 < 4 ? "KR|" : "KD|") : QByteArray("x");
            const int length = random.bounded(1, 60);
            for (int k = 0; k < length; ++k)
                body += alphabet.at(random.bounded(alphabet.size()));
        }
        if (kind == 0 || kind == 2) ++expected;
        pms.Send(body);
    }
    // No ETX within 4,096 bytes: a key record is answered, the record after it stands.
    pms.SendRaw(kPmsStx + QByteArray("KR|RN101|") + QByteArray(5000, 'x') + kPmsEtx);
    ++expected;
    pms.SendRaw(QByteArray(300, '\x03') + "noise without STX");
    int answered = 0;
    TPmsRecord r;
    while (answered < expected && pms.NextAnswer(&r)) {
        EXPECT_EQ(r.Value("AS"), "NG") << Shape(r).toStdString();
        EXPECT_FALSE(r.Value("CT").isEmpty());
        ++answered;
    }
    EXPECT_EQ(answered, expected);
    pms.Send("LA|");
    ASSERT_TRUE(pms.Next(&r));
    EXPECT_EQ(r.Type, "LA") << "the service still answers";
    EXPECT_EQ(pms.Pending(), 0);
    EXPECT_EQ(GuestCards(), 0);
}

TEST_P(PmsServiceTest, OnlyAllowedAddressesAndFourConnectionsAtATime)
{
    Settings().PmsAllow = "10.1.2.3, ::1";
    ASSERT_TRUE(StartService());
    TPmsClient outsider;
    outsider.Attempt(service->ListeningPort());
    EXPECT_TRUE(WaitUntil([this] { return logText.contains("refused: not in [Pms] Allow"); })) << logText.toStdString();
    EXPECT_TRUE(outsider.Closed());
    EXPECT_EQ(outsider.Pending(), 0);
    EXPECT_EQ(service->ConnectionCount(), 0);

    service.reset();
    Settings().PmsAllow = "127.0.0.1";
    ASSERT_TRUE(StartService());
    TPmsClient clients[kPmsMaxConnections + 1];
    for (int i = 0; i < kPmsMaxConnections; ++i)
        ASSERT_TRUE(clients[i].Connect(service->ListeningPort()));
    ASSERT_TRUE(WaitUntil([this] { return service->ConnectionCount() == kPmsMaxConnections; }));
    clients[kPmsMaxConnections].Attempt(service->ListeningPort());
    EXPECT_TRUE(WaitUntil([this] { return logText.contains("refused: 4 connections are open"); })) << logText.toStdString();
    EXPECT_TRUE(clients[kPmsMaxConnections].Closed());
    EXPECT_EQ(service->ConnectionCount(), kPmsMaxConnections);
    for (int i = 0; i < kPmsMaxConnections; ++i) {
        clients[i].Send("LA|");
        TPmsRecord r;
        ASSERT_TRUE(clients[i].Next(&r));
        EXPECT_EQ(r.Type, "LA");
    }
}

TEST_P(PmsServiceTest, TwoClientsAtOnceAreServedInTurnOnOneEncoder)
{
    ASSERT_TRUE(StartService());
    TPmsClient a, b;
    ASSERT_TRUE(a.Connect(service->ListeningPort()));
    ASSERT_TRUE(b.Connect(service->ListeningPort()));
    const QString gd = "|GD" + Yymmdd(departure) + "|";
    NewGuestCard("a");
    a.Send(("KR|RN101|G#1" + gd).toUtf8());
    b.Send(("KR|RN102|G#2" + gd).toUtf8());
    TPmsRecord r;
    ASSERT_TRUE(a.NextAnswer(&r));
    EXPECT_EQ(r.Value("AS"), "OK");
    EXPECT_EQ(r.Value("RN"), "101");
    // The second waits for a card of its own.
    EXPECT_FALSE(b.NextAnswer(&r, 500));
    NewGuestCard("b");
    ASSERT_TRUE(b.NextAnswer(&r));
    EXPECT_EQ(r.Value("AS"), "OK");
    EXPECT_EQ(r.Value("G#"), "2");
    EXPECT_EQ(RoomState(kRoom101), "3/1");
    EXPECT_EQ(RoomState(kRoom102), "3/1");
}

TEST_P(PmsServiceTest, AKeyCoderOfItsOwnWritesOnItsOwnReader)
{
    Settings().PmsEncoder[0] = "virtual:two";
    ASSERT_TRUE(StartService());
    TPmsClient pms;
    ASSERT_TRUE(pms.Connect(service->ListeningPort()));
    // The reader of Setup.ini keeps its card; encoder 2 gets one of its own.
    const QString own = db.home->File("own.mfd");
    QString error;
    ASSERT_TRUE(TCardDump::Save(own, TCardDump::NewBlank(true), &error));
    ASSERT_TRUE(TVirtualReader("two").PutCard(own, &error));
    const QByteArray untouched = Dump();
    pms.Send(("KR|KC2|RN101|GD" + Yymmdd(departure) + "|").toUtf8());
    TPmsRecord r;
    ASSERT_TRUE(pms.NextAnswer(&r));
    EXPECT_EQ(r.Value("AS"), "OK") << Shape(r).toStdString();
    EXPECT_EQ(r.Value("$2"), QString::fromLatin1(SerialOf(own).toHex().toUpper()));
    EXPECT_EQ(Dump(), untouched) << "the card on the reader of Setup.ini";
    PutCardFile(own);
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(DecodeCardHeader(ReadBlock(0)).CardType, 27);
    EXPECT_FALSE(TVirtualReader::ValidName("../x"));
    EXPECT_FALSE(TVirtualReader("../x").PutCard(own, &error)) << "a name that could leave the folder names no file";
}

// Two key coders of different kinds, a virtual encoder and an NFC encoder, with a
// request of two keys each in flight at the same time: each writes the cards on its
// own reader, the reader settings of Setup.ini are never switched (looked at each
// time an encoder is opened, and afterwards), and the card on the desk's reader
// stays as it was.
TEST_P(PmsServiceTest, TwoKeyCodersOfDifferentKindsWriteAtOnceWithoutTouchingTheReaderSettings)
{
    const QString nfc1 = BlankCardFile("nfc1"), nfc2 = BlankCardFile("nfc2");
    const QString virtual1 = BlankCardFile("virtual1"), virtual2 = BlankCardFile("virtual2");
    TEmulatedReader nfc(nfc1, TEmulatedReader::TSettingsUse::Untouched);
    ASSERT_TRUE(nfc.Ok()) << qPrintable(nfc.Error());
    const TVirtualReader two("two");
    QString error;
    ASSERT_TRUE(two.PutCard(virtual1, &error)) << qPrintable(error);
    Settings().PmsEncoder[0] = "virtual:two";
    Settings().PmsEncoder[1] = "nfc:" + nfc.PtyPath();
    const QStringList readerSettings = ReaderSettings();
    const QByteArray deskCard = Dump();
    const TSettingsWatch watch;

    ASSERT_TRUE(StartService());
    TPmsClient a, b;
    ASSERT_TRUE(a.Connect(service->ListeningPort()));
    ASSERT_TRUE(b.Connect(service->ListeningPort()));
    const QString gd = "|GD" + Yymmdd(departure) + "|DA261218|TI101500|";
    a.Send(("KR|KC2|RN101|K#2" + gd).toUtf8());
    b.Send(("KR|KC3|RN102|K#2" + gd).toUtf8());
    // Both first keys written, both requests waiting for their second card.
    ASSERT_TRUE(WaitUntil([&] { return GuestCards() == 2; }));
    EXPECT_EQ(a.Pending() + b.Pending(), 0);
    ASSERT_TRUE(two.PutCard(virtual2, &error)) << qPrintable(error);
    ASSERT_TRUE(nfc.Emulator().LoadCard(nfc2.toStdString()));
    ASSERT_TRUE(WaitUntil([&] { return a.Pending() > 0 && b.Pending() > 0; }));
    TPmsRecord ra, rb;
    ASSERT_TRUE(a.NextAnswer(&ra));
    ASSERT_TRUE(b.NextAnswer(&rb));
    EXPECT_GT(watch.Made(), 4);
    EXPECT_EQ(watch.Switched(), 0) << "the reader settings were switched while the keys were written";
    EXPECT_EQ(ReaderSettings(), readerSettings);
    EXPECT_EQ(Shape(ra), "KA AS=OK KC=2 RN=101 DA=261218 TI=101500 K#=2 $2=" + QString::fromLatin1(SerialOf(virtual2).toHex().toUpper()));
    EXPECT_EQ(Shape(rb), "KA AS=OK KC=3 RN=102 DA=261218 TI=101500 K#=2 $2=" + QString::fromLatin1(SerialOf(nfc2).toHex().toUpper()));
    EXPECT_EQ(Dump(), deskCard) << "the card on the reader of Setup.ini";

    // Each card read back on an encoder of its kind: the room's lock, the stay's numbers
    // in issue order, the departure.
    nfc.Emulator().Stop();
    const QDateTime end(departure, CheckOutTimeSetting());
    struct Written { QString file; bool onNfc; int lockNo; int subNo; };
    for (const Written& w : {Written{virtual1, false, 257, 0}, Written{virtual2, false, 257, 1},
                             Written{nfc1, true, 258, 0}, Written{nfc2, true, 258, 1}}) {
        SCOPED_TRACE(w.file.toStdString());
        std::unique_ptr<TEmulatedReader> reread;
        TCardReader reader;
        reader.VirtualName = two.Name();
        if (w.onNfc) {
            reread = std::make_unique<TEmulatedReader>(w.file, TEmulatedReader::TSettingsUse::Untouched);
            ASSERT_TRUE(reread->Ok()) << qPrintable(reread->Error());
            reader = reread->Reader();
        } else {
            ASSERT_TRUE(two.PutCard(w.file, &error)) << qPrintable(error);
        }
        TCardImage read;
        ASSERT_EQ(ReadCardWithStoredKeys(reader, kReadOrdinary, false, read), 0);
        const TCardHeader header = DecodeCardHeader(read.Block(0));
        EXPECT_EQ(header.Validity, THeaderValidity::Valid);
        EXPECT_EQ(header.CardType, 27);
        EXPECT_EQ(header.CardNo, 40002);
        EXPECT_EQ(header.SubNo, w.subNo);
        EXPECT_EQ(ReadBE16(read.Block(0) + 11), w.lockNo);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(read.Block(0) + 6), 5).toHex(), Bcd(end, 5).toHex());
    }
    EXPECT_EQ(ReaderSettings(), readerSettings);
}

TEST_P(PmsServiceTest, KeyRecordsAndAnswersGoToTheOperatorLog)
{
    ASSERT_TRUE(StartService());
    TPmsClient pms;
    ASSERT_TRUE(pms.Connect(service->ListeningPort()));
    pms.Send("KD|RN999|G#5|");
    TPmsRecord r;
    ASSERT_TRUE(pms.NextAnswer(&r));
    QSqlQuery q = db.dm->NewQuery();
    ASSERT_TRUE(db.dm->OpenSQL(q, "select log_description, log_operator from zqLog where log_description like 'Key%'"
                                  " order by log_index"));
    QStringList rows;
    while (q.next()) {
        rows << q.value(0).toString().section(':', 0, 0) + " | " + q.value(0).toString().section(": ", 1);
        EXPECT_EQ(q.value(1).toString(), "pms");
    }
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith("Key interface request from 127.0.0.1")) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].endsWith("| KD|RN999|G#5|")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("Key interface answer to 127.0.0.1")) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].contains("| KA|ASUR|G#5|RN999|")) << rows[1].toStdString();
    EXPECT_TRUE(logText.contains("> KD|RN999|G#5|"));
}

TEST_P(PmsServiceTest, AnOperatorWithoutThePermissionsIsRefused)
{
    for (const char* code : {"clerk", "nobody", ""}) {
        SCOPED_TRACE(code);
        Settings().PmsOperator = code;
        TPmsService refused(logStream);
        QString error;
        EXPECT_FALSE(refused.Start(&error));
        EXPECT_EQ(error, LangFormat(LangText("PMS_MSG_3001"), {*code ? QString(code) : QString("[Pms] Operator")}));
    }
}

TEST_P(PmsServiceTest, InClientModeItConnectsToTheSystemAndAgainAfterALoss)
{
    QTcpServer system;
    ASSERT_TRUE(system.listen(QHostAddress::LocalHost, 0));
    Settings().PmsMode = "client";
    Settings().PmsPort = system.serverPort();
    ASSERT_TRUE(StartService());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(WaitUntil([&] { return system.hasPendingConnections(); }));
        QTcpSocket* link = system.nextPendingConnection();
        link->write(kPmsStx + QByteArray("LA|") + kPmsEtx);
        TPmsFramer framer;
        QList<TPmsFramer::TFrame> frames;
        ASSERT_TRUE(WaitUntil([&] { frames += framer.Feed(link->readAll()); return !frames.isEmpty(); }));
        EXPECT_TRUE(frames.first().Body.startsWith("LA|"));
        // The system goes away: the service connects again.
        link->abort();
        delete link;
    }
}

// Idle connections: four that never send a byte fill the connections and are closed
// after [Pms] IdleTimeout, so that a real system is served; a link kept alive with LA,
// and a connection waiting for its card longer than the timeout, stay open.
TEST_P(PmsServiceTest, IdleConnectionsAreClosedAfterTheTimeoutAndLiveOnesStay)
{
    Settings().PmsIdleTimeout = 3;
    Settings().PmsCardTimeout = 4;
    ASSERT_TRUE(StartService());
    TPmsClient idle[kPmsMaxConnections];
    for (TPmsClient& c : idle)
        ASSERT_TRUE(c.Connect(service->ListeningPort()));
    ASSERT_TRUE(WaitUntil([this] { return service->ConnectionCount() == kPmsMaxConnections; }));
    TPmsClient early;
    early.Attempt(service->ListeningPort());
    EXPECT_TRUE(early.Closed()) << "the four idle ones fill the connections for now";
    for (TPmsClient& c : idle)
        EXPECT_TRUE(c.Closed());
    EXPECT_TRUE(WaitUntil([this] { return service->ConnectionCount() == 0; }));
    EXPECT_TRUE(logText.contains("no record for 3 seconds: the connection is closed")) << logText.toStdString();

    TPmsClient pms, waiting;
    ASSERT_TRUE(pms.Connect(service->ListeningPort()));
    ASSERT_TRUE(waiting.Connect(service->ListeningPort()));
    NewGuestCard("real");
    pms.Send(("KR|RN101|GD" + Yymmdd(departure) + "|").toUtf8());
    TPmsRecord r;
    ASSERT_TRUE(pms.NextAnswer(&r));
    EXPECT_EQ(r.Value("AS"), "OK") << Shape(r).toStdString();
    // The card just written is no card for the next key: the request waits out its
    // card time, longer than the idle time, and is still answered.
    waiting.Send(("KR|RN102|GD" + Yymmdd(departure) + "|").toUtf8());
    QElapsedTimer alive;
    alive.start();
    while (alive.elapsed() < 4500) {
        pms.Send("LA|");
        ASSERT_TRUE(pms.Next(&r)) << "the link kept alive was closed";
        EXPECT_EQ(r.Type, "LA");
        WaitUntil([] { return false; }, 250);
    }
    ASSERT_TRUE(waiting.NextAnswer(&r));
    EXPECT_EQ(r.Value("AS"), "BY");
    EXPECT_EQ(service->ConnectionCount(), 2);
}

// Rights are those of the moment of each request: removed, the next request is
// refused with the reason (and the operator log says so); given back, keys are made
// again; the operator deleted, refused again.
TEST_P(PmsServiceTest, RightsChangedWhileRunningApplyToTheNextRequest)
{
    ASSERT_TRUE(StartService());
    TPmsClient pms;
    ASSERT_TRUE(pms.Connect(service->ListeningPort()));
    QString rights(60, '0');
    rights[int(TActionTag::GuestCard)] = '1';
    rights[int(TActionTag::GroupCheckout)] = '1';
    const QString refusal = LangFormat(LangText("PMS_MSG_3001"), {"pms"});
    struct TCase {
        const char* what;
        std::function<void()> change;
        const char* status;
    };
    const TCase cases[] = {
        {"guest card right removed",
         [] {
             ASSERT_EQ(TOperatorAdmin::Modify("pms", "Interface",
                                              QString(60, '0').replace(int(TActionTag::GroupCheckout), 1, '1')),
                       TOperatorEdit::Ok);
         },
         "NG"},
        {"rights given back", [&] { ASSERT_EQ(TOperatorAdmin::Modify("pms", "Interface", rights), TOperatorEdit::Ok); },
         "OK"},
        {"operator deleted", [] { ASSERT_EQ(TOperatorAdmin::Delete("pms", "clerk"), TOperatorEdit::Ok); }, "NG"},
    };
    int room = 101;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        NewGuestCard(QString("card%1").arg(room));
        pms.Send(QString("KR|RN%1|GD%2|").arg(room).arg(Yymmdd(departure)).toUtf8());
        TPmsRecord r;
        ASSERT_TRUE(pms.NextAnswer(&r));
        EXPECT_EQ(r.Value("AS"), c.status) << Shape(r).toStdString();
        if (QString(c.status) == "NG") {
            EXPECT_EQ(r.Value("CT"), refusal.simplified());
            EXPECT_EQ(Count("select count(*) from zqLog where log_description like ?",
                            {"%ASNG%" + refusal.simplified() + "%"}),
                      room == 101 ? 1 : 2);
        } else {
            ++room;
        }
    }
    EXPECT_EQ(GuestCards(), 1);
}

// A client that goes away after the first key of three gets no second key: the card
// put on afterwards stays blank, and the key written is logged as written.
TEST_P(PmsServiceTest, AClientGoneAfterItsFirstKeyGetsNoSecondKey)
{
    ASSERT_TRUE(StartService());
    auto pms = std::make_unique<TPmsClient>();
    ASSERT_TRUE(pms->Connect(service->ListeningPort()));
    NewGuestCard("first");
    pms->Send(("KR|RN101|K#3|GNMiller|GD" + Yymmdd(departure) + "|").toUtf8());
    ASSERT_TRUE(WaitUntil([this] { return GuestCards() == 1; }));
    pms.reset();
    ASSERT_TRUE(WaitUntil([this] { return service->ConnectionCount() == 0; }));
    const QString second = NewGuestCard("second");
    const QByteArray blank = Dump();
    ASSERT_TRUE(WaitUntil([this] { return logText.contains("went away after 1 of 3 keys"); })) << logText.toStdString();
    EXPECT_EQ(GuestCards(), 1);
    EXPECT_EQ(Dump(), blank) << "the second card was written";
    EXPECT_EQ(Count("select count(*) from zqLog where log_description like ?",
                    {OperatorLogText("LOG_0052", {"%", "1", "3", "101"})}),
              1);
    EXPECT_FALSE(logText.contains("Miller")) << "a guest name in the journal";
    // The coder goes on with the next system's request.
    TPmsClient next;
    ASSERT_TRUE(next.Connect(service->ListeningPort()));
    next.Send(("KR|RN102|GD" + Yymmdd(departure) + "|").toUtf8());
    TPmsRecord r;
    ASSERT_TRUE(next.NextAnswer(&r));
    EXPECT_EQ(r.Value("AS"), "OK") << Shape(r).toStdString();
    Q_UNUSED(second);
}

// One coder waiting for its card never holds up another coder: the request for coder
// 2 is answered while coder 1's is still waiting for its card.
TEST_P(PmsServiceTest, OneCodersBacklogNeverDelaysAnother)
{
    Settings().PmsEncoder[0] = "virtual:two";
    ASSERT_TRUE(StartService());
    TakeCardAway();
    TPmsClient a, b;
    ASSERT_TRUE(a.Connect(service->ListeningPort()));
    ASSERT_TRUE(b.Connect(service->ListeningPort()));
    const QString gd = "|GD" + Yymmdd(departure) + "|";
    a.Send(("KR|KC1|RN101" + gd).toUtf8());
    QString error;
    ASSERT_TRUE(TVirtualReader("two").PutCard(BlankCardFile("two"), &error)) << qPrintable(error);
    b.Send(("KR|KC2|RN102" + gd).toUtf8());
    TPmsRecord r;
    ASSERT_TRUE(b.NextAnswer(&r));
    EXPECT_EQ(Shape(r).left(16), "KA AS=OK KC=2 RN");
    EXPECT_EQ(a.Pending(), 0) << "coder 1 answered before its card came";
    // A second front asking only when the coder is free hears that it is busy.
    EXPECT_EQ(service->Coders().Load(1), 1);
    EXPECT_EQ(service->Coders().Submit(1, TKeyJob(), TKeyWait::IfIdle), TKeySubmit::Busy);
    EXPECT_EQ(service->Coders().Submit(0, TKeyJob()), TKeySubmit::NoCoder);
    EXPECT_EQ(service->Coders().Submit(kPmsEncoders + 1, TKeyJob()), TKeySubmit::NoCoder);
    NewGuestCard("one");
    ASSERT_TRUE(a.NextAnswer(&r));
    EXPECT_EQ(r.Value("AS"), "OK") << Shape(r).toStdString();
    EXPECT_EQ(r.Value("RN"), "101");
}

// --check on good settings and on each broken one: the problem is named on its line
// and counted, everything else still reported.
TEST_P(PmsServiceTest, TheCheckReportsGoodAndBrokenSettings)
{
    Settings().PmsEncoder[0] = "virtual:two";
    struct TCase {
        const char* what;
        std::function<void(TSettings&)> change;
        const char* line;  // the line that must be there
        int problems;
    };
    const TCase cases[] = {
        {"good", [](TSettings&) {}, "key coder 2     virtual:two: opens", 0},
        {"no valid peer", [](TSettings& s) { s.PmsAllow = "nowhere, 300.1.1.1"; },
         "allowed peers   PROBLEM: Allow=nowhere, 300.1.1.1 names no valid address", 1},
        {"one bad peer", [](TSettings& s) { s.PmsAllow = "127.0.0.1, nowhere"; },
         "allowed peers   left out: nowhere is no address", 0},
        {"no address", [](TSettings& s) { s.PmsAddress = "here"; }, "listen on       PROBLEM: here is no address", 1},
        {"operator without rights", [](TSettings& s) { s.PmsOperator = "clerk"; },
         "operator        PROBLEM: The key interface operator clerk may not issue guest cards and check guests out.",
         1},
        {"coder string", [](TSettings& s) { s.PmsEncoder[1] = "serial:x"; },
         "key coder 3     PROBLEM: Encoder3=serial:x is neither", 1},
        {"coder device missing", [](TSettings& s) { s.PmsEncoder[1] = "nfc:/dev/zv-no-such-device"; },
         "key coder 3     PROBLEM: nfc:/dev/zv-no-such-device: ", 1},
        {"reader model", [](TSettings& s) { s.ReaderType = 2; },
         "key coder 1     PROBLEM: [Reader] Type=2 is no encoder model", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TSettings kept = Settings();
        c.change(Settings());
        QString text;
        QTextStream out(&text);
        const int problems = CheckPmsSetup(out);
        Settings() = kept;
        EXPECT_EQ(problems, c.problems) << text.toStdString();
        EXPECT_TRUE(text.contains(c.line)) << text.toStdString();
        EXPECT_TRUE(text.contains("operator        ")) << text.toStdString();
        EXPECT_TRUE(text.contains("key coder 1     ")) << text.toStdString();
    }
}

// zuvuri-pms as systemd runs it, as a process of its own on a program folder: --check
// exits 0 on good settings and 1 on broken ones; the service tells the notify socket
// it is ready once it listens and that it stops on SIGTERM (exit 0); with standard
// error the journal's stream its lines carry their priorities, and a start refused
// for an allow list without a valid address is an error.
TEST_P(PmsServiceTest, TheServiceProcessChecksReportsReadinessAndLogsWithPriorities)
{
    const QString home = db.home->File("service");
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    const auto writeHome = [&](const QString& allow) {
        QDir().mkpath(home);
        TIniFile ini(home + "/Setup.ini");
        WriteToolDatabase(ini);
        ini.WriteInteger("Reader", "Type", 0);
        ini.WriteString("Pms", "Operator", "pms");
        ini.WriteInteger("Pms", "Port", port);
        ini.WriteString("Pms", "Allow", allow);
        ASSERT_TRUE(ini.UpdateFile());
    };
    struct TResult {
        int code = -1;
        QString out, err;
    };
    const auto run = [&](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(ZV_PMS_TOOL), QStringList{"--home", home} + args);
        TResult r;
        if (!p.waitForFinished(60000))
            return r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    };

    writeHome("127.0.0.1");
    TResult good = run({"--check"});
    EXPECT_EQ(good.code, 0) << good.out.toStdString() << good.err.toStdString();
    EXPECT_TRUE(good.out.contains("operator        pms (Interface): may issue guest cards")) << good.out.toStdString();
    EXPECT_TRUE(good.out.contains("ready: ")) << good.out.toStdString();

    // The service with a notify socket and the journal's stream.
    const QString notifyPath = db.home->File("notify");
    const int notify = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(notify, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(notifyPath).constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(notify, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const auto nextNotice = [notify] {
        pollfd pfd{notify, POLLIN, 0};
        char buffer[256] = {};
        if (::poll(&pfd, 1, 20000) <= 0)
            return QByteArray();
        const ssize_t n = ::recv(notify, buffer, sizeof(buffer) - 1, 0);
        return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
    };
    const QString journalFile = db.home->File("journal.txt");
    QFile(journalFile).open(QIODevice::WriteOnly);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(journalFile).constData(), &st), 0);
    QProcess service;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NOTIFY_SOCKET", notifyPath);
    env.insert("JOURNAL_STREAM", QString("%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino)));
    service.setProcessEnvironment(env);
    service.setStandardErrorFile(journalFile, QIODevice::Append);
    service.start(QStringLiteral(ZV_PMS_TOOL), {"--home", home});
    EXPECT_EQ(nextNotice(), "READY=1");
    TPmsClient pms;
    ASSERT_TRUE(pms.Connect(port)) << "not listening when it said it was ready";
    pms.Send("LA|");
    TPmsRecord r;
    ASSERT_TRUE(pms.Next(&r));
    EXPECT_EQ(r.Type, "LA");
    ::kill(pid_t(service.processId()), SIGTERM);
    EXPECT_EQ(nextNotice(), "STOPPING=1");
    ASSERT_TRUE(service.waitForFinished(20000));
    EXPECT_EQ(service.exitCode(), 0);
    ::close(notify);
    QFile journal(journalFile);
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(journal.readAll());
    EXPECT_TRUE(lines.contains(QString("<5>listening on 127.0.0.1:%1\n").arg(port))) << lines.toStdString();
    EXPECT_TRUE(lines.contains("<7>127.0.0.1:")) << "the link record's line: " << lines.toStdString();

    // Broken settings: the check names the problem, the service does not start.
    writeHome("nowhere");
    const TResult broken = run({"--check"});
    EXPECT_EQ(broken.code, 1);
    EXPECT_TRUE(broken.out.contains("allowed peers   PROBLEM: Allow=nowhere names no valid address"))
        << broken.out.toStdString();
    EXPECT_TRUE(broken.err.contains("not ready: 1 problem")) << broken.err.toStdString();
    const TResult refused = run({});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains("[Pms] Allow=nowhere names no valid address")) << refused.err.toStdString();
    EXPECT_EQ(run({"--check", "--what"}).code, 2);
}

INSTANTIATE_TEST_SUITE_P(Cards, PmsServiceTest,
                         ::testing::Combine(::testing::Values(TBackend::Sqlite, TBackend::Postgres), ::testing::Values(0)),
                         TIssuingParamName());
