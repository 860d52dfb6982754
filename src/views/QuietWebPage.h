#pragma once
// The web page under the note view and the editor. A page is outside input: it never opens a
// dialog (a modal one would stall the whole window), a file chooser or a window of its own,
// and the view that owns it decides every navigation and every request.

#include <QWebEnginePage>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <functional>
#include <utility>

namespace tessely {

class QuietWebPage : public QWebEnginePage {
public:
    using Decide = std::function<bool(const QUrl& url, NavigationType type, bool isMainFrame)>;

    QuietWebPage(QWebEngineProfile* profile, QObject* parent, Decide decide)
        : QWebEnginePage(profile, parent), m_decide(std::move(decide)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        return m_decide(url, type, isMainFrame);
    }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    // Also asked before leaving a page that wants to keep the user: we always leave.
    bool javaScriptConfirm(const QUrl&, const QString&) override { return true; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override {
        return {};
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    Decide m_decide;
};

// Whether url names a file inside folder (links resolved), with no hidden name on the way:
// a linked page in the home folder must not reach ~/.ssh and the like.
bool LiesInFolder(const QUrl& url, const QString& folder);
// What a page shown from folder may fetch: web addresses unless offline; a local file for
// its own load (which the navigation check decides) or inside folder; never our scheme or
// the application's own resources.
bool PageMayRequest(const QUrl& url, bool isMainFrame, const QString& folder, bool offline);

// Blocks every request of a page that its view does not allow.
class RequestGate : public QWebEngineUrlRequestInterceptor {
public:
    using Allows = std::function<bool(const QUrl& url, bool mainFrame)>;

    RequestGate(QObject* parent, Allows allows)
        : QWebEngineUrlRequestInterceptor(parent), m_allows(std::move(allows)) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const bool mainFrame =
            info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
        if (!m_allows(info.requestUrl(), mainFrame)) info.block(true);
    }

private:
    Allows m_allows;
};

}  // namespace tessely
