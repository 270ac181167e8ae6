#pragma once
// The base of every dialog: translated from the active language on creation, Enter
// moving the focus in its edits and combo boxes, opened inside the screen and centred
// on the window it belongs to (config/ui/uScreenFit.h).
#include <QDialog>

class TfrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget* parent = nullptr);
    int Tag() const;
    void SetTag(int tag);

protected:
    // Called by each dialog at the end of its constructor, once its controls exist:
    // rebuilds the language list, applies the active language, installs the Enter rule.
    void InitForm();
    void showEvent(QShowEvent* event) override;

private:
    bool m_placed = false;
};
