/*
 * Tries out the service's setup item by item and writes the findings as text lines. CheckPmsSetup
 * makes one TReport and hands it to the Check functions in turn; they read the global settings
 * themselves and share only that report, whose problem count is returned at the end. A failed item
 * does not stop the ones after it. Ports and encoders are really opened for the test and let go
 * again, and one that is merely in use is shown but not counted.
 */
#include "pms/uPmsCheck.h"

#include "card/uCardDevice.h"
#include "config/uLanguage.h"
#include "config/uProgramFolder.h"
#include "config/uSettings.h"
#include "pms/uPmsEncoder.h"
#include "pms/uPmsLink.h"
#include "pms/uPmsOperator.h"
#include "pms/uPmsPeers.h"
#include "pms/uWebKeyService.h"

#include <QTcpServer>

namespace {
class TReport {
public:
    explicit TReport(QTextStream& out) : m_out(out) {}
    // Pads the item to 16 columns, so "operator" gets 8 blanks. Qt::endl flushes, so finished
    // items show even while a later check is still running.
    void Line(const QString& item, const QString& text) { m_out << "  " << item.leftJustified(16) << text << Qt::endl; }
    void Problem(const QString& item, const QString& text)
    {
        Line(item, QStringLiteral("PROBLEM: ") + text);
        ++m_problems;
    }
    int Problems() const { return m_problems; }

private:
    QTextStream& m_out;
    int m_problems = 0;
};

QString DatabaseText()
{
    const TSettings& s = Settings();
    if (s.DatabaseType == 1)
        return QStringLiteral("PostgreSQL database %1 on %2").arg(s.ServerDatabase, s.ServerHosts);
    return QStringLiteral("SQLite file %1").arg(s.LocalDatabaseFile);
}

void CheckListen(TReport& report)
{
    const TSettings& s = Settings();
    const QString where = QStringLiteral("%1:%2").arg(s.PmsAddress).arg(s.PmsPort);
    if (s.PmsMode == QLatin1String("client")) {
        report.Line(QStringLiteral("connect to"), where + QStringLiteral(" (Mode=client)"));
        return;
    }
    // An unknown mode is counted and the address is tested all the same, so one run can report two
    // problems here.
    if (s.PmsMode != QLatin1String("server"))
        report.Problem(QStringLiteral("mode"), s.PmsMode + QStringLiteral(" is neither server nor client"));
    const QHostAddress address(s.PmsAddress);
    if (address.isNull()) {
        report.Problem(QStringLiteral("listen on"), s.PmsAddress + QStringLiteral(" is no address"));
        return;
    }
    QTcpServer probe;
    // Binding is the test: the probe takes the port for a moment and gives it back when it goes
    // out of scope. A port in use is not counted, since a running service holds it itself.
    if (probe.listen(address, quint16(s.PmsPort))) {
        report.Line(QStringLiteral("listen on"), where + QStringLiteral(": free"));
    } else if (probe.serverError() == QAbstractSocket::AddressInUseError) {
        report.Line(QStringLiteral("listen on"), where + QStringLiteral(": in use (is zuvuri-pms running already?)"));
    } else {
        report.Problem(QStringLiteral("listen on"), where + QStringLiteral(": ") + probe.errorString());
    }
}

// The web interface of [Api]: off, or its address, whether its certificate loads and
// whether its port is free.
void CheckWeb(TReport& report)
{
    const TWebListen listen = WebListenSettings();
    const QString item = QStringLiteral("web interface");
    if (listen.Port == 0) {
        report.Line(item, QStringLiteral("off ([Api] Port is not set)"));
        return;
    }
    QSslConfiguration tls;
    bool secure = false;
    QString error;
    // Certificate trouble ends the check here, so the port is probed only after WebTlsOf succeeds;
    // `secure` then picks the scheme shown.
    if (!WebTlsOf(listen, &tls, &secure, &error)) {
        report.Problem(item, error);
        return;
    }
    const QString where = QStringLiteral("%1://%2:%3")
                              .arg(secure ? QStringLiteral("https") : QStringLiteral("http"), listen.Address)
                              .arg(listen.Port);
    QTcpServer probe;
    if (probe.listen(QHostAddress(listen.Address), listen.Port))
        report.Line(item, where + QStringLiteral(": free"));
    else if (probe.serverError() == QAbstractSocket::AddressInUseError)
        report.Line(item, where + QStringLiteral(": in use (is zuvuri-pms running already?)"));
    else
        report.Problem(item, where + QStringLiteral(": ") + probe.errorString());
}

void CheckAllowed(TReport& report)
{
    const TSettings& s = Settings();
    const TPmsAllow allow = ParsePmsAllow(s.PmsAllow);
    QStringList names;
    for (const QHostAddress& a : allow.Addresses)
        names << a.toString();
    if (s.PmsMode == QLatin1String("client"))
        return;
    // Having no valid address is the problem; a bad entry gives a plain line and does not count by
    // itself. Two bad entries and no good one give one problem and two further lines.
    if (allow.Addresses.isEmpty())
        report.Problem(QStringLiteral("allowed peers"),
                       QStringLiteral("Allow=%1 names no valid address").arg(s.PmsAllow));
    else
        report.Line(QStringLiteral("allowed peers"), names.join(QStringLiteral(", ")));
    for (const QString& entry : allow.Invalid)
        report.Line(QStringLiteral("allowed peers"), QStringLiteral("left out: %1 is no address").arg(entry));
}

void CheckOperator(TReport& report)
{
    TOperatorRow row;
    const TOutcome rights = CheckPmsOperator(&row);
    // The row is read only after success, the one case in which CheckPmsOperator fills it.
    // simplified() folds line breaks in the reason, so it stays on one report line.
    if (rights.IsDone())
        report.Line(QStringLiteral("operator"),
                    QStringLiteral("%1 (%2): may issue guest cards and check guests out").arg(row.code, row.name));
    else
        report.Problem(QStringLiteral("operator"), rights.Text().simplified());
}

QString DeviceText(const TPmsEncoder& encoder, const TCardReader& reader)
{
    const QString model = reader.Model == 0 ? QStringLiteral("virtual encoder") : QStringLiteral("NFC encoder");
    if (encoder.Settings) {
        const QString where = reader.Model == 0 ? QStringLiteral("the program folder's") : reader.Device;
        return QStringLiteral("[Reader] %1 %2").arg(model, where.isEmpty() ? QStringLiteral("(no device)") : where);
    }
    return reader.Model == 0 ? QStringLiteral("virtual:%1").arg(reader.VirtualName)
                             : QStringLiteral("nfc:%1").arg(reader.Device);
}

// Empty when the encoder opens and takes the reader key; else why not.
QString OpenProblem(const TCardReader& reader, bool* busy)
{
    *busy = false;
    std::unique_ptr<ICardDevice> device = CreateCardDevice(reader);
    if (!device)
        return QStringLiteral("no encoder model %1").arg(reader.Model);
    const int32_t opened = device->init_dev(reader.Port, 9600);
    if (opened != csOK) {
        *busy = opened == csPortBusy;
        // A missing and a busy port have messages of their own, other failures share the third.
        // Only the busy one sets `busy`, which makes CheckCoders print it without counting it.
        const char* key = opened == csPortNotFound ? "CARD_MSG_0093"
                          : opened == csPortBusy   ? "CARD_MSG_0094"
                                                   : "CARD_MSG_0065";
        return LangText(QLatin1String(key));
    }
    const QString text = Settings().ReaderKey.trimmed();
    // Three bytes come from six hex digits, two per step: for 0A1B2C, i = 1 reads "1B" and gives
    // 0x1B.
    uint8_t key[3];
    for (int i = 0; i < 3; ++i)
        key[i] = static_cast<uint8_t>(text.mid(2 * i, 2).toUInt(nullptr, 16));
    // The result is kept first so that exit_dev() runs whether or not the key was accepted.
    const bool accepted = device->auth_dev(0, 3, key) == csOK;
    device->exit_dev();
    return accepted ? QString() : LangText(QStringLiteral("CARD_MSG_0066"));
}

void CheckCoders(TReport& report)
{
    const TSettings& s = Settings();
    for (int n = 1; n <= kPmsEncoders; ++n) {
        const QString item = QStringLiteral("key coder %1").arg(n);
        // Encoder 1 is always checked; an empty string for a later one means not set up and gives
        // no line. The strings start at encoder 2, so n = 2 reads index 0.
        if (n > 1 && s.PmsEncoder[n - 2].isEmpty())
            continue;
        TPmsEncoder encoder;
        // Fails only for n above 1, because encoder 1 always resolves, so n - 2 is a valid index
        // in the message.
        if (!PmsEncoderOf(n, &encoder)) {
            report.Problem(
                item,
                QStringLiteral("Encoder%1=%2 is neither virtual:NAME nor nfc:DEVICE").arg(n).arg(s.PmsEncoder[n - 2]));
            continue;
        }
        // Concerns encoder 1 alone: its type comes from the settings, while ParsePmsEncoder gives
        // the others model 0 or 1.
        if (encoder.Settings && s.ReaderType != 0 && s.ReaderType != 1) {
            report.Problem(item, QStringLiteral("[Reader] Type=%1 is no encoder model").arg(s.ReaderType));
            continue;
        }
        const TCardReader reader = PmsCardReader(encoder);
        bool busy = false;
        const QString problem = OpenProblem(reader, &busy);
        const QString device = DeviceText(encoder, reader);
        if (problem.isEmpty())
            report.Line(item, device + QStringLiteral(": opens"));
        else if (busy)
            report.Line(item, device + QStringLiteral(": in use now: ") + problem);
        else
            report.Problem(item, device + QStringLiteral(": ") + problem);
    }
}
}  // namespace

int CheckPmsSetup(QTextStream& out)
{
    const TSettings& s = Settings();
    out << "zuvuri-pms --check: " << ProgramHome() << Qt::endl;
    TReport report(out);
    report.Line(QStringLiteral("settings"), HomePath(QStringLiteral("Setup.ini")));
    // The text is fixed and nothing is opened here, so the caller must have opened the database
    // successfully before this call.
    report.Line(QStringLiteral("database"), DatabaseText() + QStringLiteral(": opens"));
    CheckListen(report);
    CheckAllowed(report);
    CheckWeb(report);
    report.Line(QStringLiteral("timeouts"),
                QStringLiteral("a card %1 s, an idle connection %2 s").arg(s.PmsCardTimeout).arg(s.PmsIdleTimeout));
    CheckOperator(report);
    CheckCoders(report);
    return report.Problems();
}
