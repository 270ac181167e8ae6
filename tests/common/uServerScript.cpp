/*
 * Runs the PostgreSQL helper scripts through bash, waits for them and reads their "export ZV_..."
 * lines as the description of the servers they started. The standby pair keeps these values and
 * passes the folder among them back to the same script for later commands.
 */
#include "tests/common/uServerScript.h"

#include "tests/common/uTestHome.h"

#include <QProcess>
#include <QRegularExpression>

QHash<QString, QString> TScriptRun::Exports() const
{
    QHash<QString, QString> values;
    static const QRegularExpression line(QStringLiteral("^export (ZV_\\w+)=(.*)$"));
    for (const QString& text : Output.split(QLatin1Char('\n'))) {
        // Trimming drops a trailing carriage return; "export ZV_PG_USER=postgres" then gives
        // ZV_PG_USER the value "postgres". A repeated name keeps its last value.
        const auto m = line.match(text.trimmed());
        if (m.hasMatch())
            values.insert(m.captured(1), m.captured(2));
    }
    return values;
}

TScriptRun RunServerScript(const QString& script, const QStringList& args)
{
    TScriptRun run;
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{SourcePath(script)} + args);
    if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit)
        run.Code = p.exitCode();
    run.Output = QString::fromUtf8(p.readAllStandardOutput());
    run.Error = QString::fromUtf8(p.readAllStandardError());
    return run;
}

namespace {
const char* const kPairScript = "scripts/pg-standby.sh";
}

TStandbyPair::TStandbyPair(bool synchronous)
{
    QStringList args{QStringLiteral("start")};
    if (synchronous)
        args << QStringLiteral("--sync");
    const TScriptRun run = RunServerScript(QLatin1String(kPairScript), args);
    m_env = run.Exports();
    m_error = run.Error;
}

TStandbyPair::~TStandbyPair()
{
    // The test is on the folder and not on Ok(), so a start that reported its folder but no server
    // list is stopped too.
    if (m_env.contains(QStringLiteral("ZV_PG_STANDBY_DIR")))
        Control(QStringLiteral("stop"));
}

bool TStandbyPair::Control(const QString& command)
{
    const TScriptRun run =
        RunServerScript(QLatin1String(kPairScript), {command, m_env.value(QStringLiteral("ZV_PG_STANDBY_DIR"))});
    m_error = run.Error;
    return run.Code == 0;
}
