#include "card/tool/uLockCommand.h"

#include "card/device/uCardDump.h"
#include "card/device/uDeviceLock.h"
#include "card/device/uVirtualReader.h"
#include "card/lock/uLockSimulator.h"
#include "card/uCardDevice.h"

#include <QDateTime>

namespace {
struct TLockArgs {
    int LockNo = -1;
    int Apartment = -1;
    QDateTime At = QDateTime::currentDateTime();
    int Opens = 0;
    int ByType = 27, ByNo = 1, BySub = 0;
    int Step = 1;
    bool Refused = false;
};

bool Whole(const QString& text, int low, int high, int* value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high) return false;
    *value = v;
    return true;
}

// Empty when the arguments are good, else what is wrong with them.
QString Parse(QStringList args, TLockArgs& a)
{
    if (args.isEmpty() || !Whole(args.takeFirst(), 0, 65535, &a.LockNo)) return QStringLiteral("LOCK_NO must be 0..65535");
    bool opensGiven = false, byGiven = false;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--refused")) {
            a.Refused = true;
            byGiven = true;
            continue;
        }
        if (args.isEmpty()) return option + QStringLiteral(" needs a value");
        const QString value = args.takeFirst();
        if (option == QLatin1String("--apartment")) {
            if (!Whole(value, 0, 255, &a.Apartment)) return QStringLiteral("--apartment must be 0..255");
        } else if (option == QLatin1String("--at")) {
            a.At = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!a.At.isValid() || a.At.date().year() < 2000 || a.At.date().year() > 2099)
                return QStringLiteral("--at must be \"YYYY-MM-DD HH:MM:SS\" in 2000..2099");
        } else if (option == QLatin1String("--opens")) {
            if (!Whole(value, 1, 100000, &a.Opens)) return QStringLiteral("--opens must be 1..100000");
            opensGiven = true;
        } else if (option == QLatin1String("--by")) {
            const QStringList f = value.split(':');
            if (f.size() != 3 || !Whole(f[0], 0, 255, &a.ByType) || !Whole(f[1], 0, 65535, &a.ByNo) ||
                !Whole(f[2], 0, 255, &a.BySub))
                return QStringLiteral("--by must be TYPE:NO:SUB");
            byGiven = true;
        } else if (option == QLatin1String("--step")) {
            if (!Whole(value, 0, 100000, &a.Step)) return QStringLiteral("--step must be 0..100000 minutes");
            byGiven = true;
        } else {
            return QStringLiteral("unknown option ") + option;
        }
    }
    if (byGiven && !opensGiven) return QStringLiteral("--by, --step and --refused go with --opens");
    return QString();
}
}  // namespace

int TLockCommand::Usage(const QString& why)
{
    m_err << "zuvuri-card lock: " << why << "\nusage: zuvuri-card lock LOCK_NO [--apartment N] [--at \"YYYY-MM-DD HH:MM:SS\"] "
          << "[--opens N [--by TYPE:NO:SUB] [--step MINUTES] [--refused]]" << Qt::endl;
    return 2;
}

int TLockCommand::Fail(const QString& message)
{
    m_err << "zuvuri-card: " << message << Qt::endl;
    return 1;
}

int TLockCommand::Run(const QStringList& args)
{
    TLockArgs a;
    if (const QString why = Parse(args, a); !why.isEmpty()) return Usage(why);
    TLockState state;
    QString error;
    if (!state.Load(a.LockNo, &error)) return Fail(error);
    if (a.Apartment >= 0) state.ApartNo = a.Apartment;
    TLockSimulator lock(state, a.At);
    const QString prefix = QStringLiteral("lock %1: ").arg(a.LockNo);
    if (a.Opens > 0) {
        lock.AppendOpenings(a.Opens, a.ByType, a.ByNo, a.BySub, a.Step, a.Refused);
        m_out << prefix << QStringLiteral("%1 %2 of card type %3 no. %4-%5 logged")
                               .arg(a.Opens).arg(a.Refused ? "refused attempt(s)" : "opening(s)")
                               .arg(a.ByType).arg(a.ByNo).arg(a.BySub)
              << Qt::endl;
    }
    const QString card = TVirtualReader().CardOnReader();
    if (card.isEmpty()) {
        if (a.Opens == 0) return Fail(QStringLiteral("no card on the virtual reader"));
        return state.Save(&error) ? 0 : Fail(error);
    }
    // The reader is the desk's too: the card is not changed under a card operation.
    TDeviceLock reader;
    if (reader.Acquire(TVirtualReader().LockPath(), true) != csOK)
        return Fail(QStringLiteral("the virtual encoder is in use by another program"));
    QByteArray dump;
    if (!TCardDump::Load(card, dump, &error)) return Fail(error);
    const TLockResult result = lock.Present(dump);
    if (result.CardChanged && !TCardDump::Save(card, dump, &error)) return Fail(error);
    if (!state.Save(&error)) return Fail(error);
    for (const QString& line : result.Lines) m_out << prefix << line << Qt::endl;
    return result.Outcome == TLockOutcome::Opened || result.Outcome == TLockOutcome::Collected ? 0 : 1;
}
