/*
 * Answers the program's boxes in place of a person, logging each to stderr and counting errors and
 * warnings. It is the active prompter exactly as long as the object lives.
 */
#include "tools/shots/uShotPrompter.h"

#include <cstdio>

TShotPrompter::TShotPrompter() { SetPrompter(this); }

TShotPrompter::~TShotPrompter() { SetPrompter(nullptr); }

int TShotPrompter::Message(const TMessageRequest& request)
{
    const bool problem = request.kind == TMsgKind::Error || request.kind == TMsgKind::Warning;
    if (problem)
        ++m_problems;
    std::fprintf(stderr, "%s: %s\n", problem ? "box (problem)" : "box", qPrintable(request.text));
    // Only a question that offers Yes gets it.
    if (request.kind == TMsgKind::Question && (request.buttons & mbYes))
        return mbYes;
    return request.defaultButton;
}

QString TShotPrompter::FileName(const TFileRequest& request)
{
    std::fprintf(stderr, "file dialog cancelled: %s\n", qPrintable(request.caption));
    return QString();
}
