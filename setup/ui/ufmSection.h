#pragma once
// The section frame: time sections (daily periods) and room sections (lock-number
// ranges), one page at a time. The list box is the working copy of the chosen
// section; every add and delete stores that section at once.
#include "config/ui/ufmBase.h"

#include "setup/uSectionStore.h"

class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class TTreeCombo;

class TfmSection : public TfmBase {
    Q_OBJECT
public:
    static constexpr int pgTime = 0, pgRoom = 1;

    explicit TfmSection(QWidget* host);
    // mode: the page (above 1 means the first); data is not used.
    void InitFrame(int mode, int data) override;
    int Page() const;

    void Add();
    void Delete();
    // Loads the chosen section's periods or ranges into the list box.
    void SectionChanged();

private:
    QWidget* BuildTimePage();
    QWidget* BuildRoomPage();
    TSectionKind Kind() const;
    QComboBox* SectionList() const;
    QListWidget* LineList() const;
    QString SectionPrefix() const;

    void ShowPage();
    // One entry per section number; stored ones are marked. The chosen position is
    // kept and the change handler is not run.
    void FillSectionList();
    void AddPeriod();
    void AddRange();
    // Stores the list box as the chosen section, then shows what is stored.
    void SaveSection();

    QTabWidget* pgcSection = nullptr;
    QComboBox* cbTimeSection = nullptr;
    QListWidget* lbTimeSection = nullptr;
    QComboBox* cbStartHour = nullptr;
    QComboBox* cbStartMin = nullptr;
    QComboBox* cbEndHour = nullptr;
    QComboBox* cbEndMin = nullptr;
    QComboBox* cbRoomSection = nullptr;
    QListWidget* lbRoomSection = nullptr;
    TTreeCombo* cbStartRoom = nullptr;
    TTreeCombo* cbEndRoom = nullptr;
    QPushButton* bbtnAdd = nullptr;
    QPushButton* bbtnDelete = nullptr;
    bool m_settingCardNoted = false;  // the setting card note has been shown
};
