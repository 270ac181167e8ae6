#pragma once
// What poppler's pdftotext and pdfinfo read from a PDF file (Debian poppler-utils).
#include <QString>

// The text of pages first..last (1-based; 0 = to the end), laid out; empty when the
// tool failed.
QString PdfText(const QString& path, int first = 1, int last = 0);
// The number of pages pdfinfo reports; -1 when it failed.
int PdfPages(const QString& path);
// Renders one page as PNG at 60 dpi into outPrefix + "-N.png"; true when it did.
bool PdfPagePng(const QString& path, int page, const QString& outPrefix);
