#pragma once
// The query card page of the card frame: its three sub-pages (the card's inputs, the
// lock information list vleCardInfo and the opening list lvEntry), reading parts A, B
// and C in turn, saving the listed records and printing the list. The card frame owns
// the controls and the buttons; this page gives them their behaviour.
#include "card/records/uRecordRows.h"

#include <QObject>

class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

class TQueryCardPage : public QObject {
    Q_OBJECT
public:
    TQueryCardPage(QTabWidget* pgcEntry, QTableWidget* vleCardInfo, QTreeWidget* lvEntry, QPushButton* bbtnSave,
                   QPushButton* bbtnPrint, QObject* parent);
    // The page is shown: LockInfo.txt into the lock information list (when present),
    // the opening list refreshed, Save and Print as the sub-page says.
    void Show();
    // bbtnRead: parts A, B, C in turn, each after its question; the lists refreshed.
    void Read();
    // bbtnSave: after the question "DB_MSG_1010", the listed records kept; "DB_MSG_1011".
    void Save();
    // bbtnPrint: the opening list, titled with the sub-page's caption.
    void Print();
    // Save and Print are shown only while the opening list's sub-page is.
    void ShowButtons();

private:
    void FillInfo(const TInfoLines& lines);
    void FillEntries();

    QTabWidget* m_pages;
    QTableWidget* m_info;
    QTreeWidget* m_entries;
    QPushButton* m_save;
    QPushButton* m_print;
};

// Fills a two-column information list (vleCardInfo) with key=value lines.
void FillInfoList(QTableWidget* list, const TInfoLines& lines);
