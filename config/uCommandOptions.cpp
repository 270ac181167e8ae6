/*
 * Builds the option descriptions that several programs put into their command tables, and supplies
 * shared steps around a command's work. StartInProgramFolder comes before that work. The two
 * output functions send a result to standard output, the file variant ending in a call of the byte
 * variant.
 */
#include "config/uCommandOptions.h"

#include "config/uProgramFolder.h"
#include "config/uSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

TCommandOption HomeOption()
{
    return {QStringLiteral("--home"), QStringLiteral("DIR"), QStringLiteral("Use DIR as the program folder.")};
}

TCommandOption QuietOption()
{
    return {QStringLiteral("--quiet"), {}, QStringLiteral("Print no line that only says what was done."), false,
            false, QStringLiteral("-q")};
}

TCommandOption PasswordFileOption()
{
    return {QStringLiteral("--password-file"), QStringLiteral("FILE"),
            QStringLiteral("Read the operator's password from the first line of FILE (only its owner may read it).")};
}

TCommandOption OperatorOption(bool required)
{
    return {QStringLiteral("--operator"), QStringLiteral("CODE"), QStringLiteral("Log in as the operator CODE."), false,
            required};
}

TCommandOption YesOption(const QString& help) { return {QStringLiteral("--yes"), {}, help}; }

TCommandOption JsonOption()
{
    return {QStringLiteral("--json"), {}, QStringLiteral("Print one JSON object per line (see the manual page).")};
}

int StartInProgramFolder(TCommandRun& run)
{
    const QString home = run.Value(QStringLiteral("--home"));
    // Only a folder that was named is checked; a failure returns before the folder is chosen or
    // the settings are loaded.
    if (run.Has(QStringLiteral("--home")) && !QFileInfo(home).isDir())
        return run.Fail(QStringLiteral("%1: no such folder").arg(home));
    ResolveProgramHome(home);
    LoadSettings();
    return 0;
}

bool WriteStandardOutput(TCommandRun& run, const QByteArray& bytes, QString* error)
{
    // Text still waiting in the run's stream has to go out first, or it would land after the
    // bytes.
    run.Out().flush();
    QFile out;
    // A write may only fill a buffer, so a full disk can show up as late as the flush. error must
    // not be null.
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
        *error = QStringLiteral("standard output: ") + out.errorString();
        return false;
    }
    return true;
}

bool WriteFileToStandardOutput(TCommandRun& run, const std::function<bool(const QString& path, QString* error)>& write,
                               QString* error)
{
    // Its destructor removes the folder with the file in it, whichever return is taken.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        *error = folder.errorString();
        return false;
    }
    const QString path = folder.filePath(QStringLiteral("output"));
    if (!write(path, error))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    return WriteStandardOutput(run, file.readAll(), error);
}
