#pragma once
// Opening dialogs and frames once at a time.
#include "config/ui/ufmBase.h"
#include "config/ui/ufrmBase.h"

#include <QApplication>
#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <functional>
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

// Builds a frame with create(host), places it filling the host panel and calls
// InitFrame with mode and data, under the hourglass. A frame that fails to build is
// freed; the result is then nullptr.
TfmBase* ShowFrame(QWidget* host, int mode, int data, const std::function<TfmBase*(QWidget* host)>& create);

// Frees a frame and clears the reference.
template <class TFrame>
void FreeFrame(QPointer<TFrame>& ref)
{
    delete ref.data();
    ref = nullptr;
}
