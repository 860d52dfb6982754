#pragma once
// Prints what a web view shows, with the print dialog or straight to the default
// printer. The printer lives until the web engine has finished with it; a second request
// while one is printing is refused (false).

class QWebEngineView;

namespace tessely {

bool PrintPage(QWebEngineView* view, bool withDialog);
// Whether a print of view is still going on.
bool IsPrinting(const QWebEngineView* view);

}  // namespace tessely
