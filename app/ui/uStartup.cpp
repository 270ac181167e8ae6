#include "app/ui/uStartup.h"

#include "app/ui/uFrameHostActions.h"
#include "app/ui/uGeneralSetting.h"
#include "config/ui/ufrmBase.h"
#include "app/ui/ufrmFrameHost.h"
#include "operators/ui/ufrmChgPwd.h"
#include "app/ui/ufrmFlash.h"
#include "app/ui/ufrmInfo.h"
#include "operators/ui/ufrmLogin.h"
#include "app/ui/ufrmMain.h"
#include "card/device/uReaderPool.h"
#include "config/uFolderFile.h"
#include "config/uLanguage.h"
#include "config/uProgramFolder.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "config/ui/uWidgetPrompter.h"
#include "db/udmMain.h"
#include "db/ui/uBackupCommands.h"
#include "db/ui/ufrmLoginSql.h"
#include "db/ui/uWaitCursor.h"
#include "groups/uGroupCardStep.h"
#include "groups/ui/ufrmBook.h"
#include "groups/ui/ufrmCheckOut.h"
#include "groups/ui/ufrmGRecord.h"
#include "groups/ui/ufrmOccupie.h"
#include "issuing/ui/uGuestCardPage.h"
#include "issuing/ui/ufmCard.h"
#include "issuing/ui/ufrmChkCard.h"
#include "issuing/ui/ufrmDisabledCard.h"
#include "issuing/ui/ufrmPendingCards.h"
#include "issuing/ui/ufrmPatrol.h"
#include "issuing/ui/ufrmGuestCard.h"
#include "reports/ui/ufrmData.h"
#include "setup/ui/ufmLift.h"
#include "setup/ui/ufmRoom.h"
#include "setup/ui/ufmSection.h"
#include "setup/ui/ufmStaff.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {
// The frames the frame host shows for the setting actions and wizard steps.
void RegisterHostFrames()
{
    RegisterHostFrame(THostFrame::Room, MakeHostFrame<TfmRoom>);
    RegisterHostFrame(THostFrame::Section, MakeHostFrame<TfmSection>);
    RegisterHostFrame(THostFrame::Staff, MakeHostFrame<TfmStaff>);
    RegisterHostFrame(THostFrame::Lift, MakeHostFrame<TfmLift>);
    RegisterHostFrame(THostFrame::Card, MakeHostFrame<TfmCard>);
}

// The data module's creation alone: boxes go to standard error (the fallback prompter).
int CreateOnly()
{
    // A folder that cannot be made fails here, before anything is written.
    QString error;
    if (!MakeFolder(ProgramHome(), &error)) {
        std::fprintf(stderr, "zuvuri: %s\n", qPrintable(error));
        return 1;
    }
    TdmMain dm;
    dm.CreateMissingUnasked();  // making the database is what was asked for
    if (!dm.Create())
        return 1;
    // The settings are half of what was asked for.
    if (!QFileInfo(HomePath(QStringLiteral("Setup.ini"))).isFile()) {
        std::fprintf(stderr, "zuvuri: %s was not written\n", qPrintable(HomePath(QStringLiteral("Setup.ini"))));
        return 1;
    }
    if (const QString why = PassedOverSharedText(); !why.isEmpty())
        std::fprintf(stderr, "zuvuri: %s\n", qPrintable(why));
    std::printf("%s\n", qPrintable(ProgramHome()));
    return 0;
}

// How long the desk keeps an unused encoder open.
constexpr int kDeskReaderIdleSeconds = 60;

// Data Query, and the backup (also offered on exit) and restore of the database.
void RegisterDataActions(TfrmMain& main)
{
    main.SetActionHandler(TActionTag::DataQuery, [&main] {
        TfrmData dlg(&main);
        dlg.exec();
    });
    main.BackupDatabase = [&main] { BackupDatabase(&main); };
    main.SetActionHandler(TActionTag::DataRestore, [&main] { RestoreDatabase(&main); });
}

// The group front desk; the main window refreshes its room list after each.
void RegisterGroupActions(TfrmMain& main)
{
    main.SetActionHandler(TActionTag::GroupReservation, [&main] {
        TfrmBook dlg(&main);
        dlg.exec();
    });
    main.SetActionHandler(TActionTag::GroupCheckin, [&main] {
        TfrmOccupie dlg(&main);
        dlg.SetTag(TagNumber(TActionTag::GroupCheckin));
        dlg.OpenGuestCard = [&main, &dlg](const TGuestGroupMode& group) {
            TfrmFrameHost::ShowGuestPage(0, THostContext{main.mmMain, main.alMain}, &dlg, [&group](TfmBase* frame) {
                if (auto* card = qobject_cast<TfmCard*>(frame)) card->SetGroupMode(group);
            });
        };
        dlg.exec();
    });
    main.SetActionHandler(TActionTag::GroupCheckout, [&main] {
        TfrmCheckOut dlg(&main);
        dlg.exec();
    });
    main.SetActionHandler(TActionTag::GroupQuery, [&main] {
        TfrmGRecord dlg(&main);
        dlg.exec();
    });
}

void RegisterShellActions(TfrmMain& main)
{
    main.SetActionHandler(TActionTag::ReLogin, [&main] {
        TfrmLogin login(&main);
        const bool loggedIn = login.exec() == QDialog::Accepted;
        if (login.ExitPressed() || (loggedIn && !RequireOwnPassword(&main))) {
            QApplication::exit(0);
            return;
        }
        main.ShowOperator();
        if (loggedIn)
            main.AskForSystemPassword();
    });
    main.SetActionHandler(TActionTag::GeneralSetting, [&main] { RunGeneralSetting(&main, false); });
    main.SetActionHandler(TActionTag::Connection, [&main] { RunGeneralSetting(&main, true); });
    main.SetActionHandler(TActionTag::ChgPwd, [&main] {
        TfrmChgPwd dlg(&main);
        dlg.exec();
    });
    main.SetActionHandler(TActionTag::DisabledCard, [&main] {
        TfrmDisabledCard dlg(&main);
        dlg.exec();
    });
    main.SetActionHandler(TActionTag::ReadCardPatrol, [&main] {
        TfrmPatrol dlg(&main);
        dlg.exec();
    });
    main.SetActionHandler(TActionTag::GuestCheckin, [&main] {
        TfrmGuestCard dlg(&main);
        dlg.RoomsChanged = [&main] { main.RefreshRoomList(); };
        dlg.exec();
    });
    main.SetActionHandler(TActionTag::CheckCard, [&main] {
        TfrmChkCard dlg(&main);
        dlg.ShowGuestPage = [&main, &dlg](int mode) {
            TfrmFrameHost::ShowGuestPage(mode, THostContext{main.mmMain, main.alMain}, &dlg);
        };
        dlg.RoomsChanged = [&main] { main.RefreshRoomList(); };
        dlg.exec();
    });
    RegisterHostFrames();
    RegisterFrameHostActions(main);
    RegisterDataActions(main);
    RegisterGroupActions(main);
}
}  // namespace

int RunApplication(QApplication& app, const TStartOptions& options)
{
    QElapsedTimer clock;
    clock.start();
    ResolveProgramHome(options.Home);
    // A program folder without Language/ still gets captions and messages.
    AllowBuiltInLanguages(true);
    if (options.CreateOnly)
        return CreateOnly();

    TWidgetPrompter prompter;
    SetPrompter(&prompter);
    TfrmInfo::Install();
    InstallWaitCursor();
    // Group cards left being written are confirmed with their group rows.
    InstallGroupCardSteps();

    // The splash speaks the language of the last run (the data module loads it again).
    LoadSettings();
    LoadLanguageList();
    LoadMessageTable();
    if (const QString why = PassedOverSharedText(); !why.isEmpty())
        ShowWarning(why);
    auto flash = std::make_unique<TfrmFlash>();
    flash->show();
    app.processEvents();

    TdmMain dm;
    dm.LoginDialogHook = [] {
        TfrmLoginSql dlg;
        return dlg.exec() == QDialog::Accepted;
    };
    if (!dm.Create()) {
        SetPrompter(nullptr);
        return 1;
    }
    if (UsingBuiltInLanguages())
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0077")));

    int loginResult = QDialog::Rejected;
    {
        TfrmLogin login;
        if (options.StartupTime) {
            QTimer::singleShot(0, &login, [&login, &clock] {
                std::printf("startup_to_login_ms %.1f\n", clock.nsecsElapsed() / 1e6);
                std::fflush(stdout);
                login.reject();
            });
        }
        loginResult = login.exec();
    }
    // A new operator chooses a password of his own before the desk opens.
    if (loginResult != QDialog::Accepted || !RequireOwnPassword(nullptr)) {
        SetPrompter(nullptr);
        return 0;
    }
    flash.reset();

    int code = 0;
    {
        TfrmMain main;
        RegisterShellActions(main);
        TfrmBase frmBase;  // the one hidden base form, never shown
        main.show();
        // Cards a stopped desk or tool left being written, for the operator to settle.
        QTimer::singleShot(0, &main, [&main] { TfrmPendingCards::ShowWhenPending(&main); });
        // The encoder stays open between card jobs while the desk runs; a minute
        // without a job closes it, so another program may take it meanwhile.
        KeepCardReadersOpen(kDeskReaderIdleSeconds);
        QTimer::singleShot(0, &main, [&main] { main.AskForSystemPassword(); });
        code = app.exec();
        KeepCardReadersOpen(0);
    }
    SetPrompter(nullptr);
    return code;
}
