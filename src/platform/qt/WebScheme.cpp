#include "platform/qt/WebScheme.h"

#include <QWebEngineUrlScheme>

namespace tessely {

void RegisterWebSchemes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    QWebEngineUrlScheme scheme(kNoteSchemeName);
    // "tessely:42 = Title": a path, no host. Pages of this scheme (there are none to
    // load; the view intercepts every navigation to it) would get an opaque origin.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::NoAccessAllowed | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

}  // namespace tessely
