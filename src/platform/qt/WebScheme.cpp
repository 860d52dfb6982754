#include "platform/qt/WebScheme.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace tessely {

namespace {

// Every navigation to our scheme is decided, and refused, before it would load.
class RefusingSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

}  // namespace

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

namespace tessely {

void InstallNoteSchemeHandler(QWebEngineProfile& profile) {
    if (profile.urlSchemeHandler(kNoteSchemeName)) return;
    profile.installUrlSchemeHandler(kNoteSchemeName, new RefusingSchemeHandler(&profile));
}

}  // namespace tessely
