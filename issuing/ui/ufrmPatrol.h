#pragma once
// "Read Card Patrol": a security card read back, its information list (vleCardInfo,
// also kept as SecruityCardInfo.txt) and its patrol records (lvPatrol), saved into
// the kept patrol records without duplicates and printed.
#include "config/ui/ufrmBase.h"

class QPushButton;
class QTableWidget;
class QTreeWidget;

class TfrmPatrol : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmPatrol(QWidget* parent = nullptr);
    // bbtnRead: the security card on the reader, decoded, the lists refreshed.
    void ReadCard();
    // bbtnSave: after "DB_MSG_1020", the listed records kept; "DB_MSG_1021".
    void SaveRecords();
    // bbtnPrint: the patrol list under the dialog's caption.
    void PrintRecords();
    // The patrol list from the working table.
    void FillPatrolList();

private:
    QTableWidget* vleCardInfo;
    QTreeWidget* lvPatrol;
    QPushButton* bbtnRead;
    QPushButton* bbtnSave;
    QPushButton* bbtnPrint;
    QPushButton* bbtnCancel;
};
