#include "views/PagePrinter.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineView>

namespace tessely {

namespace {
constexpr char kPrintingProperty[] = "tesselyPrinting";
}

bool IsPrinting(const QWebEngineView* view) {
    return view && view->property(kPrintingProperty).toBool();
}

bool PrintPage(QWebEngineView* view, bool withDialog) {
    if (!view || IsPrinting(view)) return false;
    auto* printer = new QPrinter(QPrinter::HighResolution);
    if (withDialog) {
        QPrintDialog dialog(printer, view);
        if (dialog.exec() != QDialog::Accepted) {
            delete printer;
            return false;
        }
    }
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
