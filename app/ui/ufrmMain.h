#pragma once
// The main window: the building tree on the left, the rooms of the chosen node on
// the right with the room-status and room-type filters, the menus, the two tool
// bars and the status bar. Every function is an action of the action list; its Tag
// is its permission position and the selector of what it opens.
#include "issuing/uRoomData.h"
#include "app/uRoomList.h"
#include "config/uActionTag.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QUrl;
class QActionGroup;
class QComboBox;
class QMenu;
class QMenuBar;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TActionList;
class TfrmAbout;
class TListView;
class TPanel;
class TStatusBar;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    // Saves the settings (view type, language).
    ~TfrmMain() override;

    // Rebuilds the room list for the selected tree node and the filter.
    void RefreshRoomList();
    // Rebuilds the tree, selects the first floor and refreshes the list.
    void RefreshRoomTree();
    // Shows the logged-in operator in the status bar.
    void ShowOperator();
    // The status bar's warning while the factory transport key is in force.
    void ShowKeyWarning();
    // After a login: while the factory key is in force, an operator who may run Base
    // Setting (whose first step sets the system password) is asked to set it now.
    void AskForSystemPassword();
    // Fills the room-type filter: an empty item, then every room type by number.
    void FillRoomTypes();
    // Sets the current room's status (0 clean, 4 reserve, 5 disabled) after a question.
    void SetRoomStatus(int status);
    // Asks, runs the backup when the settings ask for one, and ends the program.
    void Exit();

    // What an action with a permission check runs once the check passed (actions
    // whose windows live elsewhere register themselves here).
    void SetActionHandler(TActionTag tag, std::function<void()> handler);
    // Opens the frame host with a tag (21: the guest card frame for the current room).
    std::function<void(TActionTag tag)> OpenFrameHost;
    // The database backup run on exit when DataBase.backup is set.
    std::function<void()> BackupDatabase;
    // Ends the program; the default leaves the message loop.
    std::function<void()> QuitApplication;
    // Opens a file or link in the desktop's program for it; false when none started.
    std::function<bool(const QUrl& url)> OpenUrl;
    // Shows the help file in a window of the desk (when the desktop cannot open it).
    std::function<void(const QString& path)> ShowHelpWindow;

    int FilterMode() const { return m_filterMode; }
    const std::vector<TRoomData>& Rooms() const { return m_rooms; }

    TActionList* alMain = nullptr;
    QMenuBar* mmMain = nullptr;
    QMenu* mmiSetting = nullptr;
    QMenu* mmiReception = nullptr;
    QMenu* mmiSingleService = nullptr;
    QMenu* mmiGroupService = nullptr;
    QMenu* mmiCard = nullptr;
    QMenu* mmiData = nullptr;
    QMenu* mmiHelp = nullptr;
    QMenu* mmiLanguage = nullptr;
    QMenu* pmMain = nullptr;
    QMenu* miView = nullptr;
    QToolBar* tbMenu = nullptr;
    QToolBar* tbMain = nullptr;
    TPanel* pnlHotelName = nullptr;
    QTreeWidget* tvRoom = nullptr;
    TPanel* pnlRoomType = nullptr;
    QComboBox* cbRoomType = nullptr;
    QSplitter* spltMain = nullptr;
    TListView* lvMain = nullptr;
    QToolBar* tbRoomStatus = nullptr;
    TStatusBar* stbMain = nullptr;

    // No tool bar menu: the menu band is the only way to the menus and must stay.
    QMenu* createPopupMenu() override { return nullptr; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_placed = false;  // fitted on the screen at its first showing
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateCentral();
    void CreateStatusBar();
    QToolButton* AddToolButton(QToolBar* bar, const QString& name, QAction* action);

    void DisplayWindow();
    void BuildLanguageMenu();
    void ChooseLanguage(QAction* item);
    void AttachPopup();
    void SetRoomCount(int count);
    void ResetRoomTypeFilter();
    TRoomLocation SelectedLocation() const;

    void ExecuteChecked(QAction* action);
    void ExecuteUnchecked(QAction* action);
    void RunAfterAction(TActionTag tag);
    void SetView(int style);
    void ShowHelp();

    void TreeClicked();
    void StatusButtonClicked(int status);
    void RoomTypeChanged();
    void ListSelectionChanged(int row);
    void ListDoubleClicked(int row);

    std::map<TActionTag, std::function<void()>> m_handlers;
    std::vector<TRoomData> m_rooms;
    int m_filterMode = rfNone;
    int m_filterStatus = 0;
    bool m_exiting = false;
    QActionGroup* m_viewGroup = nullptr;
    QActionGroup* m_languageGroup = nullptr;
    QPointer<TfrmAbout> m_about;
};
