/*
 * Prints a web view through a printer made for each request, whose page layout is copied from the
 * process-wide printer that Print Setup edits. A property on the view marks a print in progress
 * from just before print until printFinished, whose handler clears it and deletes that print's
 * printer; IsPrinting reads the same property, so PrintPage returns false meanwhile. With a
 * dialog, a set PrinterChoice replaces the print dialog, and a refusal deletes the printer with
 * nothing printed.
 */
#include "views/PagePrinter.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineView>

namespace tessely {

namespace {
constexpr char kPrintingProperty[] = "tesselyPrinting";

// What Print Setup chose: paper, orientation and margins of every print that follows.
QPrinter& SetupPrinter() {
    // A function-local static: made on first use and shared by every later print, so what Print
    // Setup chose stays for the rest of the process.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

PrinterChoice& Choice() {
    static PrinterChoice choice;
    return choice;
}
}  // namespace

bool IsPrinting(const QWebEngineView* view) {
    return view && view->property(kPrintingProperty).toBool();
}

bool ShowPageSetup(QWidget* parent) {
    QPageSetupDialog dialog(&SetupPrinter(), parent);
    return dialog.exec() == QDialog::Accepted;
}

void SetPrinterChoice(PrinterChoice choice) { Choice() = std::move(choice); }

bool PrintPage(QWebEngineView* view, bool withDialog) {
    if (!view || IsPrinting(view)) return false;
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setPageLayout(SetupPrinter().pageLayout());
    if (withDialog) {
        bool accepted = false;
        if (Choice()) {
            accepted = Choice()(*printer, view);
        } else {
            QPrintDialog dialog(printer, view);
            accepted = dialog.exec() == QDialog::Accepted;
        }
        if (!accepted) {
            delete printer;
            return false;
        }
    }
    // Set before print and connected as single-shot, so a second request that arrives while the
    // engine prints is already refused, and the handler runs once for this print.
    view->setProperty(kPrintingProperty, true);
    QObject::connect(
        view, &QWebEngineView::printFinished, view,
        [view, printer](bool) {
            view->setProperty(kPrintingProperty, false);
            delete printer;
        },
        Qt::SingleShotConnection);
    view->print(printer);
    return true;
}

}  // namespace tessely
