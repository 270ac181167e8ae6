#pragma once
// A command of zuVuri's programs (zuvuri, zuvuri-card, zuvuri-admin, zuvuri-pms): its
// name, options, help text and what it does. Commands are kept by a TCommandRegistry,
// which reads every command line with one grammar:
//   - options anywhere before "--" (after it every word is an argument);
//   - "--name=value" and "--name value"; an option of several values ("--where COLUMN
//     OP VALUE") takes the next words;
//   - an unknown option, a missing value, a value on a flag, an option given twice that
//     is not repeatable, an option of another command: a usage error that names it;
//   - exit status 0 done, 1 refused or failed (the reason on standard error), 2 usage.
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

// One option: "--operator" with the value "CODE", or a flag ("--yes", no value).
struct TCommandOption {
    TCommandOption(QString name, QString value = {}, QString help = {}, bool repeatable = false, bool required = false,
                   QString shortName = {})
        : Name(std::move(name)), Value(std::move(value)), Help(std::move(help)), Repeatable(repeatable),
          Required(required), Short(std::move(shortName))
    {
    }
    QString Name;        // with its dashes: "--operator"
    QString Value;       // placeholder(s) of its value, "CODE", "COLUMN OP VALUE"; empty for a flag
    QString Help;        // one line
    bool Repeatable = false;
    bool Required = false;
    QString Short;       // "-h", or empty

    // The number of words the option takes after it (0 for a flag).
    int ValueCount() const { return Value.isEmpty() ? 0 : int(Value.split(QLatin1Char(' ')).size()); }
};

// What a command is: its words ("put", "guest checkin"; empty for the one command of a
// program without commands), the arguments it takes ("FILE", "[FILE]", "TYPE NO SUB",
// "FILE..."), a one-line summary, the synopsis of its options and its options.
struct TCommandSpec {
    TCommandSpec(QString name, QString arguments = {}, QString summary = {}, QString synopsis = {},
                 QList<TCommandOption> options = {})
        : Name(std::move(name)), Arguments(std::move(arguments)), Summary(std::move(summary)),
          Synopsis(std::move(synopsis)), Options(std::move(options))
    {
    }
    QString Name;
    QString Arguments;
    QString Summary;
    QString Synopsis;  // the options part of the usage line, e.g. "[--1k|--4k]"
    QList<TCommandOption> Options;
};

class TCommandRun;

class TCommand {
public:
    explicit TCommand(TCommandSpec spec) : m_spec(std::move(spec)) {}
    virtual ~TCommand() = default;
    const TCommandSpec& Spec() const { return m_spec; }
    const QString& Name() const { return m_spec.Name; }
    // The option of this command called name (with its dashes); nullptr when none.
    const TCommandOption* Option(const QString& name) const;
    // The fewest and most arguments (-1: no limit), read from Spec().Arguments.
    int MinArguments() const;
    int MaxArguments() const;
    // Does the command's work; the exit status (0 done, 1 refused or failed, 2 usage).
    virtual int Run(TCommandRun& run) const = 0;

private:
    TCommandSpec m_spec;
};

// A command whose work is a function.
class TFunctionCommand : public TCommand {
public:
    using TWork = std::function<int(TCommandRun&)>;
    TFunctionCommand(TCommandSpec spec, TWork work) : TCommand(std::move(spec)), m_work(std::move(work)) {}
    int Run(TCommandRun& run) const override { return m_work(run); }

private:
    TWork m_work;
};

// One command line as the command sees it: its options and arguments, the output,
// and the usual ways to end.
class TCommandRun {
public:
    // usage: the command's usage line, shown with a usage error.
    TCommandRun(const QString& program, const TCommand& command, QMap<QString, QStringList> values,
                QStringList arguments, QString usage, QTextStream& out, QTextStream& err)
        : m_program(program), m_command(command), m_values(std::move(values)), m_arguments(std::move(arguments)),
          m_usage(std::move(usage)), m_out(out), m_err(err)
    {
    }
    const QString& Program() const { return m_program; }
    const TCommand& Command() const { return m_command; }
    // Given on the command line (an option of the program or of the command).
    bool Has(const QString& option) const { return m_values.contains(option); }
    // The option's value (the first word of it), or empty.
    QString Value(const QString& option) const { return m_values.value(option).value(0); }
    // Every word given for the option, in order (a repeated option's values one after
    // the other).
    QStringList Values(const QString& option) const { return m_values.value(option); }
    // The options given, with their dashes.
    QStringList Given() const { return m_values.keys(); }
    // The words that are no option and not the command's name.
    const QStringList& Arguments() const { return m_arguments; }
    QString Argument(int i) const { return m_arguments.value(i); }

    // The data the command shows and its JSON.
    QTextStream& Out() { return m_out; }
    QTextStream& Err() { return m_err; }
    bool Quiet() const { return Has(QStringLiteral("--quiet")); }
    bool Json() const { return Has(QStringLiteral("--json")); }
    // A line that says what was done: on standard output unless --quiet or --json is
    // given (standard output then carries the JSON objects only).
    void Report(const QString& line);
    // One object on a line of its own (compact, UTF-8): the output of --json.
    void JsonLine(const QJsonObject& object);
    // "PROGRAM: message" on standard error (nothing for an empty message, whose reason
    // was shown already); 1.
    int Fail(const QString& message);
    // "PROGRAM: why" and the command's usage on standard error; 2.
    int Usage(const QString& why);

private:
    QString m_program;
    const TCommand& m_command;
    QMap<QString, QStringList> m_values;
    QStringList m_arguments;
    QString m_usage;
    QTextStream& m_out;
    QTextStream& m_err;
};
