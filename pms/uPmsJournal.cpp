/*
 * Writes log lines to one text stream, directly on the thread this object belongs to and through
 * that thread's event queue from others.
 */
#include "pms/uPmsJournal.h"

#include <QThread>
#include <sys/stat.h>

TPmsJournal::TPmsJournal(QTextStream& out, bool journal, QObject* parent)
    : QObject(parent),
      m_out(out),
      m_journal(journal)
{}

void TPmsJournal::Write(TPmsPriority priority, const QString& line)
{
    if (QThread::currentThread() == thread()) {
        WriteHere(priority, line);
        return;
    }
    // The lambda copies the line, since the caller's string may be gone when it runs, which is
    // once the owner thread's event loop gets to it.
    QMetaObject::invokeMethod(
        this, [this, priority, line] { WriteHere(priority, line); }, Qt::QueuedConnection);
}

void TPmsJournal::WriteHere(TPmsPriority priority, const QString& line)
{
    if (m_journal)
        m_out << '<' << int(priority) << '>' << line << Qt::endl;
    else
        m_out << "zuvuri-pms: " << line << Qt::endl;
}

bool TPmsJournal::JournalStream()
{
    // systemd sets JOURNAL_STREAM to "DEVICE:INODE" of the stream it connected; a
    // redirected stderr of a child is another file.
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    struct stat st {};
    if (stream.isEmpty() || fstat(2, &st) != 0)
        return false;
    // Device 8 and inode 1234 match only the text "8:1234".
    return stream == QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
}
