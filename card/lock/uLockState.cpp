#include "card/lock/uLockState.h"

#include "card/types/uCardTypes.h"
#include "config/uFolderFile.h"
#include "config/uIniFile.h"
#include "config/uProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }
QByteArray Bytes(const QString& hex, int size)
{
    const QByteArray b = QByteArray::fromHex(hex.toLatin1());
    return b.size() == size ? b : QByteArray();
}
}  // namespace

void TLockState::Append(const TLockLogEntry& entry)
{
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
    if (!ini.LoadError().isEmpty()) {
        if (error) *error = QStringLiteral("%1: cannot be read").arg(ini.LoadError());
        return false;
    }
    const QString s = QStringLiteral("Lock");
    ApartNo = ini.ReadInteger(s, "Apartment", 0);
    DoorFirst = ini.ReadInteger(s, "DoorFirst", 0);
    DoorLast = ini.ReadInteger(s, "DoorLast", 0);
    Passage = ini.ReadBool(s, "Passage", false);
    SystemSet = ini.ValueExists(s, "SystemCode");
    SysCode = ini.ReadInteger(s, "SystemCode", 0);
    LockSector = ini.ReadInteger(s, "LockSector", 0);
    ClockOffset = ini.ReadString(s, "ClockOffset", "0").toLongLong();
    ClearMask = ini.ReadInteger(s, "ClearMask", 0);
    const QString c = QStringLiteral("Counters");
    for (const TCardType type : CountedTypes())
        Counts[TypeNo(type)] = ini.ReadInteger(c, QString::number(TypeNo(type)), 0);
    CheckInNo = ini.ReadInteger(s, "CheckInNo", 0);
    CheckInTime = Bytes(ini.ReadString(s, "CheckInTime", ""), 6);
    RoomSections = Bytes(ini.ReadString("Sections", "Rooms", ""), 240);
    TimeSections = Bytes(ini.ReadString("Sections", "Times", ""), 240);
    for (const auto& kv : ini.ReadSectionValues("Blacklist")) {
        const QStringList f = kv.second.split(',');
        if (f.size() == 3) Blacklist << TBlacklistEntry{f[0].toInt(), f[1].toInt(), f[2].toInt()};
    }
    for (const auto& kv : ini.ReadSectionValues("Log")) {
        const QStringList f = kv.second.split(',');
        if (f.size() != 5) continue;
        TLockLogEntry e{f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt(),
                        QDateTime::fromString(f[4], QString::fromLatin1(kTimeFormat))};
        if (e.Time.isValid()) Log << e;
    }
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
