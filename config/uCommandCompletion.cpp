#include "config/uCommandCompletion.h"

#include "config/uCommandRegistry.h"

#include <QMap>

namespace {
// A word for the shell, in single quotes.
QString Quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

QString FunctionName(const QString& program) { return QLatin1Char('_') + QString(program).replace(QLatin1Char('-'), QLatin1Char('_')); }

// What the scripts are made of: every option's number of value words and their
// placeholders, and per command (keyed "_" + its name) its options and arguments.
struct TCompletionTable {
    QMap<QString, int> counts;
    QMap<QString, QString> values;
    QMap<QString, QString> options;
    QMap<QString, QString> arguments;
    QStringList commands;
    QString programOptions;
};

TCompletionTable TableOf(const TCommandRegistry& registry)
{
    TCompletionTable t;
    auto note = [&t](const TCommandOption& o) {
        if (o.ValueCount() > 0) {
            t.counts[o.Name] = o.ValueCount();
            t.values[o.Name] = o.Value;
        }
    };
    QStringList program{QStringLiteral("--help"), QStringLiteral("--version")};
    for (const TCommandOption& o : registry.ProgramOptions()) {
        note(o);
        program << o.Name;
    }
    t.programOptions = program.join(QLatin1Char(' '));
    for (const auto& command : registry.Commands()) {
        QStringList names;
        for (const TCommandOption& o : command->Spec().Options) {
            note(o);
            names << o.Name;
        }
        const QString key = QLatin1Char('_') + command->Name();
        t.options[key] = names.join(QLatin1Char(' '));
        QString arguments = command->Spec().Arguments;
        t.arguments[key] = arguments.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QStringLiteral("..."));
        if (!command->Name().isEmpty())
            t.commands << command->Name();
    }
    return t;
}

template <typename T>
QString BashArray(const QString& name, const QMap<QString, T>& map)
{
    QString text = QStringLiteral("    local -A %1=(").arg(name);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        text += QStringLiteral(" [%1]=%2").arg(Quoted(it.key()), Quoted(QStringLiteral("%1").arg(it.value())));
    return text + QStringLiteral(" )\n");
}

template <typename T>
QString ZshArray(const QString& name, const QMap<QString, T>& map)
{
    QString text = QStringLiteral("    local -A %1\n    %1=(").arg(name);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        text += QStringLiteral(" %1 %2").arg(Quoted(it.key()), Quoted(QStringLiteral("%1").arg(it.value())));
    return text + QStringLiteral(" )\n");
}

QString QuotedList(const QStringList& words)
{
    QStringList quoted;
    for (const QString& w : words)
        quoted << Quoted(w);
    return quoted.join(QLatin1Char(' '));
}
}  // namespace

QString BashCompletion(const TCommandRegistry& registry)
{
    const TCompletionTable t = TableOf(registry);
    const QString function = FunctionName(registry.Program());
    QString s = QStringLiteral("# bash completion of %1, made from its command table (%1 --completion bash)\n")
                    .arg(registry.Program());
    s += QStringLiteral("%1_value()\n{\n").arg(function);
    s += QStringLiteral(
        "    case $1 in\n"
        "    DIR) COMPREPLY=($(compgen -d -- \"$2\")); compopt -o filenames 2>/dev/null ;;\n"
        "    *FILE*) COMPREPLY=($(compgen -f -- \"$2\")); compopt -o filenames 2>/dev/null ;;\n"
        "    *\\|*) COMPREPLY=($(compgen -W \"${1//|/ }\" -- \"$2\")) ;;\n"
        "    *) COMPREPLY=() ;;\n"
        "    esac\n}\n\n");
    s += QStringLiteral("%1()\n{\n    local cur=${COMP_WORDS[COMP_CWORD]}\n").arg(function);
    s += BashArray(QStringLiteral("counts"), t.counts);
    s += BashArray(QStringLiteral("values"), t.values);
    s += BashArray(QStringLiteral("options"), t.options);
    s += BashArray(QStringLiteral("arguments"), t.arguments);
    s += QStringLiteral("    local commands=(%1)\n").arg(QuotedList(t.commands));
    s += QStringLiteral("    local program=%1\n").arg(Quoted(t.programOptions));
    s += QStringLiteral(
        "    local typed=() i=1 w ended=0 n\n"
        "    while (( i < COMP_CWORD )); do\n"
        "        w=${COMP_WORDS[i]}\n"
        "        if (( ended )); then typed+=(\"$w\")\n"
        "        elif [[ $w == -- ]]; then ended=1\n"
        "        elif [[ $w == -* && -n ${counts[$w]} ]]; then\n"
        "            n=${counts[$w]}\n"
        "            if (( i + n >= COMP_CWORD )); then\n"
        "                local placeholders=(${values[$w]})\n"
        "                %1_value \"${placeholders[COMP_CWORD - i - 1]}\" \"$cur\"\n"
        "                return\n"
        "            fi\n"
        "            (( i += n ))\n"
        "        elif [[ $w != -* ]]; then typed+=(\"$w\")\n"
        "        fi\n"
        "        (( i++ ))\n"
        "    done\n"
        "    # The command typed so far: the longest name whose words begin the words typed.\n"
        "    local command= best=-1 name words\n"
        "    [[ -n ${options[_]+set} ]] && { command=_; best=0; }\n"
        "    for name in \"${commands[@]}\"; do\n"
        "        words=($name)\n"
        "        if (( ${#words[@]} > best && ${#words[@]} <= ${#typed[@]} )) && [[ \"${typed[*]:0:${#words[@]}}\" == \"$name\" ]]; then\n"
        "            command=_$name; best=${#words[@]}\n"
        "        fi\n"
        "    done\n"
        "    if [[ $cur == -* ]] && (( ! ended )); then\n"
        "        COMPREPLY=($(compgen -W \"$program ${options[$command]}\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    COMPREPLY=()\n"
        "    if [[ -n $command ]]; then\n"
        "        local placeholders=(${arguments[$command]})\n"
        "        local k=$(( ${#typed[@]} - best ))\n"
        "        (( k < ${#placeholders[@]} )) && %1_value \"${placeholders[k]}\" \"$cur\"\n"
        "        (( k > 0 || ${#placeholders[@]} > 0 )) && return\n"
        "    fi\n"
        "    local next=()\n"
        "    for name in \"${commands[@]}\"; do\n"
        "        words=($name)\n"
        "        if (( ${#words[@]} > ${#typed[@]} )) && [[ \"${words[*]:0:${#typed[@]}}\" == \"${typed[*]}\" ]]; then\n"
        "            [[ \" ${next[*]} \" == *\" ${words[${#typed[@]}]} \"* ]] || next+=(\"${words[${#typed[@]}]}\")\n"
        "        fi\n"
        "    done\n"
        "    COMPREPLY+=($(compgen -W \"${next[*]}\" -- \"$cur\"))\n"
        "}\n").arg(function);
    s += QStringLiteral("complete -F %1 %2\n").arg(function, registry.Program());
    return s;
}

QString ZshCompletion(const TCommandRegistry& registry)
{
    const TCompletionTable t = TableOf(registry);
    const QString function = FunctionName(registry.Program());
    QString s = QStringLiteral("#compdef %1\n# zsh completion of %1, made from its command table (%1 --completion zsh)\n\n")
                    .arg(registry.Program());
    s += QStringLiteral("%1_value() {\n").arg(function);
    s += QStringLiteral(
        "    case $1 in\n"
        "    DIR) _directories ;;\n"
        "    *FILE*) _files ;;\n"
        "    *\\|*) compadd -- ${(s:|:)1} ;;\n"
        "    *) _message -- \"$1\" ;;\n"
        "    esac\n}\n\n");
    s += QStringLiteral("%1() {\n").arg(function);
    s += ZshArray(QStringLiteral("counts"), t.counts);
    s += ZshArray(QStringLiteral("values"), t.values);
    s += ZshArray(QStringLiteral("options"), t.options);
    s += ZshArray(QStringLiteral("arguments"), t.arguments);
    s += QStringLiteral("    local -a commands\n    commands=(%1)\n").arg(QuotedList(t.commands));
    s += QStringLiteral("    local program=%1\n").arg(Quoted(t.programOptions));
    s += QStringLiteral(
        "    local -a typed placeholders next parts\n"
        "    local i=2 w ended=0 n\n"
        "    while (( i < CURRENT )); do\n"
        "        w=${words[i]}\n"
        "        if (( ended )); then typed+=(\"$w\")\n"
        "        elif [[ $w == -- ]]; then ended=1\n"
        "        elif [[ $w == -* && -n ${counts[$w]} ]]; then\n"
        "            n=${counts[$w]}\n"
        "            if (( i + n >= CURRENT )); then\n"
        "                placeholders=(${(s: :)values[$w]})\n"
        "                %1_value \"${placeholders[CURRENT - i]}\"\n"
        "                return\n"
        "            fi\n"
        "            (( i += n ))\n"
        "        elif [[ $w != -* ]]; then typed+=(\"$w\")\n"
        "        fi\n"
        "        (( i++ ))\n"
        "    done\n"
        "    local command= best=-1 name\n"
        "    (( ${+options[_]} )) && { command=_; best=0; }\n"
        "    for name in $commands; do\n"
        "        parts=(${(s: :)name})\n"
        "        if (( $#parts > best && $#parts <= $#typed )) && [[ \"${typed[1,$#parts]}\" == \"$name\" ]]; then\n"
        "            command=_$name; best=$#parts\n"
        "        fi\n"
        "    done\n"
        "    if [[ $PREFIX == -* ]] && (( ! ended )); then\n"
        "        compadd -- ${(s: :)program} ${(s: :)options[$command]}\n"
        "        return\n"
        "    fi\n"
        "    if [[ -n $command ]]; then\n"
        "        placeholders=(${(s: :)arguments[$command]})\n"
        "        local k=$(( $#typed - best + 1 ))\n"
        "        (( k <= $#placeholders )) && %1_value \"${placeholders[k]}\"\n"
        "        (( k > 1 || $#placeholders > 0 )) && return\n"
        "    fi\n"
        "    for name in $commands; do\n"
        "        parts=(${(s: :)name})\n"
        "        if (( $#parts > $#typed )) && [[ \"${parts[1,$#typed]}\" == \"${typed}\" ]]; then\n"
        "            next+=(\"${parts[$#typed + 1]}\")\n"
        "        fi\n"
        "    done\n"
        "    (( $#next )) && compadd -- ${(u)next}\n"
        "}\n\n").arg(function);
    s += QStringLiteral("%1 \"$@\"\n").arg(function);
    return s;
}
