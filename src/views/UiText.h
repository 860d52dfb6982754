#pragma once
// Language texts for the widgets, by number.

#include <QString>

#include "platform/LanguageResources.h"

namespace tessely {

// The texts the widgets show. Loaded from the resource folder on first use unless the
// application has set its own.
const LanguageResources& UiLanguage();
void SetUiLanguage(const LanguageResources* language);

inline QString UiText(int id) { return QString::fromStdString(UiLanguage().Text(id)); }

template <typename... Args>
QString UiFormat(int id, const Args&... args) {
    return QString::fromStdString(UiLanguage().Format(id, args...));
}

class CNoteCata;

// "1 item" or "N items": the notes and sub-categories a category holds, for the status bar.
QString ItemCountText(const CNoteCata& category);
// The same for count rows of a group listing.
QString ItemCountText(long long count);

}  // namespace tessely
