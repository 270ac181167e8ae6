#pragma once
// Every message box, question and file dialog of the program goes through the one
// prompter. The application installs one that shows real dialogs; tests install one
// that records every box and answers from a script.
#include <QString>
#include <QStringList>

enum class TMsgKind { Error, Warning, Information, Question };

// Buttons and answers of a box (combinable for the buttons).
constexpr int mbNone = 0;
constexpr int mbOK = 1;
constexpr int mbCancel = 2;
constexpr int mbYes = 4;
constexpr int mbNo = 8;

struct TMessageRequest {
    TMsgKind kind = TMsgKind::Information;
    QString caption;
    QString text;
    int buttons = mbOK;
    int defaultButton = mbOK;
};

struct TFileRequest {
    bool save = false;
    QString caption;
    QString directory;
    QString fileName;     // proposed file name
    QString filter;       // "Name (*.ext)|*.ext|..." as the Parts write it, or a Qt filter
    QString defaultExt;
    bool mustExist = true;  // an open dialog that may also name a file still to be created: false
};

class TPrompter {
public:
    virtual ~TPrompter() = default;
    // Shows a box and returns the button pressed (mbOK, mbCancel, mbYes or mbNo).
    virtual int Message(const TMessageRequest& request) = 0;
    // Returns the chosen path, or empty when the dialog was cancelled.
    virtual QString FileName(const TFileRequest& request) = 0;
};

// Installs a prompter (not owned); nullptr restores the fallback that writes boxes
// to standard error and answers with the default button.
void SetPrompter(TPrompter* prompter);
TPrompter& Prompter();

void ShowError(const QString& text);
void ShowWarning(const QString& text);
void ShowInfo(const QString& text);
// A question box with the "MSG_QUESTION" caption. Returns the button pressed.
int AskQuestion(const QString& text, int buttons = mbYes | mbNo, int defaultButton = mbNo);
// Yes/No with No as default; true only on Yes.
bool AskYesNo(const QString& text);
// The Yes/No question of a delete: the language text of the key with its "%s" filled
// by what is to be deleted. True only on Yes.
bool ConfirmDelete(const QString& key, const QString& what);
