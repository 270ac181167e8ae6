/*
 * Builds a frame inside a host panel under the wait cursor and turns an exception thrown on the
 * way into nullptr.
 */
#include "app/ui/uShowForms.h"

TfmBase* ShowFrame(QWidget* host, int mode, int data, const std::function<TfmBase*(QWidget* host)>& create)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TfmBase* frame = nullptr;
    try {
        frame = create(host);
        if (frame) {
            if (!host->layout()) {
                auto* l = new QVBoxLayout(host);
                l->setContentsMargins(0, 0, 0, 0);
            }
            host->layout()->addWidget(frame);
            frame->InitFrame(mode, data);
            frame->show();
        }
    } catch (...) {
        // If create itself threw, frame is still null and this does nothing; otherwise the
        // destructor also takes the frame out of the host's layout.
        delete frame;
        frame = nullptr;
    }
    // The frame restores the cursor once it is translated; a frame that failed cannot.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    return frame;
}
