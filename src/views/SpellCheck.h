#pragma once
// Spell checking in the note editor, on the language of the desktop, where a Debian
// hunspell dictionary for it is installed. The web engine reads dictionaries in its own
// format: they are made once from the hunspell files into the data folder with the
// converter that comes with the engine.

#include <QString>

class QWebEngineProfile;

namespace tessely {

// Prepares the dictionary of the desktop's language and tells the web engine where it
// is. Call before the first web view is made; returns the language ("en_US"), or empty
// when spell checking is not possible.
QString PrepareSpellCheck(const QString& dataFolder);
// Turns spell checking on for profile when PrepareSpellCheck found a dictionary.
void ApplySpellCheck(QWebEngineProfile& profile);

}  // namespace tessely
