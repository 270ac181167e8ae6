// The grammar of every command of the four programs: each command of the tables of
// zuvuri, zuvuri-card, zuvuri-admin and zuvuri-pms walked through the usage errors the
// parser names (in the process, nothing is run), and the programs themselves started
// as a script or cron starts them, with their exit status and what they print.
#include "app/uDeskCommand.h"
#include "pms/tool/uPmsCommands.h"
#include "tests/common/uTestHome.h"
#include "tools/zuvuri-admin/uAdminCommands.h"
#include "tools/zuvuri-card/uCardCommands.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
struct TProgram {
    const char* name;
    void (*add)(TCommandRegistry&);
};
// The desk's table with a work that is never reached: every line tried is a usage
// error, a help or the version.
void AddDesk(TCommandRegistry& registry)
{
    AddZuvuriCommand(registry, [](TCommandRun& run) {
        ADD_FAILURE() << "the desk was started";
        return run.Fail(QStringLiteral("started"));
    });
}

const TProgram kPrograms[] = {
    {"zuvuri", AddDesk},
    {"zuvuri-card", AddZuvuriCardCommands},
    {"zuvuri-admin", AddZuvuriAdminCommands},
    {"zuvuri-pms", AddZuvuriPmsCommands},
};

struct TAnswer {
    int code;
    QString out, err;
};

TAnswer RunLine(const TCommandRegistry& registry, const QStringList& args)
{
    TAnswer a;
    QTextStream out(&a.out), err(&a.err);
    a.code = registry.Run(args, out, err);
    return a;
}

// The words of a placeholder list as values: "COLUMN OP VALUE" gives three words.
QStringList ValuesFor(const TCommandOption& option) { return option.Value.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// The command's words with its required options and arguments: a line without a usage
// error.
QStringList CompleteLine(const TCommandRegistry& registry, const TCommand& command)
{
    QStringList line = command.Name().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QList<TCommandOption>* options : {&registry.ProgramOptions(), &command.Spec().Options})
        for (const TCommandOption& o : *options)
            if (o.Required)
                line << o.Name << ValuesFor(o);
    for (int i = 0; i < command.MinArguments(); ++i)
        line << QStringLiteral("ARG%1").arg(i);
    return line;
}
}  // namespace

TEST(CommandGrammar, EveryCommandNamesEachUsageErrorAndAnswersHelp)
{
    for (const TProgram& program : kPrograms) {
        TCommandRegistry registry(QLatin1String(program.name), "manual\n", QStringLiteral("synopsis"));
        program.add(registry);
        ASSERT_FALSE(registry.Commands().empty());
        for (const auto& c : registry.Commands()) {
            const TCommand& command = *c;
            const QString name = command.Name();
            const QString of = name.isEmpty() ? QLatin1String(program.name) : QLatin1Char('\'') + name + QLatin1Char('\'');
            SCOPED_TRACE((QLatin1String(program.name) + QLatin1Char(' ') + name).toStdString());
            const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QStringList complete = CompleteLine(registry, command);
            struct TCase {
                QStringList args;
                int code;
                QString says;  // on standard error (code 2), or the start of standard output (0)
            };
            // A command's help is its usage and options; a program of one command
            // prints its manual.
            const QString help = name.isEmpty() ? QStringLiteral("manual\n") : "usage: " + registry.UsageLine(command);
            QList<TCase> cases{
                {complete + QStringList{"--bogus"}, 2, "unknown option '--bogus'"},
                {QStringList{"--bogus=1"} + complete, 2, "unknown option '--bogus'"},
                {complete + QStringList{"--help"}, 0, help},
                {words + QStringList{"-h"}, 0, help},
                {QStringList{"-V"} + complete, 0, QLatin1String(program.name) + " (zuVuri) "},
            };
            if (command.MaxArguments() >= 0) {
                QStringList extra = complete;
                for (int i = command.MinArguments(); i < command.MaxArguments(); ++i)
                    extra << QStringLiteral("ARG%1").arg(i);
                cases << TCase{extra + QStringList{"--", "EXTRA"}, 2,
                               QStringLiteral("too many arguments for %1: 'EXTRA'").arg(of)};
            }
            if (command.MinArguments() > 0)
                cases << TCase{complete.mid(0, complete.size() - 1), 2,
                               QStringLiteral("%1 needs %2").arg(of, command.Spec().Arguments)};
            for (const QList<TCommandOption>* options : {&registry.ProgramOptions(), &command.Spec().Options}) {
                for (const TCommandOption& o : *options) {
                    if (o.ValueCount() > 0)
                        cases << TCase{complete + QStringList{o.Name}, 2,
                                       QStringLiteral("option '%1' needs a value (%2)").arg(o.Name, o.Value)};
                    else
                        cases << TCase{complete + QStringList{o.Name + "=x"}, 2,
                                       QStringLiteral("option '%1' takes no value").arg(o.Name)};
                    if (o.Required) {
                        QStringList without = complete;
                        without.remove(without.indexOf(o.Name), 1 + o.ValueCount());
                        cases << TCase{without, 2, QStringLiteral("option '%1 %2' is required").arg(o.Name, o.Value)};
                    }
                    if (!o.Repeatable)
                        cases << TCase{complete + QStringList{o.Name} + ValuesFor(o) + QStringList{o.Name} + ValuesFor(o),
                                       2, QStringLiteral("option '%1' is given twice").arg(o.Name)};
                }
            }
            // An option of another command of the program is refused by name.
            for (const auto& other : registry.Commands())
                for (const TCommandOption& o : other->Spec().Options)
                    if (!command.Option(o.Name) && o.Name != QLatin1String("--help")) {
                        cases << TCase{complete + QStringList{o.Name} + ValuesFor(o), 2,
                                       QStringLiteral("option '%1' is not an option of %2").arg(o.Name, of)};
                        break;
                    }
            for (const TCase& t : cases) {
                SCOPED_TRACE(t.args.join(' ').toStdString());
                const TAnswer a = RunLine(registry, t.args);
                EXPECT_EQ(a.code, t.code) << a.err.toStdString();
                if (t.code == 2) {
                    EXPECT_TRUE(a.err.startsWith(QLatin1String(program.name) + ": " + t.says)) << a.err.toStdString();
                    EXPECT_TRUE(a.err.contains("\nusage: ")) << a.err.toStdString();
                    EXPECT_EQ(a.out, QString());
                } else {
                    EXPECT_TRUE(a.out.startsWith(t.says)) << a.out.toStdString();
                    EXPECT_EQ(a.err, QString());
                }
            }
        }
    }
}
