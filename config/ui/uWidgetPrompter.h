#pragma once
// The prompter of the running application: real message boxes and file dialogs,
// owned by the active window.
#include "config/uPrompter.h"

class TWidgetPrompter : public TPrompter {
public:
    int Message(const TMessageRequest& request) override;
    QString FileName(const TFileRequest& request) override;
};

// Turns a filter written as "Name (*.ext)|*.ext|All Files(*.*)|*.*" into the form
// of the Qt file dialogs ("Name (*.ext);;All Files(*.*) (*.*)"); Qt filters pass unchanged.
QString QtFileFilter(const QString& filter);
