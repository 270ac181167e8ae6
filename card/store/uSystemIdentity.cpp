#include "card/store/uSystemIdentity.h"

#include "cipher/uCipher.h"
#include "config/uGlobals.h"
#include "config/uSettings.h"
#include "db/uOperatorLog.h"
#include "db/udmMain.h"

#include <QSqlQuery>

namespace {

bool IsHex(const QString& text)
{
    bool ok = false;
    HexToBytes(text, &ok);
    return ok;
}

// The 8 positions of a permutation text such as "53172064", or none when the text
// is not a permutation of 0..7.
bool ParsePermutation(const QString& text, int out[8])
{
    if (text.size() != 8)
        return false;
    bool seen[8] = {};
    for (int i = 0; i < 8; ++i) {
        const int p = text.at(i).unicode() - '0';
        if (p < 0 || p > 7 || seen[p])
            return false;
        seen[p] = true;
        out[i] = p;
    }
    return true;
}

// The fallback comes from a freshly built TSettings, not from Settings(), so a bad configured text
// is not tried twice. A rejected text may already have filled part of out; the second parse starts
// again at position 0.
void Permutation(const QString& text, int out[8])
{
    if (!ParsePermutation(text, out))
        ParsePermutation(TSettings().DisplayPermutation, out);
}

QByteArray Mask(const QString& text)
{
    bool ok = false;
    QByteArray mask = HexToBytes(text, &ok);
    if (!ok || mask.size() != 4)
        mask = HexToBytes(TSettings().DisplayMask);
    return mask;
}

// Its own inverse under the same mask, so both directions call it. Callers must pass eight hex
// digits and a four-byte mask, because the loop indexes four bytes of each.
QString XorHex(const QString& digits, const QByteArray& mask)
{
    QByteArray bytes = HexToBytes(digits);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(bytes.at(i) ^ mask.at(i));
    return BytesToHex(bytes);
}

}  // namespace

QString DisplayPassword(const QString& keyText, const QString& permutation, const QString& mask)
{
    const QString key = keyText.left(8).toUpper();
    if (key.size() != 8 || !IsHex(key))
        return QString();
    int p[8];
    Permutation(permutation, p);
    QString ordered(8, QLatin1Char('0'));
    // With permutation 53172064, key digits 12345678 become 64283175: shown digit 0 is key digit
    // 5, a 6.
    for (int i = 0; i < 8; ++i)
        ordered[i] = key.at(p[i]);
    return XorHex(ordered, Mask(mask));
}

QString KeyDigitsOfDisplay(const QString& shown, const QString& permutation, const QString& mask)
{
    const QString text = shown.trimmed().toUpper();
    if (text.size() != 8 || !IsHex(text))
        return QString();
    const QString ordered = XorHex(text, Mask(mask));
    int p[8];
    Permutation(permutation, p);
    QString key(8, QLatin1Char('0'));
    for (int i = 0; i < 8; ++i)
        key[p[i]] = ordered.at(i);
    return key;
}

QString DisplayPassword(const QString& keyText)
{
    return DisplayPassword(keyText, Settings().DisplayPermutation, Settings().DisplayMask);
}

QString KeyDigitsOfDisplay(const QString& shown)
{
    return KeyDigitsOfDisplay(shown, Settings().DisplayPermutation, Settings().DisplayMask);
}

bool SystemChangePending(bool* ok)
{
    QSqlQuery q = dmMain()->NewQuery();
    const bool opened = OpenSQL(q, QStringLiteral("select sys_no from zqSysdata where sys_ctrl = 1"));
    if (ok)
        *ok = opened;
    // False stands for no pending row and for a failed query alike; only ok tells them apart.
    return opened && q.next();
}

bool FactoryKeyInForce() { return Globals().SectorKey.compare(Settings().FactoryKey, Qt::CaseInsensitive) == 0; }

TStoreAnswer<TSystemSave> SaveSystemChange(const TSystemChange& change)
{
    const TSettings& s = Settings();
    TGlobals& g = Globals();
    bool ok = false;
    if (SystemChangePending(&ok))
        return TSystemSave::Pending;
    if (!ok)
        return TSystemSave::Failed;

    QString id = change.id;
    QString keyText;
    int passwordFlag = 0;
    if (change.reset) {
        id = s.DefaultSystemID;
        keyText = s.FactoryKey;
        passwordFlag = 1;
    } else if (change.choice == TPasswordChoice::Change) {
        const QString typed = change.password.trimmed();
        if (change.password != change.confirm || typed.size() != 8)
            return TSystemSave::BadPassword;
        const QString digits = KeyDigitsOfDisplay(typed);
        if (digits.isEmpty())
            return TSystemSave::BadPassword;
        keyText = digits + s.KeySuffix;
        passwordFlag = 1;
    } else {
        keyText = g.SectorKey;
        if (keyText.size() != 12 || !IsHex(keyText))
            return TSystemSave::NoKey;
    }

    QSqlQuery q = dmMain()->NewQuery();
    if (!OpenSQL(q, QStringLiteral("select max(sys_no) from zqSysdata")))
        return TSystemSave::Failed;
    const int sysNo = q.next() && !q.value(0).isNull() ? q.value(0).toInt() + 1 : 0;
    q.finish();

    if (!RunSQLLogged(QStringLiteral("insert into zqSysdata(sys_no,sys_name,sys_id,sys_pwd,pwd_ctrl,sys_ctrl,oper_code,oper_time)"
                                     " values(?,?,?,?,?,1,?,?)"),
                      {sysNo, SqlText(change.name), SqlText(id), SysPwdOfKeyText(keyText, s.CipherKey), passwordFlag,
                       SqlText(g.CurrentOperatorCode), NowText()},
                      QStringLiteral("LOG_0007"), {change.name, id}))
        return TSystemSave::Failed;
    g.SystemName = change.name;
    return {TSystemSave::Saved, dmMain()->LoadSystemData()};
}
