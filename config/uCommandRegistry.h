#pragma once
// The commands of one program and the one parser every program uses (the grammar is
// described in config/uCommand.h). Besides the commands' own options every program
// answers -h/--help (the whole help text, or the usage and options of the command
// named), -V/--version and --completion bash|zsh (a completion script made from the
// command table), all before anything else starts: no display, folder or database.
#include "config/uCommand.h"

#include <memory>
#include <vector>

// A command line read: the command it names and what was given, or the usage error.
struct TCommandLine {
    enum class TAsk { Run, Help, Version, Completion };
    TAsk Ask = TAsk::Run;
    const TCommand* Command = nullptr;  // nullptr with Help: the program's help
    QMap<QString, QStringList> Values;  // option -> its words (empty for a flag)
    QStringList Arguments;
    QString FirstWord;  // the first word that is no option
    QString Error;  // a usage error when not empty
};

class TCommandRegistry {
public:
    // helpText: what --help prints (the program's manual text); synopsis: its
    // SYNOPSIS lines, shown with a usage error that names no command.
    TCommandRegistry(const QString& program, const char* helpText, const QString& synopsis);

    // An option every command of the program takes (--home, --operator, --quiet ...).
    void AddProgramOption(const TCommandOption& option);
    // A command; its options must not take another number of values than an option of
    // the same name elsewhere in the program.
    TCommand& Add(std::unique_ptr<TCommand> command);
    TCommand& Add(TCommandSpec spec, TFunctionCommand::TWork work);
    // Run after the command line is read and before the command's work (for --home and
    // the settings, the password file ...): 0 to go on, else the exit status.
    void SetPrepare(std::function<int(TCommandRun&)> prepare) { m_prepare = std::move(prepare); }

    const QString& Program() const { return m_program; }
    const std::vector<std::unique_ptr<TCommand>>& Commands() const { return m_commands; }
    const QList<TCommandOption>& ProgramOptions() const { return m_programOptions; }
    // The command of these words (nullptr when none).
    const TCommand* Find(const QString& name) const;
    // The usage line of a command: "zuvuri-card [--home DIR] put FILE".
    QString UsageLine(const TCommand& command) const;
    // The usage and options of one command (zuvuri-card put --help).
    QString CommandHelp(const TCommand& command) const;

    // Reads a command line (the words after the program's name).
    TCommandLine Parse(const QStringList& args) const;
    // Parse, then the help, version or completion asked for, or the command's work; the
    // exit status. A usage error is written to err with the usage; 2.
    int Run(const QStringList& args, QTextStream& out, QTextStream& err) const;

private:
    const TCommandOption* OptionNamed(const QString& name, const TCommand* command) const;
    TCommandLine Read(const QStringList& args, const TCommand* known) const;
    const TCommand* CommandOf(const QStringList& words, int* used) const;
    QString CommandWordsAfter(const QStringList& words) const;
    int UsageError(QTextStream& err, const QString& why, const TCommand* command, const QString& firstWord) const;

    QString m_program;
    const char* m_helpText;
    QString m_synopsis;
    QList<TCommandOption> m_programOptions;
    std::vector<std::unique_ptr<TCommand>> m_commands;
    std::function<int(TCommandRun&)> m_prepare;
};
