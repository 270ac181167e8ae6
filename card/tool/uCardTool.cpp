/*
 * Defines the handlers of the card commands and registers them under their names. A handler gets
 * its arguments and output through TCommandRun and returns the exit status, with Fail and Usage
 * supplying the status for errors. The dump and explain handlers share LoadCard, which takes
 * either a named file or the card on the virtual reader. The lock command is added from its own
 * module and is the only one given access to the database.
 */
#include "card/tool/uCardTool.h"

#include "card/device/uCardDump.h"
#include "card/device/uVirtualReader.h"
#include "card/tool/uCardExplain.h"
#include "card/tool/uCardJson.h"
#include "card/tool/uLockCommand.h"
#include "config/uCommandOptions.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"

#include <QFileInfo>

namespace {
int NewCard(TCommandRun& run)
{
    if (run.Has("--1k") && run.Has("--4k"))
        return run.Usage(QStringLiteral("--1k and --4k exclude each other"));
    // Only --4k is looked at from here on; --1k merely states the default.
    const bool large = run.Has("--4k");
    const QString file = run.Argument(0);
    // A card dump may be the only copy of a card's contents: never overwrite one.
    if (QFileInfo::exists(file))
        return run.Fail(QStringLiteral("%1: already exists").arg(file));
    QString error;
    const QByteArray image = TCardDump::NewBlank(large);
    if (!TCardDump::Save(file, image, &error))
        return run.Fail(error);
    // The three texts go in through one arg call, so a file name that holds "%2" is not taken for
    // a placeholder.
    run.Report(QStringLiteral("%1: blank %2 card, serial %3")
                   .arg(file, large ? QStringLiteral("4K") : QStringLiteral("1K"),
                        QString::fromLatin1(image.left(4).toHex().toUpper())));
    return 0;
}

int PutCard(TCommandRun& run)
{
    QString error;
    return TVirtualReader().PutCard(run.Argument(0), &error) ? 0 : run.Fail(error);
}

int TakeCard(TCommandRun& run)
{
    QString error;
    return TVirtualReader().TakeCard(&error) ? 0 : run.Fail(error);
}

// The dump named by the argument, or the card on the reader.
bool LoadCard(TCommandRun& run, QByteArray& image)
{
    // Without an argument the reader supplies the path of its card's dump, and an empty path means
    // no card. Errors are reported here, so a caller that gets false returns 1 without a message
    // of its own.
    QString file = run.Argument(0);
    if (file.isEmpty()) {
        file = TVirtualReader().CardOnReader();
        if (file.isEmpty()) {
            run.Fail(QStringLiteral("no card on the virtual reader"));
            return false;
        }
    }
    QString error;
    if (!TCardDump::Load(file, image, &error)) {
        run.Fail(error);
        return false;
    }
    return true;
}

int DumpCard(TCommandRun& run)
{
    QByteArray image;
    if (!LoadCard(run, image))
        return 1;
    run.Out() << TCardDump::Describe(image);
    return 0;
}

int ExplainCard(TCommandRun& run)
{
    QByteArray image;
    if (!LoadCard(run, image))
        return 1;
    // Both output forms need the language loaded first: the text for its labels, the JSON for
    // card_type_name.
    LoadLanguageList();
    LoadMessageTable();
    bool ok = false;
    // Exactly one of the two calls runs and sets ok; the other form stays empty.
    const QJsonObject json = run.Json() ? CardDumpJson(image, &ok) : QJsonObject();
    const QString text = run.Json() ? QString() : ExplainCardDump(image, &ok);
    // The dump itself has loaded by now, so the message names the two settings that were used to
    // read it.
    if (!ok)
        return run.Fail(
            QStringLiteral("the card sectors of the settings (LockSector %1, LiftSector %2) do not fit this card")
                .arg(Settings().LockSector)
                .arg(Settings().LiftSector));
    if (run.Json())
        run.JsonLine(json);
    else
        run.Out() << text;
    return 0;
}
}  // namespace

void AddCardCommands(TCommandRegistry& registry, TWithDatabase withDatabase)
{
    // The parts of a command go by position: name, argument, help, option summary, option list.
    // Trailing parts may be left out, but explain has to pass an empty summary to reach its option
    // list.
    registry.Add({QStringLiteral("new"), QStringLiteral("FILE"),
                  QStringLiteral("Make a blank card dump (1K unless --4k); an existing FILE is never overwritten."),
                  QStringLiteral("[--1k|--4k]"),
                  {{QStringLiteral("--1k"), {}, QStringLiteral("A MIFARE Classic 1K card (the default).")},
                   {QStringLiteral("--4k"), {}, QStringLiteral("A MIFARE Classic 4K card.")}}},
                 NewCard);
    registry.Add({QStringLiteral("put"), QStringLiteral("FILE"), QStringLiteral("Put the card dump FILE on the virtual reader.")},
                 PutCard);
    registry.Add({QStringLiteral("take"), {}, QStringLiteral("Take the card off the virtual reader.")}, TakeCard);
    registry.Add({QStringLiteral("dump"), QStringLiteral("[FILE]"),
                  QStringLiteral("Show a card (FILE, or the card on the virtual reader) by sector and block.")},
                 DumpCard);
    registry.Add({QStringLiteral("explain"),
                  QStringLiteral("[FILE]"),
                  QStringLiteral("Show what the desk wrote on a card (FILE, or the card on the virtual reader)."),
                  {},
                  {JsonOption()}},
                 ExplainCard);
    // Moved on because nothing here needs it afterwards.
    AddLockCommand(registry, std::move(withDatabase));
}
