#pragma once
// Opening dialogs and frames once at a time.
#include "app/ufmBase.h"
#include "app/ufrmBase.h"

#include <QApplication>
#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

// Creates the dialog, shows it modally with the Tag, and frees it afterwards, also
// when an exception escapes it. A second request while one is open is ignored.
// Returns the dialog's result (QDialog::Rejected when nothing was shown).
template <class TForm, class... Args>
int ShowModalForm(QPointer<TForm>& ref, int tag, Args&&... args)
{
    if (ref)
        return QDialog::Rejected;
    std::unique_ptr<TForm> form(new TForm(std::forward<Args>(args)...));
    ref = form.get();
    form->SetTag(tag);
    int result = QDialog::Rejected;
    try {
        result = form->exec();
    } catch (...) {
        ref = nullptr;
        throw;
    }
    ref = nullptr;
    return result;
}

// Creates the frame filling the host panel, calls InitFrame with mode and data, and
// keeps it in ref. A frame that fails to build is freed and ref cleared.
template <class TFrame, class... Args>
TFrame* ShowFrame(QPointer<TFrame>& ref, QWidget* host, int mode, int data, Args&&... args)
{
    if (ref)
        return ref;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TFrame* frame = nullptr;
    try {
        frame = new TFrame(host, std::forward<Args>(args)...);
        if (!host->layout()) {
            auto* l = new QVBoxLayout(host);
            l->setContentsMargins(0, 0, 0, 0);
        }
        host->layout()->addWidget(frame);
        ref = frame;
        frame->InitFrame(mode, data);
        frame->show();
    } catch (...) {
        delete frame;
        ref = nullptr;
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        return nullptr;
    }
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    return frame;
}

// Frees a frame and clears the reference.
template <class TFrame>
void FreeFrame(QPointer<TFrame>& ref)
{
    delete ref.data();
    ref = nullptr;
}
