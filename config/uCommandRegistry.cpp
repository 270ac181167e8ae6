/*
 * Turns the words of a command line into an answer about the program or the work of one command.
 * Run calls Parse, which reads the words twice through Read: the first pass finds the command, the
 * second reads the options as that command defines them. Read returns what it found or the first
 * usage error. Run then prints help, version or completion, reports the error through UsageError
 * with status 2, or starts the command. Program options and commands have to be added before Run,
 * as the parser looks them up in those tables.
 */
#include "config/uCommandRegistry.h"

#include "config/uCommandCompletion.h"
#include "config/uCommandInfo.h"

namespace {
const QString kHelp = QStringLiteral("--help");
const QString kVersion = QStringLiteral("--version");
const QString kCompletion = QStringLiteral("--completion");

// The options every program answers before anything starts.
const QList<TCommandOption>& InfoOptions()
{
    // Help has to stay first: CommandHelp takes it by position with at(0).
    static const QList<TCommandOption> options = {
        {kHelp, {}, QStringLiteral("Print the help and quit."), false, false, QStringLiteral("-h")},
        {kVersion, {}, QStringLiteral("Print the version and quit."), false, false, QStringLiteral("-V")},
        {kCompletion, QStringLiteral("bash|zsh"), QStringLiteral("Print the shell completion script and quit.")},
    };
    return options;
}

// Matches the long or the short form. The pointer goes into options, so it holds only while that
// list is unchanged.
const TCommandOption* OptionIn(const QList<TCommandOption>& options, const QString& name)
{
    for (const TCommandOption& option : options)
        if (option.Name == name || (!option.Short.isEmpty() && option.Short == name))
            return &option;
    return nullptr;
}

// "--operator CODE" or "[--operator CODE]".
QString OptionUsage(const TCommandOption& option)
{
    const QString text = option.Value.isEmpty() ? option.Name : option.Name + QLatin1Char(' ') + option.Value;
    return option.Required ? text : QLatin1Char('[') + text + QLatin1Char(']');
}

QString OptionsUsage(const QList<TCommandOption>& options)
{
    QStringList parts;
    for (const TCommandOption& option : options)
        parts << OptionUsage(option);
    return parts.join(QLatin1Char(' '));
}
}  // namespace

// helpText is kept as a bare pointer, so the text has to outlive the registry.
TCommandRegistry::TCommandRegistry(const QString& program, const char* helpText, const QString& synopsis)
    : m_program(program), m_helpText(helpText), m_synopsis(synopsis)
{
}

void TCommandRegistry::AddProgramOption(const TCommandOption& option) { m_programOptions << option; }

TCommand& TCommandRegistry::Add(std::unique_ptr<TCommand> command)
{
    m_commands.push_back(std::move(command));
    // Each command sits in its own heap object, so this reference stays good when the vector
    // grows.
    return *m_commands.back();
}

TCommand& TCommandRegistry::Add(TCommandSpec spec, TFunctionCommand::TWork work)
{
    return Add(std::make_unique<TFunctionCommand>(std::move(spec), std::move(work)));
}

const TCommand* TCommandRegistry::Find(const QString& name) const
{
    for (const auto& command : m_commands)
        if (command->Name() == name)
            return command.get();
    return nullptr;
}

// An option of the program or of any of its commands: the parser knows by its name how
// many words follow it before it knows the command.
const TCommandOption* TCommandRegistry::OptionNamed(const QString& name, const TCommand* command) const
{
    if (const TCommandOption* option = OptionIn(InfoOptions(), name))
        return option;
    if (const TCommandOption* option = OptionIn(m_programOptions, name))
        return option;
    // The known command's own definition comes before one of the same name in another command.
    if (command)
        if (const TCommandOption* option = command->Option(name))
            return option;
    // Reached in the first pass, or for an option of some other command. Finding it lets Read skip
    // the right number of value words and later say that it is not an option of this command,
    // instead of calling it unknown.
    for (const auto& command : m_commands)
        if (const TCommandOption* option = command->Option(name))
            return option;
    return nullptr;
}

// The command whose words begin the arguments, the longest such name.
const TCommand* TCommandRegistry::CommandOf(const QStringList& words, int* used) const
{
    const TCommand* best = nullptr;
    // Starts below zero so that a command with an empty name, which has 0 words, can match too.
    int bestWords = -1;
    for (const auto& command : m_commands) {
        const QStringList name = command->Name().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // For the words guest, checkin, 12 a command "guest" scores 1 and "guest checkin" scores
        // 2, so the longer one wins and *used = 2 leaves 12 as the argument. Of equal names the
        // first one added stays.
        if (int(name.size()) > bestWords && name.size() <= words.size() && words.mid(0, name.size()) == name) {
            best = command.get();
            bestWords = int(name.size());
        }
    }
    *used = best ? bestWords : 0;
    return best;
}

// The words that may follow these ones in a command's name ("checkin, checkout" after
// "guest"); empty when no name begins with them.
QString TCommandRegistry::CommandWordsAfter(const QStringList& words) const
{
    QStringList next;
    for (const auto& command : m_commands) {
        const QStringList name = command->Name().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The name has to be longer than the words, which makes at(words.size()) valid. A next
        // word shared by several commands is listed once.
        if (name.size() > words.size() && name.mid(0, words.size()) == words && !next.contains(name.at(words.size())))
            next << name.at(words.size());
    }
    return next.join(QStringLiteral(", "));
}

QString TCommandRegistry::UsageLine(const TCommand& command) const
{
    QStringList parts{m_program};
    // Optional program options are left out here, while a command shows its optional ones in
    // brackets unless it brings its own Synopsis.
    for (const TCommandOption& option : m_programOptions)
        if (option.Required)
            parts << OptionUsage(option);
    if (!command.Name().isEmpty())
        parts << command.Name();
    const QString synopsis = command.Spec().Synopsis.isEmpty() ? OptionsUsage(command.Spec().Options)
                                                               : command.Spec().Synopsis;
    if (!synopsis.isEmpty())
        parts << synopsis;
    if (!command.Spec().Arguments.isEmpty())
        parts << command.Spec().Arguments;
    return parts.join(QLatin1Char(' '));
}

QString TCommandRegistry::CommandHelp(const TCommand& command) const
{
    QString text = QStringLiteral("usage: ") + UsageLine(command) + QLatin1Char('\n');
    if (!command.Spec().Summary.isEmpty())
        text += command.Spec().Summary + QLatin1Char('\n');
    text += QStringLiteral("\nOptions:\n");
    auto add = [&text](const TCommandOption& option) {
        QString term = option.Short.isEmpty() ? option.Name : option.Short + QStringLiteral(", ") + option.Name;
        if (!option.Value.isEmpty())
            term += QLatin1Char(' ') + option.Value;
        // The term is padded on the right to 28 characters: "-h, --help" has 10 and gets 18
        // spaces. A longer term is not cut and pushes its help text along.
        text += QStringLiteral("  %1  %2\n").arg(term, -28).arg(option.Help);
    };
    for (const TCommandOption& option : command.Spec().Options)
        add(option);
    for (const TCommandOption& option : m_programOptions)
        add(option);
    add(InfoOptions().at(0));
    text += QStringLiteral("\nThe manual page %1(1) says more.\n").arg(m_program);
    return text;
}

TCommandLine TCommandRegistry::Parse(const QStringList& args) const
{
    // A first reading finds the command, so that the second one names its own options
    // (an option of the same name may mean another thing in another command).
    const TCommandLine first = Read(args, nullptr);
    return Read(args, first.Command);
}

TCommandLine TCommandRegistry::Read(const QStringList& args, const TCommand* known) const
{
    TCommandLine line;
    QStringList words;
    bool optionsEnded = false;
    // Keeps the first error only, so the order of the checks below decides what the user is told.
    auto error = [&line](const QString& why) {
        if (line.Error.isEmpty())
            line.Error = why;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // A lone dash is an ordinary word, and so is everything after "--".
        if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
            words << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Only long options can carry a value after "=". In --home=/srv the sign is at 6, so the
        // name is --home and the value starts at 7; a short form such as -q=1 is looked up whole.
        const int equals = arg.startsWith(QLatin1String("--")) ? int(arg.indexOf(QLatin1Char('='))) : -1;
        const QString name = equals < 0 ? arg : arg.left(equals);
        const TCommandOption* option = OptionNamed(name, known);
        if (!option) {
            error(QStringLiteral("unknown option '%1'").arg(name));
            continue;
        }
        const int count = option->ValueCount();
        QStringList values;
        if (count == 0) {
            if (equals >= 0)
                error(QStringLiteral("option '%1' takes no value").arg(option->Name));
        } else if (equals >= 0) {
            if (count > 1)
                error(QStringLiteral("option '%1' takes %2 as separate words").arg(option->Name, option->Value));
            values << arg.mid(equals + 1);
        } else if (i + count >= args.size()) {
            // With 3 words, an option at index 2 that needs one value gives 2 + 1 >= 3. Reading
            // stops and the option is not stored.
            error(QStringLiteral("option '%1' needs a value (%2)").arg(option->Name, option->Value));
            break;
        } else {
            // The next words are values whatever they look like, even with a leading dash; moving
            // i past them keeps them from being read as options.
            values = args.mid(i + 1, count);
            i += count;
        }
        if (line.Values.contains(option->Name) && !option->Repeatable)
            error(QStringLiteral("option '%1' is given twice").arg(option->Name));
        // Stored under the long name, so -q and --quiet count as the same option. A flag adds no
        // words but still makes its key, which is what contains() looks for.
        line.Values[option->Name] += values;
    }

    int used = 0;
    line.FirstWord = words.value(0);
    line.Command = CommandOf(words, &used);
    line.Arguments = words.mid(used);
    // Asked for help or the version: answered whatever else is wrong.
    if (line.Values.contains(kHelp)) {
        line.Ask = TCommandLine::TAsk::Help;
        return line;
    }
    if (line.Values.contains(kVersion)) {
        line.Ask = TCommandLine::TAsk::Version;
        return line;
    }
    if (line.Values.contains(kCompletion)) {
        line.Ask = TCommandLine::TAsk::Completion;
        // Unlike with help and version, an earlier error still counts here: Run reports it instead
        // of printing a script.
        const QString shell = line.Values.value(kCompletion).value(0);
        if (shell != QLatin1String("bash") && shell != QLatin1String("zsh"))
            error(QStringLiteral("option '--completion' takes bash or zsh"));
        return line;
    }
    if (!line.Error.isEmpty())
        return line;
    if (!line.Command) {
        // If names such as "guest checkin" exist, "guest" alone is answered with the words that
        // can follow it, and "guest foo" with the same list and foo. at(1) is valid there because
        // a single word was dealt with one branch before.
        if (words.isEmpty())
            error(QStringLiteral("a command is needed"));
        else if (const QString next = CommandWordsAfter(words.mid(0, 1)); !next.isEmpty() && words.size() == 1)
            error(QStringLiteral("'%1' needs one of: %2").arg(words.first(), next));
        else if (!next.isEmpty())
            error(QStringLiteral("'%1' takes one of: %2, not '%3'").arg(words.at(0), next, words.at(1)));
        else
            error(QStringLiteral("unknown command '%1'").arg(words.first()));
        return line;
    }
    const TCommand& command = *line.Command;
    const QString of = command.Name().isEmpty() ? m_program : QLatin1Char('\'') + command.Name() + QLatin1Char('\'');
    // Help, version and completion have returned by now, so each key left has to belong to the
    // program or to this command.
    for (auto it = line.Values.cbegin(); it != line.Values.cend(); ++it)
        if (!OptionIn(m_programOptions, it.key()) && !command.Option(it.key()))
            error(QStringLiteral("option '%1' is not an option of %2").arg(it.key(), of));
    for (const QList<TCommandOption>* options : {&m_programOptions, &command.Spec().Options})
        for (const TCommandOption& option : *options)
            if (option.Required && !line.Values.contains(option.Name))
                error(QStringLiteral("option '%1 %2' is required").arg(option.Name, option.Value));
    // A negative maximum means no limit. With a maximum of 1 and three arguments, index 1 names
    // the first one too many.
    if (line.Arguments.size() < command.MinArguments())
        error(QStringLiteral("%1 needs %2").arg(of, command.Spec().Arguments));
    else if (command.MaxArguments() >= 0 && line.Arguments.size() > command.MaxArguments())
        error(QStringLiteral("too many arguments for %1: '%2'").arg(of, line.Arguments.at(command.MaxArguments())));
    return line;
}

int TCommandRegistry::UsageError(QTextStream& err, const QString& why, const TCommand* command,
                                 const QString& firstWord) const
{
    err << m_program << ": " << why << '\n';
    QString help = m_program;
    if (command) {
        err << "usage: " << UsageLine(*command) << '\n';
        if (!command->Name().isEmpty())
            help += QLatin1Char(' ') + command->Name();
    } else {
        // The synopsis lines of the word typed (issue, guest ...), else all of them.
        const QStringList lines = m_synopsis.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The spaces on both sides make the match a whole word, so guest is not found in guests.
        QStringList shown;
        for (const QString& line : lines)
            if (!firstWord.isEmpty() && line.contains(QLatin1Char(' ') + firstWord + QLatin1Char(' ')))
                shown << line.trimmed();
        if (shown.isEmpty())
            for (const QString& line : lines)
                shown << line.trimmed();
        err << "usage: " << shown.join(QStringLiteral("\n       ")) << '\n';
    }
    err << "Try '" << help << " --help' for more." << Qt::endl;
    return 2;
}

int TCommandRegistry::Run(const QStringList& args, QTextStream& out, QTextStream& err) const
{
    const TCommandLine line = Parse(args);
    switch (line.Ask) {
    case TCommandLine::TAsk::Help:
        // A command with an empty name stands for the program itself and gets the program's full
        // text.
        if (line.Command && !line.Command->Name().isEmpty())
            out << CommandHelp(*line.Command);
        else
            out << QString::fromUtf8(m_helpText);
        out.flush();
        return 0;
    case TCommandLine::TAsk::Version:
        out << VersionLine(m_program) << Qt::endl;
        return 0;
    case TCommandLine::TAsk::Completion:
        if (!line.Error.isEmpty())
            return UsageError(err, line.Error, nullptr, QString());
        out << (line.Values.value(kCompletion).value(0) == QLatin1String("bash") ? BashCompletion(*this)
                                                                                : ZshCompletion(*this));
        out.flush();
        return 0;
    case TCommandLine::TAsk::Run:
        break;
    }
    if (!line.Error.isEmpty())
        return UsageError(err, line.Error, line.Command, line.FirstWord);
    // Read sets an error whenever it finds no command, so Command can be dereferenced from here
    // on.
    TCommandRun run(m_program, *line.Command, line.Values, line.Arguments, UsageLine(*line.Command), out, err);
    // Any status but 0 ends the run before the command's work and is returned as it is.
    if (m_prepare)
        if (const int code = m_prepare(run))
            return code;
    const int code = line.Command->Run(run);
    out.flush();
    err.flush();
    // Nothing but the three documented values leaves a command.
    return code == 0 || code == 2 ? code : 1;
}
