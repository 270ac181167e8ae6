/*
 * Puts a report on screen as a print preview and sends it on to a printer, a PDF, a text file or a
 * CSV file. The form's one printer object ties these together: the constructor gives it the page
 * layout, the page set-up dialog changes it, and the preview, the page count and printing work
 * from it. The text and CSV exports write the report's data without the layout or the printer.
 * After the printer's layout changes, the preview and the page label have to be refreshed by hand.
 */
#include "reports/ui/ufrmPrintForm.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "config/ui/uMakeControls.h"
#include "reports/uReportExport.h"
#include "reports/uReportRender.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Reports of more pages than this show their progress while they are written.
constexpr int kProgressPages = 20;
}

// Data and layout are copied into members, so the caller's objects need not outlive the form.
TfrmPrintForm::TfrmPrintForm(const TReportData& data, const TReportLayout& layout, bool landscape, QWidget* parent)
    : TfrmBase(parent), m_data(data), m_layout(layout), m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("frmPrintForm"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Full-page mode puts the painter's origin at the corner of the paper instead of the printable
    // area, matching pages that are painted from the paper's top left.
    m_printer.setFullPage(true);
    m_printer.setPageLayout(ReportPageLayout(m_layout, landscape));
    m_printer.setDocName(data.title);

    btnZoomIn = MakeButton("btnZoomIn", "Zoom &In", this);
    btnZoomOut = MakeButton("btnZoomOut", "Zoom &Out", this);
    btnWholePage = MakeButton("btnWholePage", "&Whole Page", this);
    btnPageSetup = MakeButton("btnPageSetup", "Page &Setup", this);
    btnPrint = MakeButton("btnPrint", "&Print", this);
    btnSavePdf = MakeButton("btnSavePdf", "Save P&DF", this);
    btnExportText = MakeButton("btnExportText", "&Text", this);
    btnExportCsv = MakeButton("btnExportCsv", "&CSV", this);
    btnExit = MakeButton("btnExit", "E&xit", this);
    lblPages = new QLabel(this);
    lblPages->setObjectName(QStringLiteral("lblPages"));

    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {btnZoomIn, btnZoomOut, btnWholePage, btnPageSetup, btnPrint, btnSavePdf, btnExportText,
                           btnExportCsv, btnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    tools->addWidget(lblPages);

    pvReport = new QPrintPreviewWidget(&m_printer, this);
    pvReport->setObjectName(QStringLiteral("pvReport"));
    connect(pvReport, &QPrintPreviewWidget::paintRequested, this, &TfrmPrintForm::Paint);
    auto* main = new QVBoxLayout(this);
    main->addLayout(tools);
    main->addWidget(pvReport, 1);

    // A lambda is needed because zoomIn takes a factor: connected directly, it would receive the
    // clicked signal's bool, and false would become a factor of 0.
    connect(btnZoomIn, &QPushButton::clicked, pvReport, [this] { pvReport->zoomIn(); });
    connect(btnZoomOut, &QPushButton::clicked, pvReport, [this] { pvReport->zoomOut(); });
    connect(btnWholePage, &QPushButton::clicked, pvReport, &QPrintPreviewWidget::fitInView);
    connect(btnPageSetup, &QPushButton::clicked, this, &TfrmPrintForm::PageSetup);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmPrintForm::Print);
    connect(btnSavePdf, &QPushButton::clicked, this, &TfrmPrintForm::SavePdf);
    connect(btnExportText, &QPushButton::clicked, this, &TfrmPrintForm::ExportText);
    connect(btnExportCsv, &QPushButton::clicked, this, &TfrmPrintForm::ExportCsv);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);

    resize(900, 700);
    InitForm();
    pvReport->setZoomMode(QPrintPreviewWidget::FitInView);
    ShowPageCount();
}

// Lays the whole report out again on each call, so the number follows the printer's present page
// layout; keep the result rather than calling this in a loop.
int TfrmPrintForm::PageCount() const
{
    return TReportPages(m_layout, m_data, PaperInLayoutUnits(m_printer.pageLayout())).PageCount();
}

void TfrmPrintForm::ShowPageCount()
{
    lblPages->setText(LangText(QStringLiteral("RPT_MSG_0002")) + QLatin1Char(' ') + QString::number(PageCount()));
}

// Runs whenever the preview widget wants its pages; they are recorded for the screen, by the same
// routine that Print uses.
void TfrmPrintForm::Paint(QPrinter* printer) { PaintReport(*printer, m_layout, m_data); }

void TfrmPrintForm::PageSetup()
{
    QPageSetupDialog dlg(&m_printer, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The dialog has written the new layout into the printer, but the widget keeps its old pages
    // until told to paint again.
    pvReport->updatePreview();
    ShowPageCount();
}

void TfrmPrintForm::Print()
{
    QPrintDialog dlg(&m_printer, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    PaintReport(m_printer, m_layout, m_data);
}

QString TfrmPrintForm::AskFile(const char* filterKey, const QString& extension)
{
    TFileRequest request;
    request.save = true;
    request.caption = windowTitle();
    request.directory = QDir::homePath();
    // A blank title would leave the file name empty, so "report" stands in.
    request.fileName = m_data.title.trimmed().isEmpty() ? QStringLiteral("report") : m_data.title.trimmed();
    request.filter = LangText(QLatin1String(filterKey));
    request.defaultExt = extension;
    request.mustExist = false;
    QString path = Prompter().FileName(request);
    // Adds the extension only to a name without one: "list" becomes "list.pdf", while "list.v2"
    // stays as typed.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + extension;
    return path;
}

bool TfrmPrintForm::SavePdf()
{
    const QString path = AskFile("RPT_MSG_0005", QStringLiteral("pdf"));
    if (path.isEmpty())
        return false;
    const int pages = PageCount();
    // The null button text leaves out the cancel button, in keeping with the callback below, which
    // never stops the job.
    QProgressDialog progress(LangText(QStringLiteral("RPT_MSG_0003")), QString(), 0, pages, this);
    progress.setObjectName(QStringLiteral("frmReportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    const bool show = pages > kProgressPages;
    if (show)
        progress.show();
    else
        progress.hide();
    QString error;
    const bool landscape = m_printer.pageLayout().orientation() == QPageLayout::Landscape;
    const bool ok = WriteReportPdf(path, m_layout, m_data, landscape, &error, [&](int done, int) {
        // Guarded because setValue can itself bring up the window: a report of 20 pages stays
        // without it, one of 21 shows it.
        if (show) {
            progress.setValue(done);
            // Writing blocks the event loop, so the window redraws only through this call.
            QApplication::processEvents();
        }
        return true;
    });
    // Closed first so that the modal progress window is gone before an error box appears.
    progress.close();
    if (!ok)
        ShowError(LangText(QStringLiteral("RPT_MSG_0004")) + QLatin1Char('\n') + path + QLatin1Char('\n')
                  + error);
    return ok;
}

bool TfrmPrintForm::ExportText()
{
    const QString path = AskFile("RPT_MSG_0006", QStringLiteral("txt"));
    QString error;
    if (path.isEmpty())
        return false;
    if (WriteTextFile(path, m_data, &error))
        return true;
    ShowError(LangText(QStringLiteral("RPT_MSG_0004")) + QLatin1Char('\n') + path + QLatin1Char('\n') + error);
    return false;
}

bool TfrmPrintForm::ExportCsv()
{
    const QString path = AskFile("RPT_MSG_0007", QStringLiteral("csv"));
    QString error;
    if (path.isEmpty())
        return false;
    // The byte order mark setting is read at each export, so a change applies to the next file.
    if (WriteCsvFile(path, m_data, &error, Settings().CsvByteOrderMark))
        return true;
    ShowError(LangText(QStringLiteral("RPT_MSG_0004")) + QLatin1Char('\n') + path + QLatin1Char('\n') + error);
    return false;
}
