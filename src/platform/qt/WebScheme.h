#pragma once
// The "tessely:" address scheme of note links and status-page commands. The web
// engine learns about it once per process, before the QApplication is made; without
// that, it would hand such addresses to the desktop as unknown protocols.

class QWebEngineProfile;

namespace tessely {

inline constexpr char kNoteSchemeName[] = "tessely";

// Call once in main() before constructing the QApplication. Safe to call twice.
void RegisterWebSchemes();

// Gives profile a handler for the scheme that serves nothing. Without one the engine
// treats our addresses as an external protocol and never asks the page about them.
void InstallNoteSchemeHandler(QWebEngineProfile& profile);

}  // namespace tessely
