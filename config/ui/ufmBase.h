#pragma once
// The base of every frame hosted in a window: translated on creation, Enter moving
// the focus, and one set-up call after it is placed.
#include <QFrame>

class TfmBase : public QFrame {
    Q_OBJECT
public:
    // host: the panel the frame fills (its owner and parent).
    explicit TfmBase(QWidget* host);
    // Called once after the frame is placed. The base stores the mode in the host's Tag.
    virtual void InitFrame(int mode, int data);

signals:
    // Raised by a frame that has finished and wants its host window closed.
    void CloseHostRequested();

protected:
    // Called by each frame at the end of its constructor, once its controls exist.
    void InitLanguage();
};
