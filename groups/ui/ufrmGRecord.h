#pragma once
// "Group Record": the reservations, the groups staying and the groups checked out,
// one page each, filled when the page is shown (the first one also when the dialog
// opens), and Print of the shown page's list.
#include "config/ui/ufrmBase.h"

class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

class TfrmGRecord : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmGRecord(QWidget* parent = nullptr);

    // Refills the list of the page with this index.
    void FillPage(int index);
    // The list of the shown page in the print preview, landscape.
    void Print();

    QTabWidget* pgcGroupInfo;
    QWidget* tshBookGroupInfo;
    QWidget* tshCheckinGroupInfo;
    QWidget* tshCheckoutGroupInfo;
    QTreeWidget* lsvPreGroup;
    QTreeWidget* lsvOccGroup1;
    QTreeWidget* lsvOccGroup2;
    QPushButton* btnPrint;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
};
