/*
 * Looks for a help or version request among the arguments and prints the answer. A command calls
 * AnswerCommandInfo first and exits with its result unless that is -1.
 */
#include "config/uCommandInfo.h"

#include <cstdio>

// The first request wins: "--version --help" gives Version.
TCommandInfo RequestedCommandInfo(const QStringList& args)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--"))
            break;
        // Steps over the folder name, so "--home --help" asks for no help. A last "--home" without
        // a value just ends the loop.
        if (arg == QLatin1String("--home"))
            ++i;
        else if (arg == QLatin1String("-h") || arg == QLatin1String("--help"))
            return TCommandInfo::Help;
        else if (arg == QLatin1String("--version"))
            return TCommandInfo::Version;
    }
    return TCommandInfo::None;
}

QString VersionLine(const QString& command)
{
    return QStringLiteral("%1 (zuVuri) %2").arg(command, QStringLiteral(ZV_VERSION));
}

int AnswerCommandInfo(const QStringList& args, const QString& command, const char* helpText)
{
    switch (RequestedCommandInfo(args)) {
    case TCommandInfo::Help:
        std::fputs(helpText, stdout);
        break;
    case TCommandInfo::Version:
        std::fputs((VersionLine(command) + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
        break;
    case TCommandInfo::None:
        return -1;
    }
    std::fflush(stdout);
    return 0;
}
