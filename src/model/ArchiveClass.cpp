/*
 * Maps each archive class to the name and schema word a notebook file carries for it, and finds
 * the class a name read from a file stands for.
 */
#include "model/ArchiveClass.h"

namespace tessely {

namespace {
// Indexed by the enum's value, so this order must follow the enum's order.
constexpr std::string_view kNames[kArchiveClassCount] = {
    "CTslDocInfo", "CNoteCata", "CNote", "CNoteAttatch", "CDocProtected", "CMapStringToOb"};
}

std::string_view ArchiveClassName(ArchiveClass c) { return kNames[static_cast<int>(c)]; }

int ArchiveClassSchema(ArchiveClass c) {
    return c == ArchiveClass::MapStringToOb ? 0 : kCurrentSchema;
}

bool ArchiveClassVersionable(ArchiveClass c) { return c != ArchiveClass::MapStringToOb; }

std::optional<ArchiveClass> ArchiveClassByName(std::string_view name) {
    for (int i = 0; i < kArchiveClassCount; ++i) {
        if (kNames[i] == name) return static_cast<ArchiveClass>(i);
    }
    return std::nullopt;
}

}  // namespace tessely
