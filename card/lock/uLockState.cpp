#include "card/lock/uLockState.h"

#include "card/types/uCardTypes.h"
#include "config/uFolderFile.h"
#include "config/uIniFile.h"
#include "config/uProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Shared by Load and Save. It holds no comma, which the log lines need because they are split at
// commas.
const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

// Reads the values of a state file and remembers the first one that is not what a
// lock can hold.
class TStateReader {
public:
    explicit TStateReader(const TIniFile& ini) : m_ini(ini) {}
    int Int(const QString& section, const QString& key, int low, int high)
    {
        const qint64 v = Long(section, key, low, high);
        return int(v);
    }
    qint64 Long(const QString& section, const QString& key, qint64 low, qint64 high)
    {
        const QString text = m_ini.ReadString(section, key, QString()).trimmed();
        if (text.isEmpty()) return 0;
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (!ok || v < low || v > high) {
            Fail(QStringLiteral("[%1] %2=%3").arg(section, key, text));
            return 0;
        }
        return v;
    }
    // Hex bytes of exactly `size` bytes, or none at all.
    QByteArray Bytes(const QString& section, const QString& key, int size)
    {
        const QString text = m_ini.ReadString(section, key, QString()).trimmed();
        if (text.isEmpty()) return QByteArray();
        const QByteArray b = QByteArray::fromHex(text.toLatin1());
        if (b.size() != size || Hex(b) != text.toUpper()) {
            Fail(QStringLiteral("[%1] %2").arg(section, key));
            return QByteArray();
        }
        return b;
    }
    QList<int> Fields(const QString& where, const QString& text, int count)
    {
        const QStringList f = text.split(',');
        QList<int> values;
        bool ok = f.size() == count;
        for (int i = 0; ok && i < count; ++i) values << f[i].trimmed().toInt(&ok);
        if (!ok) Fail(where);
        return values;
    }
    QDateTime Time(const QString& where, const QString& text)
    {
        const QDateTime t = QDateTime::fromString(text.trimmed(), QString::fromLatin1(kTimeFormat));
        if (!t.isValid()) Fail(where);
        return t;
    }
    void Fail(const QString& what)
    {
        if (m_error.isEmpty()) m_error = what;
    }
    const QString& Error() const { return m_error; }

private:
    const TIniFile& m_ini;
    QString m_error;
};

bool InByte(const QList<int>& values)
{
    for (int v : values)
        if (v < 0 || v > 255) return false;
    return true;
}
}  // namespace

void TLockState::Append(const TLockLogEntry& entry)
{
    // New entries go to the end, so the log runs in order of arrival and the oldest are dropped
    // from the front. The simulator relies on this to find the newest ones.
    Log << entry;
    while (Log.size() > kMaxLog) Log.removeFirst();
}

QString TLockState::FileOf(int lockNo) { return HomePath(QStringLiteral("Locks/Lock%1.ini").arg(lockNo)); }

bool TLockState::Load(int lockNo, QString* error)
{
    *this = TLockState();
    LockNo = lockNo;
    const QString path = FileOf(lockNo);
    if (!QFileInfo::exists(path)) return true;
    // Read as a regular file only, without blocking and bounded (a FIFO, a device or a
    // link to one in its place is refused).
    const TIniFile ini(path);
    auto refuse = [&](const QString& why) {
        if (error) *error = QStringLiteral("%1: the lock's state is damaged (%2); it is left as it is").arg(path, why);
        *this = TLockState();
        LockNo = lockNo;
        return false;
    };
    if (!ini.LoadError().isEmpty()) return refuse(ini.LoadError());
    TStateReader r(ini);
    const QString s = QStringLiteral("Lock");
    if (ini.ValueExists(s, "LockNo") && r.Int(s, "LockNo", 0, 65535) != lockNo) return refuse(QStringLiteral("[Lock] LockNo"));
    ApartNo = r.Int(s, "Apartment", 0, 255);
    DoorFirst = r.Int(s, "DoorFirst", 0, 65535);
    DoorLast = r.Int(s, "DoorLast", 0, 65535);
    Passage = r.Int(s, "Passage", 0, 1) == 1;
    SystemSet = ini.ValueExists(s, "SystemCode");
    SysCode = r.Int(s, "SystemCode", 0, 65535);
    LockSector = r.Int(s, "LockSector", 0, 255);
    ClockOffset = r.Long(s, "ClockOffset", -kMaxClockOffset, kMaxClockOffset);
    ClearMask = r.Int(s, "ClearMask", 0, 255);
    const QString c = QStringLiteral("Counters");
    for (const TCardType type : CountedTypes())
        Counts[TypeNo(type)] = r.Int(c, QString::number(TypeNo(type)), 0, kMaxCount);
    CheckInNo = r.Int(s, "CheckInNo", 0, 255);
    CheckInTime = r.Bytes(s, "CheckInTime", 6);
    RoomSections = r.Bytes("Sections", "Rooms", 240);
    TimeSections = r.Bytes("Sections", "Times", 240);
    for (TCardType counted : CountedTypes()) {
        const int type = TypeNo(counted);
        const QString text = ini.ReadString("Cleared", QString::number(type), QString());
        if (!text.trimmed().isEmpty()) ClearedUntil.insert(type, r.Time(QStringLiteral("[Cleared] %1").arg(type), text));
    }
    for (const auto& kv : ini.ReadSectionValues("Blacklist")) {
        const QList<int> f = r.Fields(QStringLiteral("[Blacklist] ") + kv.first, kv.second, 3);
        if (f.size() != 3) break;
        if (f[0] < 0 || f[0] > 255 || f[1] < 0 || f[1] > 65535 || f[2] < 0 || f[2] > 255)
            return refuse(QStringLiteral("[Blacklist] ") + kv.first);
        Blacklist << TBlacklistEntry{f[0], f[1], f[2]};
    }
    const auto log = ini.ReadSectionValues("Log");
    if (log.size() > kMaxLog) return refuse(QStringLiteral("[Log] holds more than %1 entries").arg(kMaxLog));
    for (const auto& kv : log) {
        const QString where = QStringLiteral("[Log] ") + kv.first;
        const int comma = kv.second.lastIndexOf(',');
        const QList<int> f = r.Fields(where, kv.second.left(comma), 4);
        const QDateTime time = r.Time(where, kv.second.mid(comma + 1));
        if (f.size() != 4 || !time.isValid()) break;
        if (!InByte({f[0], f[2], f[3]}) || f[1] < 0 || f[1] > 65535) return refuse(where);
        Log << TLockLogEntry{f[0], f[1], f[2], f[3], time};
    }
    if (!r.Error().isEmpty()) return refuse(r.Error());
    return true;
}

bool TLockState::Save(QString* error) const
{
    const QString path = FileOf(LockNo);
    MakeFolder(QFileInfo(path).absolutePath(), nullptr);
    // Written whole each time: the sections of the log and the blacklist are rewritten.
    QFile::remove(path + ".new");
    TIniFile ini(path + ".new");
    const QString s = QStringLiteral("Lock");
    ini.WriteInteger(s, "LockNo", LockNo);
    ini.WriteInteger(s, "Apartment", ApartNo);
    ini.WriteInteger(s, "DoorFirst", DoorFirst);
    ini.WriteInteger(s, "DoorLast", DoorLast);
    ini.WriteBool(s, "Passage", Passage);
    if (SystemSet) ini.WriteInteger(s, "SystemCode", SysCode);
    ini.WriteInteger(s, "LockSector", LockSector);
    ini.WriteString(s, "ClockOffset", QString::number(ClockOffset));
    ini.WriteInteger(s, "ClearMask", ClearMask);
    ini.WriteInteger(s, "CheckInNo", CheckInNo);
    ini.WriteString(s, "CheckInTime", Hex(CheckInTime));
    const QString c = QStringLiteral("Counters");
    for (const TCardType type : CountedTypes())
        ini.WriteInteger(c, QString::number(TypeNo(type)), Counts.value(TypeNo(type)));
    for (auto it = ClearedUntil.cbegin(); it != ClearedUntil.cend(); ++it)
        ini.WriteString("Cleared", QString::number(it.key()), it.value().toString(QString::fromLatin1(kTimeFormat)));
    ini.WriteString("Sections", "Rooms", Hex(RoomSections));
    ini.WriteString("Sections", "Times", Hex(TimeSections));
    for (int i = 0; i < Blacklist.size(); ++i) {
        const TBlacklistEntry& b = Blacklist[i];
        ini.WriteString("Blacklist", QString::number(i + 1), QStringLiteral("%1,%2,%3").arg(b.CardType).arg(b.CardNo).arg(b.SubNo));
    }
    for (int i = 0; i < Log.size(); ++i) {
        const TLockLogEntry& e = Log[i];
        ini.WriteString("Log", QString::number(i + 1),
                        QStringLiteral("%1,%2,%3,%4,%5").arg(e.CardType).arg(e.CardNo).arg(e.SubNo).arg(e.OpenFlag)
                            .arg(e.Time.toString(QString::fromLatin1(kTimeFormat))));
    }
    if (!ini.UpdateFile() || !RenameOver(path + ".new", path, nullptr)) {
        if (error) *error = QStringLiteral("%1: cannot be written").arg(path);
        return false;
    }
    return true;
}
