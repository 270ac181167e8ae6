#pragma once
// The room frame: buildings, room types, rooms, common doors and apartments, one
// page at a time. The page index, kept in the page control's Tag, selects what the
// shared Add, Modify and Delete buttons and the row click do.
#include "config/ui/ufmBase.h"
#include "setup/uRoomStore.h"
#include "setup/uRowSet.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TLabeledEdit;
class TTreeCombo;
class TRowSetModel;

class TfmRoom : public TfmBase {
    Q_OBJECT
public:
    static constexpr int pgBlock = 0, pgRoomType = 1, pgRoom = 2, pgCommonDoor = 3, pgApartment = 4;

    explicit TfmRoom(QWidget* host);
    // mode: the page (above 4 means the first); data is not used.
    void InitFrame(int mode, int data) override;
    int Page() const;

    void Add();
    void Modify();
    void Delete();
    // Stores the floors a card of the shown room may choose in each lift.
    void SetDefaultLifts();
    // Fills the editors from the current row of the page's list.
    void ShowCurrentRow();

    // Edits the 21 floor masks of "Set default lifts" (entry N for lift N); returns
    // true on OK. The default shows the floor selection dialog.
    std::function<bool(QStringList* masks)> SelectFloors;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A list of rows with fixed columns; the model shows the same rows.
    struct TGrid {
        QTableView* View = nullptr;
        TRowSetModel* Model = nullptr;
        QStringList Fields;
        TRowSet Rows;
    };
    // A page of numbered names: the list at the left, the name editor at the right.
    QWidget* BuildNamePage(const char* pageName, TGrid* grid, const char* gridName, const QStringList& fields,
                           QLineEdit** edit, const char* editName, const char* labelName, const char* caption);
    QWidget* BuildBlockPage();
    QWidget* BuildRoomTypePage();
    QWidget* BuildRoomPage();
    QWidget* BuildCommonDoorPage();
    QWidget* BuildApartmentPage();
    TGrid MakeGrid(const QString& name, const QStringList& fields, const QStringList& titles);
    void FillGrid(TGrid& grid, const TRowSet& rows, const QString& keyField, const QVariant& key);
    // The current row of the list as a field map; none when no row is current.
    std::optional<QVariantMap> CurrentRow(const TGrid& grid) const;

    void ShowPage();
    void RefreshBlocks(const QVariant& selectNo = QVariant());
    void RefreshRoomTypes(const QVariant& selectNo = QVariant());
    void RefreshNumbered(TNumberedTable table, const QVariant& selectNo = QVariant());
    void FillBlockCombo();
    void FillRoomTypeCombo();
    void FillNumberedCombo(QComboBox* combo, TNumberedTable table);
    void RefreshRoomList();
    void RefreshCommonDoors();
    void RefreshApartments();
    void FillRoomTrees();

    void FloorChanged();
    void CodeChanged();
    void FloorExit();
    void CodeExit();
    // The room code and lock number of the editors; false when no building is chosen.
    bool ComputeRoomCode(QString* roomCode, int* lockNo);
    int ChosenRoomType() const;

    void AddNumbered(TNumberedTable table, int limit, QLineEdit* edit, const char* fullKey, const char* nameKey);
    void ModifyNumbered(const TGrid& grid, TNumberedTable table, QLineEdit* edit, const char* missingKey,
                        const char* nameKey);
    void DeleteNumbered(TGrid& grid, TNumberedTable table, const char* missingKey);
    // After a delete no row is current, so a second Delete cannot take another row.
    void StandOnNoRow(TGrid& grid);
    void ClearRoomEditors();
    void AddRoom();
    // The rooms first to the last number of the editors, in one step.
    void AddRoomRunOfEditors(int block, int floor, int first);
    void ReadyForRoomAfter(int roomNo, const QString& name);
    void ModifyRoom();
    void DeleteRoom();
    void AddCommonDoor();
    void DeleteCommonDoor();
    void AddApartment();
    void DeleteApartment();
    // The caption of the room with this 5-digit lock number, or the number itself.
    QString LockCaption(const QString& lockText);

    QTabWidget* pgcSysID = nullptr;
    TGrid m_block, m_roomType, m_room, m_commonDoor, m_apartment;
    // Where each list stands: the room last worked on, per page.
    QString m_roomCode;
    QString m_apartCode;
    int m_doorLock = -1;
    bool m_updating = false;

    QLineEdit* edtBlockName = nullptr;
    QLineEdit* edtRoomType = nullptr;
    QComboBox* cbBlock = nullptr;
    QComboBox* cbRoomType = nullptr;
    QLineEdit* edtFloor = nullptr;
    QLineEdit* edtCode = nullptr;
    QLineEdit* edtCodeTo = nullptr;
    QLineEdit* edtRoom = nullptr;
    QCheckBox* cbPassage = nullptr;
    TLabeledEdit* lbledtRoomCode = nullptr;
    TLabeledEdit* lbledtLockno = nullptr;
    QPushButton* bbtnSetLift = nullptr;
    TTreeCombo* cbCommonDoor = nullptr;
    TTreeCombo* cbStartRoom = nullptr;
    TTreeCombo* cbEndRoom = nullptr;
    TTreeCombo* cbApart = nullptr;
    QLineEdit* edtApartName = nullptr;
    QComboBox* cbApartNo = nullptr;
    QLineEdit* edtRoomCode4 = nullptr;
    QPushButton* bbtnAdd = nullptr;
    QPushButton* bbtnModify = nullptr;
    QPushButton* bbtnDelete = nullptr;
};
