#include "config/uCommand.h"

#include <QJsonDocument>

namespace {
// The words of an argument list: "TYPE NO SUB", "[FILE]", "FILE...".
QStringList ArgumentWords(const QString& arguments) { return arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts); }
}  // namespace

const TCommandOption* TCommand::Option(const QString& name) const
{
    for (const TCommandOption& option : m_spec.Options)
        if (option.Name == name || (!option.Short.isEmpty() && option.Short == name))
            return &option;
    return nullptr;
}

int TCommand::MinArguments() const
{
    int n = 0;
    for (const QString& word : ArgumentWords(m_spec.Arguments))
        if (!word.startsWith(QLatin1Char('[')))
            ++n;
    return n;
}

int TCommand::MaxArguments() const
{
    const QStringList words = ArgumentWords(m_spec.Arguments);
    for (const QString& word : words)
        if (word.contains(QLatin1String("...")))
            return -1;
    return int(words.size());
}

void TCommandRun::Report(const QString& line)
{
    if (!Quiet() && !Json())
        m_out << line << Qt::endl;
}

void TCommandRun::JsonLine(const QJsonObject& object)
{
    m_out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) << '\n';
    m_out.flush();
}

int TCommandRun::Fail(const QString& message)
{
    if (!message.isEmpty())
        m_err << m_program << ": " << message << Qt::endl;
    return 1;
}

int TCommandRun::Usage(const QString& why)
{
    if (!why.isEmpty())
        m_err << m_program << ": " << why << '\n';
    m_err << "usage: " << m_usage << "\nTry '" << m_program << ' '
          << (m_command.Name().isEmpty() ? QString() : m_command.Name() + QLatin1Char(' ')) << "--help' for more."
          << Qt::endl;
    return 2;
}
