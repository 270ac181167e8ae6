#pragma once
// Printing a list view: the report data of a list as it shows (captions, widths,
// alignments, rows in their shown order) and the one print routine every print
// button of the program calls.
#include "reports/uReportLayout.h"

class QTreeView;
class QWidget;

// The list's columns and rows (all of them: rows still to be read are read first);
// lineHeight is the list font's height + 4.
TReportData ReportDataOfList(const QTreeView* list, const QString& title);

// Shows the report of the list in the print preview (mode 1; other modes do
// nothing), landscape when orientation is 1, portrait when 0. The layout is the
// report name's file in Report/ when that reads, else generated from the list. A
// "Report" folder that cannot be made ends the job with "SYS_MSG_0041" and its path.
void PrintListView(QTreeView* list, const QString& title, const QString& reportName, int mode, int orientation);
