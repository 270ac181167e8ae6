#include "card/tool/uCardTool.h"

#include "card/device/uCardDump.h"
#include "card/device/uVirtualReader.h"
#include "card/tool/uCardExplain.h"
#include "card/tool/uLockCommand.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"

#include <QDir>
#include <QFileInfo>

int TCardTool::Fail(const QString& message)
{
    m_err << "zuvuri-card: " << message << Qt::endl;
    return 1;
}

int TCardTool::Usage()
{
    m_err << "usage: " << QString(m_synopsis).replace(QLatin1Char('\n'), QStringLiteral("\n       "))
          << "\nTry 'zuvuri-card --help' for the commands." << Qt::endl;
    return 2;
}

int TCardTool::Run(const QString& command, const QStringList& args)
{
    if (command == QLatin1String("new")) return New(args);
    if (command == QLatin1String("put")) return Put(args);
    if (command == QLatin1String("take")) return Take(args);
    if (command == QLatin1String("dump")) return Dump(args);
    if (command == QLatin1String("explain")) return Explain(args);
    if (command == QLatin1String("lock")) return TLockCommand(m_out, m_err).Run(args);
    return Usage();
}

int TCardTool::New(const QStringList& args)
{
    QStringList rest = args;
    bool large = false;
    if (!rest.isEmpty() && (rest.first() == QLatin1String("--1k") || rest.first() == QLatin1String("--4k")))
        large = rest.takeFirst() == QLatin1String("--4k");
    if (rest.size() != 1)
        return Usage();
    const QString file = rest.first();
    // A card dump may be the only copy of a card's contents: never overwrite one.
    if (QFileInfo::exists(file))
        return Fail(QStringLiteral("%1: already exists").arg(file));
    QString error;
    const QByteArray image = TCardDump::NewBlank(large);
    if (!TCardDump::Save(file, image, &error))
        return Fail(error);
    m_out << QStringLiteral("%1: blank %2 card, serial %3")
                 .arg(file, large ? QStringLiteral("4K") : QStringLiteral("1K"),
                      QString::fromLatin1(image.left(4).toHex().toUpper()))
          << Qt::endl;
    return 0;
}

int TCardTool::Put(const QStringList& args)
{
    if (args.size() != 1)
        return Usage();
    QString error;
    return TVirtualReader().PutCard(args.first(), &error) ? 0 : Fail(error);
}

int TCardTool::Take(const QStringList& args)
{
    if (!args.isEmpty())
        return Usage();
    QString error;
    return TVirtualReader().TakeCard(&error) ? 0 : Fail(error);
}

bool TCardTool::LoadCard(const QStringList& args, QByteArray& image)
{
    QString file = args.value(0);
    if (file.isEmpty()) {
        file = TVirtualReader().CardOnReader();
        if (file.isEmpty()) {
            Fail(QStringLiteral("no card on the virtual reader"));
            return false;
        }
    }
    QString error;
    if (!TCardDump::Load(file, image, &error)) {
        Fail(error);
        return false;
    }
    return true;
}

int TCardTool::Dump(const QStringList& args)
{
    QByteArray image;
    if (args.size() > 1)
        return Usage();
    if (!LoadCard(args, image))
        return 1;
    m_out << TCardDump::Describe(image);
    return 0;
}

int TCardTool::Explain(const QStringList& args)
{
    QByteArray image;
    if (args.size() > 1)
        return Usage();
    if (!LoadCard(args, image))
        return 1;
    LoadLanguageList();
    LoadMessageTable();
    bool ok = false;
    const QString text = ExplainCardDump(image, &ok);
    if (!ok)
        return Fail(QStringLiteral("the card sectors of the settings (LockSector %1, LiftSector %2) do not fit this card")
                        .arg(Settings().LockSector).arg(Settings().LiftSector));
    m_out << text;
    return 0;
}
