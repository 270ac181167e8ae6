#pragma once
// The print preview of one report: the pages as they will print, zoom, page set-up,
// printing, and the report saved as PDF, plain text or CSV (";").
#include "config/ui/ufrmBase.h"
#include "reports/uReportLayout.h"

#include <QPrinter>

class QLabel;
class QPrintPreviewWidget;
class QPushButton;

class TfrmPrintForm : public TfrmBase {
    Q_OBJECT
public:
    TfrmPrintForm(const TReportData& data, const TReportLayout& layout, bool landscape, QWidget* parent = nullptr);

    int PageCount() const;
    // Each asks for a file through the prompter and writes it; false when cancelled
    // or not written (the error box is then shown).
    bool SavePdf();
    bool ExportText();
    bool ExportCsv();

    QPrintPreviewWidget* pvReport = nullptr;
    QLabel* lblPages = nullptr;
    QPushButton* btnZoomIn = nullptr;
    QPushButton* btnZoomOut = nullptr;
    QPushButton* btnWholePage = nullptr;
    QPushButton* btnPageSetup = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnSavePdf = nullptr;
    QPushButton* btnExportText = nullptr;
    QPushButton* btnExportCsv = nullptr;
    QPushButton* btnExit = nullptr;

private:
    void Paint(QPrinter* printer);
    void PageSetup();
    void Print();
    void ShowPageCount();
    QString AskFile(const char* filterKey, const QString& extension);

    TReportData m_data;
    TReportLayout m_layout;
    QPrinter m_printer;
};
