/*
 * Gives widgets their texts: UiLanguage returns the set passed to SetUiLanguage or else a default
 * loaded once from the resource folder, and ItemCountText builds count texts from it.
 */
#include "views/UiText.h"

#include "model/CNoteCata.h"
#include "platform/ResourcePaths.h"

namespace tessely {

namespace {
const LanguageResources* g_language = nullptr;
}

const LanguageResources& UiLanguage() {
    if (!g_language) {
        static LanguageResources fallback;
        static const bool loaded = fallback.Load(ResourcePaths::ResourceFolder());
        (void)loaded;
        g_language = &fallback;
    }
    return *g_language;
}

void SetUiLanguage(const LanguageResources* language) { g_language = language; }

QString ItemCountText(long long count) {
    constexpr int kItems = 33248;
    constexpr int kOneItem = 33269;
    // Only exactly 1 takes the single-item text; 0 and every other count go through the formatted
    // one.
    return count == 1 ? UiText(kOneItem) : UiFormat(kItems, count);
}

QString ItemCountText(const CNoteCata& category) {
    return ItemCountText(
        static_cast<long long>(category.Notes().size() + category.Children().size()));
}

}  // namespace tessely
