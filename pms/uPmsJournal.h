#pragma once
// The log of the key service: one line per event with its priority. Under systemd
// (standard error connected to the journal, as JOURNAL_STREAM says) each line starts
// with the priority prefix "<N>" that the journal reads, so `journalctl -p err` finds
// the errors; on a terminal the line starts with "zuvuri-pms: ". Lines may come from
// any thread (the key coders' workers): they are written on the thread the journal
// lives on, in the order they were given there. No guest name goes into a line.
#include <QObject>
#include <QString>
#include <QTextStream>

// The syslog priorities the journal knows.
enum class TPmsPriority { Error = 3, Warning = 4, Notice = 5, Info = 6, Debug = 7 };

class TPmsJournal : public QObject {
    Q_OBJECT
public:
    // `journal`: write priority prefixes (JournalStream() tells whether stderr goes there).
    TPmsJournal(QTextStream& out, bool journal, QObject* parent = nullptr);
    void Write(TPmsPriority priority, const QString& line);
    // True when standard error is the journal's stream of this service.
    static bool JournalStream();

private:
    void WriteHere(TPmsPriority priority, const QString& line);
    QTextStream& m_out;
    bool m_journal;
};
