/*
 * Provides the commands that add, list and revoke tokens of the web key interface.
 * AddTokenCommands registers the three handlers with the admin tool, which calls them with a
 * TCommandRun holding the arguments and output streams. The handlers leave storage to
 * TApiTokenStore and turn its answers into messages and an exit code, 0 meaning success.
 */
#include "pms/tool/uTokenCommand.h"

#include "config/uCommandOptions.h"
#include "pms/uApiTokenStore.h"

#include <QJsonArray>

namespace {
int Add(TCommandRun& run)
{
    const QString name = run.Argument(0);
    const QString oper = run.Value(QStringLiteral("--for"));
    // Without --rights the token gets all rights; the value is replaced only when the option is
    // given.
    int rights = kAllApiRights;
    // A list that yields no right at all is refused like one that cannot be parsed, so no token is
    // made that may do nothing.
    if (run.Has(QStringLiteral("--rights"))
        && (!ParseApiRights(run.Value(QStringLiteral("--rights")), &rights) || rights == 0))
        return run.Usage(QStringLiteral("--rights takes keys, checkout and read, separated by commas"));
    QString secret;
    // A malformed name is reported as wrong usage, while a name in use or an unknown operator is a
    // failure of a well-formed command. The secret is printed after Ok alone.
    switch (TApiTokenStore::Add(name, oper, rights, &secret)) {
    case TTokenEdit::Ok: break;
    case TTokenEdit::BadName:
        return run.Usage(QStringLiteral("a token's name is 1 to 40 letters, digits, '.', '-' or '_'"));
    case TTokenEdit::NameInUse: return run.Fail(QStringLiteral("there is a token named %1 already").arg(name));
    case TTokenEdit::NoOperator: return run.Fail(QStringLiteral("there is no operator %1").arg(oper));
    default: return run.Fail(QStringLiteral("the token could not be stored"));
    }
    // The token alone, also with --quiet: it is what the command is for.
    run.Out() << secret << Qt::endl;
    return 0;
}

int List(TCommandRun& run)
{
    QList<TApiToken> tokens;
    if (!TApiTokenStore::List(&tokens))
        return run.Fail(QStringLiteral("the tokens could not be read"));
    if (run.Json()) {
        // Writes one JSON object per token. The rights text is split at its commas, so "keys,read"
        // becomes an array of two strings and an empty text an empty array. "revoked" is null as
        // long as the token has not been revoked.
        for (const TApiToken& t : tokens)
            run.JsonLine({{"name", t.Name},
                          {"operator", t.OperatorCode},
                          {"rights", QJsonArray::fromStringList(ApiRightsText(t.Rights).split(QLatin1Char(','),
                                                                                                Qt::SkipEmptyParts))},
                          {"created", t.Created},
                          {"revoked", t.Revoked.isEmpty() ? QJsonValue() : QJsonValue(t.Revoked)}});
        return 0;
    }
    // Five fields separated by tabs, in the order name, operator, rights, created, state. An empty
    // Revoked means "valid"; otherwise its value follows the word "revoked".
    for (const TApiToken& t : tokens)
        run.Out() << t.Name << '\t' << t.OperatorCode << '\t' << ApiRightsText(t.Rights) << '\t' << t.Created << '\t'
                  << (t.Revoked.isEmpty() ? QStringLiteral("valid") : QStringLiteral("revoked ") + t.Revoked) << '\n';
    // The lines end in a plain newline, which does not flush a QTextStream, so it is done once at
    // the end.
    run.Out().flush();
    return 0;
}

// A name that does not exist gets its own message, so a typing error is not taken for a storage
// failure.
int Revoke(TCommandRun& run)
{
    switch (TApiTokenStore::Revoke(run.Argument(0))) {
    case TTokenEdit::Ok: run.Report(run.Argument(0) + QStringLiteral(": revoked")); return 0;
    case TTokenEdit::Missing: return run.Fail(QStringLiteral("there is no token named %1").arg(run.Argument(0)));
    default: return run.Fail(QStringLiteral("the token could not be revoked"));
    }
}
}  // namespace

// All three commands are registered under the Operator action tag, the handler last. The texts
// here are the help the user reads, so a change to the rights or the options in Add has to be
// repeated in them.
void AddTokenCommands(TAdminTool& tool)
{
    tool.AddCommand({QStringLiteral("token add"), QStringLiteral("NAME"),
                     QStringLiteral("Make a token of the web key interface and print it (shown this once)."),
                     QStringLiteral("--for CODE [--rights RIGHTS]"),
                     {{QStringLiteral("--for"), QStringLiteral("CODE"),
                       QStringLiteral("The operator the token acts as."), false, true},
                      {QStringLiteral("--rights"), QStringLiteral("RIGHTS"),
                       QStringLiteral("keys, checkout, read, separated by commas (all three unless given).")}}},
                    TActionTag::Operator, Add);
    tool.AddCommand({QStringLiteral("token list"), {}, QStringLiteral("Print every token of the web key interface."), {},
                     {JsonOption()}},
                    TActionTag::Operator, List);
    tool.AddCommand({QStringLiteral("token revoke"), QStringLiteral("NAME"),
                     QStringLiteral("Refuse the token from its next request on.")},
                    TActionTag::Operator, Revoke);
}
