#pragma once
// The card frame: one tab per kind of staff and function card, shown one at a time
// by the frame host. Each tab's inputs become a TCardRequest that the issuing code
// checks, numbers, writes and stores (issuing/uCardIssue.h); each tab lists the
// cards of its kind already issued.
#include "card/layout/uCardInfo.h"
#include "card/types/uCardTypes.h"
#include "config/ui/ufmBase.h"
#include "issuing/uCardIssue.h"
#include "issuing/uCardRequest.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimeEdit;
class QTreeWidget;
class TQueryCardPage;
class TRadioGroup;
class TRowSetModel;
class TTreeCombo;
class TGuestCardPage;
struct TGuestGroupMode;

class TfmCard : public TfmBase {
    Q_OBJECT
public:
    static constexpr int kPages = 14, pgMulti = 4, pgGuest = 7, pgQuery = 8;
    explicit TfmCard(QWidget* host);
    // page: 0..13 (above 13 the setting tab); data: the guest tab's room (unused here).
    void InitFrame(int mode, int data) override;
    // The group whose cards the guest tab issues (group check-in).
    void SetGroupMode(const TGuestGroupMode& group);

    // The warning shown while the factory transport key is in force.
    void ShowKeyWarning();
    int Page() const;
    // The card type of the shown tab (page 4 by its option).
    int CardType() const;
    // The request of the shown tab as its controls say.
    TCardRequest Request() const;
    // Issue (bbtnIssue): the card of the shown tab, all or nothing; refusals focus
    // their input. The result of the last Issue.
    void Issue();
    const TIssueResult& LastResult() const { return m_lastResult; }
    // Read (bbtnRead): query cards A, B and C in turn, each after its question.
    void ReadQueryCards();
    // The lift control dialog of the holder tabs.
    void ChooseLiftFloors();

private:
    struct THolderTab {
        TTreeCombo* holder = nullptr;
        QDateEdit* date = nullptr;
        QTimeEdit* time = nullptr;
        QLineEdit* drinks = nullptr;
        TRadioGroup* numbering = nullptr;
        QPushButton* lift = nullptr;
    };
    struct TGrid {
        QTableView* view = nullptr;
        TRowSetModel* model = nullptr;
    };

    // The tab of a card type (of the multi-function types: the emergency card), named
    // as its descriptor says.
    QWidget* NewPage(TCardType type, const char* caption);
    void AddGrid(int page, const char* name, const QStringList& fields, const QStringList& titles, QWidget* parent);
    void AddHolderInputs(int page, QWidget* parent, class QGridLayout* grid, int row, bool drinks, bool numbering,
                         bool lift, bool timeShown);
    QWidget* BuildSettingTab();
    QWidget* BuildSecretTab();
    QWidget* BuildLockNoTab();
    QWidget* BuildTimeTab();
    QWidget* BuildMultiTab();
    QWidget* BuildGafferTab();
    QWidget* BuildFloorTab();
    QWidget* BuildGuestTab();
    QWidget* BuildQueryTab();
    QWidget* BuildSecurityTab();
    QWidget* BuildEmployeeTab();
    QWidget* BuildPassageTab();
    QWidget* BuildTerminatingTab();
    QWidget* BuildControlTab();

    void ShowTab();
    void ShowMultiOption();
    void LoadSettingTab();
    void LiftChanged();
    void RoomPicked();
    void FloorPicked();
    void ListCards();
    void DefaultExpiryOf(int page);
    void FocusRefused(TRequestField field);
    void OpenBlacklist();
    int ClearMask() const;

    TCardInfo m_info;
    TIssueResult m_lastResult;
    QStringList m_liftMasks;  // the lift control dialog's masks, entry N for lift N
    bool m_liftConfirmed = false;
    TRequestField m_lastFocus = TRequestField::None;
    THolderTab m_holder[kPages];
    TGrid m_grid[kPages];
    TGuestCardPage* m_guest = nullptr;

public:
    QTabWidget* pgcCard;
    QWidget* pnlButton;
    QLabel* lblFactoryKey;
    QPushButton* bbtnIssue;
    QPushButton* bbtnRead;
    QPushButton* bbtnSave;
    QPushButton* bbtnPrint;
    // Setting card.
    QTreeWidget* lvRoomSection;
    QTreeWidget* lvTimeSection;
    QComboBox* cbLift;
    QLineEdit* edtTimeSectionNo;
    QLineEdit* edtCardCurrentSector;
    QLineEdit* edtLiftSector;
    QFrame* pnlLight;
    QCheckBox* ckbMotorValue;
    QLineEdit* edtMotor;
    QCheckBox* ckbPressureValue;
    QLineEdit* edtPressure;
    QCheckBox* ckbSetLightBright;
    TRadioGroup* rgpLightBright;
    TRadioGroup* rgCardSector;
    QComboBox* cbCardNewSector;
    // Secret card.
    QTreeWidget* lvSysID;
    QCheckBox* cbOriginal;
    // Lock number card.
    TTreeCombo* cbRoomName;
    QCheckBox* cbPassage;
    QLineEdit* edtRoomCode;
    QLineEdit* edtLockNo3;
    QLineEdit* edtApartment;
    QLineEdit* edtCommonDoor;
    // Time card.
    QLineEdit* edtDelayTime;
    // Multi-function card.
    TRadioGroup* rgCardOption;
    QCheckBox* cbPassage5;
    QGroupBox* gbClear;
    QListWidget* clbClear;
    TRadioGroup* rgTemporary;
    QCheckBox* cbTerminated;
    // Gaffer card.
    TTreeCombo* cbRoomSection;
    TTreeCombo* cbTimeSection;
    // Floor card.
    TTreeCombo* cbFloorNo7;
    QLineEdit* edtRoomCode7;
    QLineEdit* edtLockNo7;
    // Query card.
    QTabWidget* pgcEntry;
    QComboBox* cbQueryCard;
    QTableWidget* vleCardInfo;
    QTreeWidget* lvEntry;
    TQueryCardPage* m_queryPage = nullptr;  // the query page's behaviour
    // Security card.
    QCheckBox* cbOpen10;
    QCheckBox* cbUnlock10;
    QCheckBox* cbPassage10;
    // Terminating card.
    QPushButton* btnConditions;
    // Control card.
    TRadioGroup* rgLiftType;
    QCheckBox* cbLiftControlFlag;

    // The guest tab (page 7).
    TGuestCardPage* GuestPage() const { return m_guest; }
    // The holder inputs of a holder tab (pages 4..6, 8..13), for tests.
    TTreeCombo* Holder(int page) const { return m_holder[page].holder; }
    QDateEdit* ExpireDate(int page) const { return m_holder[page].date; }
    TRadioGroup* Numbering(int page) const { return m_holder[page].numbering; }
    QTableView* Grid(int page) const { return m_grid[page].view; }
};
