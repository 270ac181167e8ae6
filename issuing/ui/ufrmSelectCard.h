#pragma once
// The blacklist dialog ("Terminating Card"): the issued staff cards that meet the
// conditions on the left, the blacklist on the right, and the buttons between them
// that move cards over (at most 76, each once) and back.
#include "config/ui/ufrmBase.h"
#include "issuing/uBlacklist.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TStatusBar;

class TfrmSelectCard : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSelectCard(QWidget* parent = nullptr);

    // "&Set Conditions...": lists the issued cards that meet the checked conditions.
    void SetConditions();
    void Assign();
    void AssignAll();
    void Remove();
    void RemoveAll();
    // Reloads the blacklist grid and its count.
    void LoadBlacklist();
    // The newest issued cards of the blacklist types, without conditions.
    void ListIssuedCards();

    QTabWidget* pgcIssued;
    QTabWidget* pgcBlack;
    QTableWidget* dbgIssuedCard;
    QTableWidget* dbgBlackList;
    QPushButton* btnAssign;
    QPushButton* btnAssignAll;
    QPushButton* btnRemove;
    QPushButton* btnRemoveAll;
    QCheckBox* cbCardHolder;
    QLineEdit* edtCardHolder;
    QCheckBox* cbCardType;
    QComboBox* cbCardType1;
    QCheckBox* cbCardNo;
    QLineEdit* edtCardNo;
    QCheckBox* cbSubCardNo;
    QLineEdit* edtSubCardNo;
    QPushButton* btnConditions;
    QPushButton* btnCancel;
    TStatusBar* stbBlacklistCard;

private:
    static void ShowCards(QTableWidget* grid, const QList<TBlacklistCard>& cards);
    QList<TBlacklistCard> m_issued;
    QList<TBlacklistCard> m_listed;
};
