/*
 * Runs through the program's windows in a fixed order and hands each to the camera. Dialogs are
 * constructed directly and photographed without being run, while setup and card frames are opened
 * by the driver and photographed through its host window. The main window is made before the
 * frames, because the operator frame and the frame host borrow its menu and action list. The
 * frames show data that must already be in the database.
 */
#include "tools/shots/uShotList.h"

#include "operators/ui/ufmOperator.h"
#include "app/ui/ufrmAbout.h"
#include "operators/ui/ufrmChgPwd.h"
#include "app/ui/ufrmFrameHost.h"
#include "app/ui/ufrmFlash.h"
#include "app/ui/ufrmInfo.h"
#include "operators/ui/ufrmLogin.h"
#include "app/ui/ufrmMain.h"
#include "card/ui/ufmSystemID.h"
#include "config/uActionTag.h"
#include "config/uLanguage.h"
#include "config/ui/ufrmGeneral.h"
#include "db/ui/ufrmLoginSql.h"
#include "setup/uRoomStore.h"
#include "setup/ui/ufmLift.h"
#include "setup/ui/ufmRoom.h"
#include "setup/ui/ufmSection.h"
#include "setup/ui/ufmStaff.h"
#include "setup/ui/ufrmSelectFloors.h"
#include "tools/shots/uFrameDriver.h"
#include "tools/shots/uShotCamera.h"
#include "tools/shots/uShotGroups.h"
#include "tools/shots/uShotGuest.h"
#include "tools/shots/uShotIssuing.h"
#include "tools/shots/uShotRecordCards.h"
#include "reports/uReportRender.h"
#include "reports/ui/uListReport.h"
#include "reports/ui/ufrmData.h"
#include "reports/ui/ufrmFilter.h"
#include "reports/ui/ufrmPrintForm.h"

#include <QDateTime>
#include <QProcess>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// A dialog with tab pages: one picture a page.
void TakePages(TShotCamera& camera, QWidget& dialog, const char* tabs, const QStringList& pages, const QString& name)
{
    // Pages are found by object name. If the tab control or a page is not found, the current page
    // stays in view and the picture is still taken under the name asked for.
    auto* tab = dialog.findChild<QTabWidget*>(QLatin1String(tabs));
    for (const QString& page : pages) {
        if (QWidget* w = tab ? tab->findChild<QWidget*>(page) : nullptr)
            tab->setCurrentWidget(w);
        camera.Take(dialog, name + QLatin1Char('_') + page);
    }
}

void TakeDialogs(TShotCamera& camera)
{
    {
        TfrmLogin login;
        camera.Take(login, "frmLogin");
    }
    {
        TfrmChgPwd change;
        camera.Take(change, "frmChgPwd");
    }
    {
        TfrmLoginSql database;
        TakePages(camera, database, "pgcServer", {"tbsAccess", "tbsSQLServer"}, "frmLoginSql");
    }
    {
        TfrmGeneral general;
        TakePages(camera, general, "pcCOM", {"tsGeneral", "tsComm"}, "frmGeneral");
    }
    {
        TfrmAbout about;
        camera.Take(about, "frmAbout");
    }
    {
        TfrmFlash splash;
        camera.Take(splash, "frmFlash");
    }
    {
        TfrmInfo progress;
        // Shown with 0 and 100 first and then moved to 40, so the picture catches the progress
        // part of the way.
        progress.Show(LangText("CARD_MSG_0073"), 0, 100);
        progress.SetPosition(40);
        camera.Take(progress, "frmInfo");
    }
    {
        // The floors of the lifts that open for room 101.
        QStringList masks;
        // 257 is the lock number of room 101 in the sample hotel, 1 * 256 + 1.
        ShowOutcome(ReadLiftMasks(257, &masks));
        // The dialog is given the address of the list, so the list is declared first and outlives
        // it.
        TfrmSelectFloors floors(&masks);
        camera.Take(floors, "frmSelectFloors");
    }
    TakeIssuingDialogs(camera);
}

// The frame type cannot be deduced from the arguments and must be named in the call. Pages count
// from 0, so "fmRoom" with 5 pages gives fmRoom_0 to fmRoom_4; the count is passed by hand and has
// to be raised when a frame gains a page.
template <class TFrame>
void TakeFramePages(TShotCamera& camera, TFrameDriver& driver, const QString& name, int pages)
{
    for (int page = 0; page < pages; ++page) {
        driver.Open<TFrame>(page);
        camera.Take(driver.Host(), QStringLiteral("%1_%2").arg(name).arg(page));
    }
}

void TakeFrames(TShotCamera& camera, TFrameDriver& driver, const TfrmMain& main)
{
    driver.Open<TfmOperator>(0, main.mmMain, main.alMain);
    camera.Take(driver.Host(), "fmOperator");
    driver.Open<TfmSystemID>(0);
    camera.Take(driver.Host(), "fmSystemID");
    TakeFramePages<TfmRoom>(camera, driver, "fmRoom", 5);
    TakeFramePages<TfmStaff>(camera, driver, "fmStaff", 2);

    // The section and lift pages with a section or lift chosen, so their lists show.
    driver.Open<TfmSection>(TfmSection::pgTime);
    // Entry 2 is the night section, the one set up with two periods, so the list shows more than
    // one row.
    driver.ChooseIndex("cbTimeSection", 2);
    camera.Take(driver.Host(), "fmSection_0");
    driver.Open<TfmSection>(TfmSection::pgRoom);
    driver.ChooseIndex("cbRoomSection", 1);
    camera.Take(driver.Host(), "fmSection_1");
    driver.Open<TfmLift>(TfmLift::pgLift);
    camera.Take(driver.Host(), "fmLift_0");
    driver.Open<TfmLift>(TfmLift::pgLiftControl);
    // Row 0 is the first lift of the sample hotel, which was saved with its floors and time
    // section.
    driver.ClickRow("dbgLiftControl", 0);
    camera.Take(driver.Host(), "fmLift_1");

    TakeCardFrame(camera, driver);
    // Once it reaches its dialogs this call closes the driver's frame itself; the record pages
    // then open the card frame again.
    TakeGuestShots(camera, driver);
    TakeRecordPages(camera, driver);
    driver.Close();
}

// The Base Setting wizard at its first, second and last step.
void TakeFrameHost(TShotCamera& camera, const TfrmMain& main)
{
    TfrmFrameHost host(THostContext{main.mmMain, main.alMain});
    // The tag tells the host which action it stands for, so it is set before any step is chosen or
    // pictured.
    host.SetTag(TagNumber(TActionTag::BaseSetting));
    camera.Take(host, "frmDebug_BaseSetting_1");
    host.NextStep();
    camera.Take(host, "frmDebug_BaseSetting_2");
    // The rooms and the common doors, the widest pages, as the host opens them.
    host.ChooseStep(3);
    camera.Take(host, "frmDebug_BaseSetting_4");
    host.ChooseStep(4);
    camera.Take(host, "frmDebug_BaseSetting_5");
    host.ChooseStep(11);
    camera.Take(host, "frmDebug_BaseSetting_12");

    // Debug Lock shows the card frame, or says why it cannot.
    TfrmFrameHost debug(THostContext{main.mmMain, main.alMain});
    debug.SetTag(TagNumber(TActionTag::DebugLock));
    camera.Take(debug, "frmDebug_DebugLock_1");
}

// The data query's pages, the filter with two conditions, the print preview, and
// the card list printed to PDF with its first page as PNG (when pdftoppm is there).
void TakeReports(TShotCamera& camera)
{
    TfrmData data;
    QStringList pages;
    // The names come from the program's own page table, so a page added there is pictured without
    // a change here.
    for (const TDataPageInfo& info : DataPages())
        pages << info.pageName;
    TakePages(camera, data, "pgcData", pages, "frmData");
    const TDataPageInfo& cards = DataPageInfo(TDataPage::Card);
    {
        const TFilterConditions conditions{{3, TFilterOp::Like, QStringLiteral("Wang")},
                                           {4, TFilterOp::GreaterEqual, QStringLiteral("2024-03-01")}};
        TfrmFilter filter(cards, DataColumnCaptions(TDataPage::Card), conditions);
        camera.Take(filter, "frmFilter");
    }
    // TakePages has left the last page it found in view, so the card page is shown again before
    // its list is turned into a report.
    data.ShowPage(TDataPage::Card);
    const TReportData report = ReportDataOfList(data.List(TDataPage::Card), DataPageTitle(TDataPage::Card));
    // The preview and the PDF share this one report and layout, so both show the same content. The
    // heading carries the current time and differs from run to run.
    const TReportLayout layout =
        GenerateLayout(report, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    {
        TfrmPrintForm preview(report, layout, cards.landscape);
        camera.Take(preview, "frmPrintForm");
    }
    const QString pdf = camera.OutDir() + QStringLiteral("/report_frCard_") + camera.Language() + QStringLiteral(".pdf");
    QString error;
    // The conversion is tried only when the PDF was written, and execute() waits for it to end.
    // With -singlefile no page number is added to the name, and chopped(4) removes ".pdf", so
    // report_frCard_English.pdf gives report_frCard_English.png, the same pattern as the camera's
    // files. If the program cannot be started, the PDF alone remains.
    if (WriteReportPdf(pdf, layout, report, cards.landscape, &error))
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                           QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                           pdf, pdf.chopped(4)});
}

}  // namespace

void TakeEveryShot(TShotCamera& camera, TFrameDriver& driver)
{
    TakeDialogs(camera);
    // Taken before the guest and group pictures, which check guests in, so on a first run those
    // stays are not yet in the lists.
    TakeReports(camera);
    TfrmMain main;
    // Replaced by a function that does nothing, so a quit asked for through the main window does
    // not end the picture run.
    main.QuitApplication = [] {};
    camera.Take(main, "frmMain");
    TakeFrames(camera, driver, main);
    TakeFrameHost(camera, main);
    TakeGroupShots(camera);
}
