#pragma once
// Prints what a web view shows, with the print dialog or straight to the default
// printer. The printer lives until the web engine has finished with it; a second request
// while one is printing is refused (false). Print Setup chooses the paper and margins that
// every later print of the process starts with.

#include <functional>

class QPrinter;
class QWebEngineView;
class QWidget;

namespace tessely {

bool PrintPage(QWebEngineView* view, bool withDialog);
// Whether a print of view is still going on.
bool IsPrinting(const QWebEngineView* view);
// The page setup dialog over the process's print settings; false when cancelled.
bool ShowPageSetup(QWidget* parent);
// Stands in for the print dialog: gets the printer about to be used and answers whether
// to print. Empty: the print dialog. Tests print to a file with it.
using PrinterChoice = std::function<bool(QPrinter& printer, QWidget* parent)>;
void SetPrinterChoice(PrinterChoice choice);

}  // namespace tessely
