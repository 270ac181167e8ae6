/*
 * Turns each helper call into a TMessageRequest and hands it to the installed prompter, or to a
 * console fallback when none is installed. ShowError, ShowWarning and ShowInfo share ShowBox,
 * while ConfirmDelete goes through AskYesNo to AskQuestion. The installed pointer is process-wide
 * and looked up again for each box, so a prompter may be swapped between two boxes.
 */
#include "config/uPrompter.h"

#include "config/uLanguage.h"

#include <cstdio>

namespace {
class TConsolePrompter : public TPrompter {
public:
    int Message(const TMessageRequest& r) override
    {
        std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(r.caption), qUtf8Printable(r.text));
        // Nobody can answer here, so a question gets its default: AskYesNo then sees mbNo and a
        // delete is declined.
        return r.defaultButton;
    }
    QString FileName(const TFileRequest&) override { return QString(); }
};

// Whoever installs a prompter must call SetPrompter(nullptr) before destroying it, or the next box
// uses a dangling pointer.
TPrompter* g_prompter = nullptr;

void ShowBox(TMsgKind kind, const char* captionKey, const QString& text)
{
    TMessageRequest r;
    r.kind = kind;
    r.caption = LangText(QString::fromLatin1(captionKey));
    r.text = text;
    Prompter().Message(r);
}
}  // namespace

void SetPrompter(TPrompter* prompter) { g_prompter = prompter; }

TPrompter& Prompter()
{
    static TConsolePrompter console;
    return g_prompter ? *g_prompter : console;
}

void ShowError(const QString& text) { ShowBox(TMsgKind::Error, "MSG_ERROR", text); }
void ShowWarning(const QString& text) { ShowBox(TMsgKind::Warning, "MSG_WARNING", text); }
void ShowInfo(const QString& text) { ShowBox(TMsgKind::Information, "MSG_INFORMATION", text); }

int AskQuestion(const QString& text, int buttons, int defaultButton)
{
    TMessageRequest r;
    r.kind = TMsgKind::Question;
    r.caption = LangText(QStringLiteral("MSG_QUESTION"));
    r.text = text;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return Prompter().Message(r);
}

bool AskYesNo(const QString& text) { return AskQuestion(text) == mbYes; }

bool ConfirmDelete(const QString& key, const QString& what) { return AskYesNo(LangFormat(LangText(key), {what})); }
