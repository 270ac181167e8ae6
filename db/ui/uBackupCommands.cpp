#include "db/ui/uBackupCommands.h"

#include "config/uLanguage.h"
#include "config/uProgramFolder.h"
#include "config/uPrompter.h"
#include "db/uBackup.h"
#include "db/udmMain.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

namespace {
// Without a running data module this is false, so the file dialog falls back to the local file's
// extension and filter.
bool ServerKind() { return dmMain() && dmMain()->IsServer(); }

QString AskBackupFile(bool save, const char* captionKey)
{
    const bool server = ServerKind();
    TFileRequest request;
    request.save = save;
    request.caption = LangText(QLatin1String(captionKey));
    request.directory = ProgramHome();
    if (save)
        request.fileName = ProposedBackupName(QDate::currentDate()) + QLatin1Char('.') + BackupExtension(server);
    request.filter = BackupFileFilter(server);
    request.defaultExt = BackupExtension(server);
    request.mustExist = !save;
    QString path = Prompter().FileName(request);
    // A name typed without a suffix gets the extension here: "night" gains it, while "night.old"
    // stays as typed.
    if (save && !path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + BackupExtension(server);
    return path;
}

// The progress window of a backup or restore: the tool's last line and, where it
// is known, the share done. Window messages run between the steps.
class TBackupWindow {
public:
    TBackupWindow(QWidget* parent, const QString& caption) : m_dialog(caption, QString(), 0, 0, parent)
    {
        m_dialog.setObjectName(QStringLiteral("frmBackupProgress"));
        m_dialog.setWindowTitle(caption);
        m_dialog.setCancelButton(nullptr);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(0);
        m_dialog.setMinimumWidth(420);
        m_dialog.show();
        // Lets the window paint before the work starts; clicks and keys stay queued meanwhile.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    TBackupProgress Progress()
    {
        // The callback captures this, so it must not be called after the window object is
        // destroyed.
        return [this](int percent, const QString& detail) {
            if (percent >= 0) {
                m_dialog.setRange(0, 100);
                m_dialog.setValue(percent);
            } else {
                // A negative percent means the share is unknown: an empty range shows a busy bar
                // until a known percent restores 0 to 100.
                m_dialog.setRange(0, 0);
            }
            m_dialog.setLabelText(detail.left(80));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }
    void Close() { m_dialog.close(); }

private:
    QProgressDialog m_dialog;
};
}  // namespace

void BackupDatabase(QWidget* parent)
{
    const QString target = AskBackupFile(true, "DB_MSG_0003");
    if (target.isEmpty())
        return;
    QString error;
    TOutcome afterwards;
    bool ok;
    {
        TBackupWindow window(parent, LangText(QStringLiteral("DB_MSG_0003")));
        ok = BackupDatabaseTo(target, &error, window.Progress(), &afterwards);
        window.Close();
    }
    ShowOutcome(afterwards);
    if (ok)
        ShowInfo(LangText(QStringLiteral("DB_MSG_0004")));
    else
        ShowError(LangText(QStringLiteral("DB_MSG_0005")) + QLatin1Char('\n') + error);
}

bool RestoreDatabase(QWidget* parent)
{
    const QString source = AskBackupFile(false, "DB_MSG_0006");
    if (source.isEmpty())
        return false;
    // The database is replaced as a whole: nothing happens before the operator agrees.
    if (AskQuestion(LangFormat(LangText(QStringLiteral("DB_MSG_3103")), {QDir::toNativeSeparators(source)})) != mbYes)
        return false;
    QString error;
    TOutcome afterwards;
    bool ok;
    {
        TBackupWindow window(parent, LangText(QStringLiteral("DB_MSG_0006")));
        ok = RestoreDatabaseFrom(source, &error, window.Progress(), &afterwards);
        window.Close();
    }
    ShowOutcome(afterwards);
    if (ok)
        ShowInfo(LangText(QStringLiteral("DB_MSG_0007")));
    else
        ShowError(LangText(QStringLiteral("DB_MSG_0008")) + QLatin1Char('\n') + error);
    return ok;
}
