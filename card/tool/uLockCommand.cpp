/*
 * Presents the card on the virtual reader to a simulated lock, after logging openings if asked.
 * The registered handler has Parse fill a TLockArgs, and only good arguments reach withDatabase,
 * which runs PresentToLock. That function loads the lock's state, lets the simulator work, writes
 * back a changed card and then saves the state. Results go out as prefixed lines or as one JSON
 * object, and the outcome decides the exit status.
 */
#include "card/tool/uLockCommand.h"

#include "card/device/uCardDump.h"
#include "card/device/uDeviceLock.h"
#include "card/device/uVirtualReader.h"
#include "card/lock/uLockSimulator.h"
#include "card/uCardDevice.h"

#include "config/uCommandOptions.h"

#include <QDateTime>
#include <QJsonArray>

namespace {
// The defaults stand for options that were not given: Apartment -1 keeps the number from the
// loaded state, and Opens 0 logs nothing. At is the moment the object is made.
struct TLockArgs {
    int LockNo = -1;
    int Apartment = -1;
    QDateTime At = QDateTime::currentDateTime();
    int Opens = 0;
    int ByType = 27, ByNo = 1, BySub = 0;
    int Step = 1;
    bool Refused = false;
};

// Both limits are allowed values. The target is written only on success, so a default survives a
// refused text.
bool Whole(const QString& text, int low, int high, int* value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high) return false;
    *value = v;
    return true;
}

// Empty when the arguments are good, else what is wrong with them.
QString Parse(const TCommandRun& run, TLockArgs& a)
{
    // The arguments are filled in one by one, so after an error the structure may be partly
    // changed and must not be used.
    if (!Whole(run.Argument(0), 0, 65535, &a.LockNo)) return QStringLiteral("LOCK_NO must be 0..65535");
    if (run.Has("--apartment") && !Whole(run.Value("--apartment"), 0, 255, &a.Apartment))
        return QStringLiteral("--apartment must be 0..255");
    // The text must match the whole pattern, seconds included, and be a real date: "2024-02-30
    // 12:00:00" is refused, and so is any time in 2100.
    if (run.Has("--at")) {
        a.At = QDateTime::fromString(run.Value("--at"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!a.At.isValid() || a.At.date().year() < 2000 || a.At.date().year() > 2099)
            return QStringLiteral("--at must be \"YYYY-MM-DD HH:MM:SS\" in 2000..2099");
    }
    // The lower limit is 1, which leaves 0 free to mean that no openings were asked for.
    if (run.Has("--opens") && !Whole(run.Value("--opens"), 1, 100000, &a.Opens))
        return QStringLiteral("--opens must be 1..100000");
    if (run.Has("--by")) {
        // The split keeps empty parts, so "27::0" does have three of them but fails on the empty
        // number.
        const QStringList f = run.Value("--by").split(':');
        if (f.size() != 3 || !Whole(f[0], 0, 255, &a.ByType) || !Whole(f[1], 0, 65535, &a.ByNo) ||
            !Whole(f[2], 0, 255, &a.BySub))
            return QStringLiteral("--by must be TYPE:NO:SUB");
    }
    if (run.Has("--step") && !Whole(run.Value("--step"), 0, 100000, &a.Step))
        return QStringLiteral("--step must be 0..100000 minutes");
    a.Refused = run.Has("--refused");
    // These options are used only when openings are logged; alone they would be ignored without a
    // word, so they are a usage error.
    if ((run.Has("--by") || run.Has("--step") || a.Refused) && !run.Has("--opens"))
        return QStringLiteral("--by, --step and --refused go with --opens");
    return QString();
}

const char* OutcomeWord(TLockOutcome outcome)
{
    // These words are part of the JSON output. The word "none", for a run without a card, comes
    // from PresentToLock instead.
    switch (outcome) {
    case TLockOutcome::Opened: return "opened";
    case TLockOutcome::Refused: return "refused";
    case TLockOutcome::Collected: return "collected";
    case TLockOutcome::NotWritten: return "not_written";
    }
    return "";
}

// --json: one object for the run: the lock, the time, the openings logged first, and
// what the lock did with the card (outcome "none" without one).
void PrintJson(TCommandRun& run, const TLockArgs& a, const char* outcome, const QStringList& lines)
{
    QJsonObject o{{"lock_no", a.LockNo},
                  {"at", a.At.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                  {"logged_openings", a.Opens},
                  {"outcome", QLatin1String(outcome)},
                  {"lines", QJsonArray::fromStringList(lines)}};
    // The card is written in the same TYPE:NO:SUB form that --by takes, 27:1:0 by default. Both
    // keys are missing when nothing was logged.
    if (a.Opens > 0) {
        o["logged_card"] = QStringLiteral("%1:%2:%3").arg(a.ByType).arg(a.ByNo).arg(a.BySub);
        o["logged_refused"] = a.Refused;
    }
    run.JsonLine(o);
}

int PresentToLock(TCommandRun& run, const TLockArgs& a)
{
    TLockState state;
    QString error;
    if (!state.Load(a.LockNo, &error)) return run.Fail(error);
    // Set before the simulator is built, so that it starts with the number from the command line.
    if (a.Apartment >= 0) state.ApartNo = a.Apartment;
    TLockSimulator lock(state, a.At);
    const QString prefix = QStringLiteral("lock %1: ").arg(a.LockNo);
    // Logged before the card is presented, so a card that reads the lock's records comes after
    // these openings.
    if (a.Opens > 0) {
        lock.AppendOpenings(a.Opens, a.ByType, a.ByNo, a.BySub, a.Step, a.Refused);
        run.Report(prefix + QStringLiteral("%1 %2 of card type %3 no. %4-%5 logged")
                                .arg(a.Opens)
                                .arg(a.Refused ? "refused attempt(s)" : "opening(s)")
                                .arg(a.ByType)
                                .arg(a.ByNo)
                                .arg(a.BySub));
    }
    const QString card = TVirtualReader().CardOnReader();
    if (card.isEmpty()) {
        // A missing card is an error only if there was nothing to log. With openings, the state is
        // saved and the run ends with status 0.
        if (a.Opens == 0) return run.Fail(QStringLiteral("no card on the virtual reader"));
        if (!state.Save(&error))
            return run.Fail(error);
        if (run.Json())
            PrintJson(run, a, "none", {});
        return 0;
    }
    // The reader is the desk's too: the card is not changed under a card operation.
    TDeviceLock reader;
    // Taken before the dump is loaded, and the lock object lives until the function returns, so
    // reading, changing and saving the card happen under one hold.
    if (reader.Acquire(TVirtualReader().LockPath(), true) != csOK)
        return run.Fail(QStringLiteral("the virtual encoder is in use by another program"));
    QByteArray dump;
    if (!TCardDump::Load(card, dump, &error)) return run.Fail(error);
    const TLockResult result = lock.Present(dump);
    // The file is written only if the lock changed the card. It goes before the state: when the
    // card cannot be saved, the run ends and the lock's state is not saved either.
    if (result.CardChanged && !TCardDump::Save(card, dump, &error)) return run.Fail(error);
    if (!state.Save(&error)) return run.Fail(error);
    if (run.Json())
        PrintJson(run, a, OutcomeWord(result.Outcome), result.Lines);
    else
        for (const QString& line : result.Lines)
            run.Out() << prefix << line << Qt::endl;
    // Refused and NotWritten end with 1, although the state has been saved by then in both cases.
    return result.Outcome == TLockOutcome::Opened || result.Outcome == TLockOutcome::Collected ? 0 : 1;
}
}  // namespace

void AddLockCommand(TCommandRegistry& registry, TWithDatabase withDatabase)
{
    // The ranges are enforced in Parse and the defaults are set in TLockArgs; the help texts only
    // repeat them, so a change there has to be made here too.
    TCommandSpec spec{
        QStringLiteral("lock"),
        QStringLiteral("LOCK_NO"),
        QStringLiteral("Present the card on the virtual reader to the simulated lock LOCK_NO."),
        QStringLiteral("[--apartment N] [--at TIME] [--opens N [--by TYPE:NO:SUB] [--step MINUTES] [--refused]]"),
        {{QStringLiteral("--apartment"), QStringLiteral("N"), QStringLiteral("The lock's apartment number.")},
         {QStringLiteral("--at"), QStringLiteral("TIME"),
          QStringLiteral("The time of the attempt, \"YYYY-MM-DD HH:MM:SS\" (default now).")},
         {QStringLiteral("--opens"), QStringLiteral("N"), QStringLiteral("First log N openings.")},
         {QStringLiteral("--by"), QStringLiteral("TYPE:NO:SUB"),
          QStringLiteral("The card of those openings (default 27:1:0).")},
         {QStringLiteral("--step"), QStringLiteral("MINUTES"),
          QStringLiteral("Minutes between those openings (default 1).")},
         {QStringLiteral("--refused"), {}, QStringLiteral("Log refused attempts instead.")},
         JsonOption()}};
    // The outer function keeps its own copy of withDatabase, because it runs after AddLockCommand
    // has returned. The inner one refers to the local arguments, so withDatabase must call it
    // before returning. Parsing first means a usage error needs no database.
    registry.Add(std::move(spec), [withDatabase](TCommandRun& run) {
        TLockArgs a;
        if (const QString why = Parse(run, a); !why.isEmpty()) return run.Usage(why);
        return withDatabase(run, [&run, &a] { return PresentToLock(run, a); });
    });
}
