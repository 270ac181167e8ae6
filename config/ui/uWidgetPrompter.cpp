/*
 * Answers the program's message and file requests with modal Qt dialogs over the active window.
 * Message translates the button flags to Qt's and the pressed button back again; FileName converts
 * the filter text first and returns the chosen path. Both block until the user has answered, and a
 * cancelled file dialog gives an empty string.
 */
#include "config/ui/uWidgetPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {
QMessageBox::StandardButton ToStandard(int button)
{
    switch (button) {
    case mbOK: return QMessageBox::Ok;
    case mbCancel: return QMessageBox::Cancel;
    case mbYes: return QMessageBox::Yes;
    case mbNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

// A result other than these four counts as cancel, so an unexpected way out of the box is never
// taken for consent.
int FromStandard(int button)
{
    switch (button) {
    case QMessageBox::Ok: return mbOK;
    case QMessageBox::Cancel: return mbCancel;
    case QMessageBox::Yes: return mbYes;
    case QMessageBox::No: return mbNo;
    default: return mbCancel;
    }
}
}  // namespace

int TWidgetPrompter::Message(const TMessageRequest& r)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (r.kind) {
    case TMsgKind::Error: icon = QMessageBox::Critical; break;
    case TMsgKind::Warning: icon = QMessageBox::Warning; break;
    case TMsgKind::Information: icon = QMessageBox::Information; break;
    case TMsgKind::Question: icon = QMessageBox::Question; break;
    }
    QMessageBox::StandardButtons buttons;
    for (int b : {mbOK, mbCancel, mbYes, mbNo})
        if (r.buttons & b)
            buttons |= ToStandard(b);
    // A request that names none of the four buttons still needs one to close the box.
    if (!buttons)
        buttons = QMessageBox::Ok;
    QMessageBox box(icon, r.caption, r.text, buttons, QApplication::activeWindow());
    box.setDefaultButton(ToStandard(r.defaultButton));
    return FromStandard(box.exec());
}

QString QtFileFilter(const QString& filter)
{
    if (!filter.contains('|'))
        return filter;
    const QStringList parts = filter.split('|');
    QStringList out;
    // Parts come in pairs of name and pattern, and a last name without a pattern is dropped.
    // "Text|*.txt;*.log|All (*.*)|*.*" becomes "Text (*.txt *.log);;All (*.*)": the second name
    // already shows its pattern, so it is not added twice.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        const QString pattern = QString(parts[i + 1]).replace(';', ' ');
        out << (name.contains('(') && name.endsWith(')') && name.contains(pattern) ? name
                                                                                   : name + " (" + pattern + ")");
    }
    return out.join(QStringLiteral(";;"));
}

QString TWidgetPrompter::FileName(const TFileRequest& r)
{
    QFileDialog dlg(QApplication::activeWindow(), r.caption, r.directory, QtFileFilter(r.filter));
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A file to be saved may not exist yet, so mustExist counts only when opening.
    dlg.setFileMode(r.save || !r.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QString ext = r.defaultExt;
    // Reduces forms such as "*.txt" or ".txt" to "txt"; a bare "*.*" leaves nothing, and then no
    // suffix is set.
    ext.remove(QStringLiteral("*")).remove(QLatin1Char('.'));
    if (!ext.isEmpty())
        dlg.setDefaultSuffix(ext);
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}
