#pragma once
// The help file shown in a window of the desk, when the desktop has no program that
// opens it (no browser): its text, and where the file is.
#include "config/ui/ufrmBase.h"

class QLabel;
class QPushButton;
class QTextBrowser;

class TfrmHelp : public TfrmBase {
    Q_OBJECT
public:
    TfrmHelp(const QString& path, QWidget* parent = nullptr);

    QLabel* lblHelpFile = nullptr;
    QTextBrowser* tbHelp = nullptr;
    QPushButton* bbtnClose = nullptr;
};
