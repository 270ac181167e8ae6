#pragma once
// The printing of a record list: its title, column titles and rows, page after page,
// through Qt PrintSupport (a preview that prints or saves a PDF). Tests install a
// hook in place of the preview.
#include <QString>
#include <functional>

class QPrinter;
class QTreeWidget;
class QWidget;

// Paints the list onto the printer; the number of pages (0 when the painter could
// not start on it).
int PrintListRows(const QTreeWidget& list, const QString& title, QPrinter& printer);

using TListPrintHook = std::function<void(const QTreeWidget& list, const QString& title)>;
// nullptr restores the preview.
void SetListPrintHook(TListPrintHook hook);
// The preview of the list (or the hook).
void PrintList(const QTreeWidget& list, const QString& title, QWidget* parent);
