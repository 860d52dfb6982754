#pragma once
#include <optional>
#include <string_view>

namespace tessely {

// The classes a notebook file may name, with the schema word the writer gives each.
enum class ArchiveClass { DocInfo, NoteCata, Note, NoteAttatch, DocProtected, MapStringToOb };

constexpr int kArchiveClassCount = 6;
constexpr int kCurrentSchema = 3;

std::string_view ArchiveClassName(ArchiveClass c);
int ArchiveClassSchema(ArchiveClass c);
// Versionable classes accept any schema word; the map class only its own.
bool ArchiveClassVersionable(ArchiveClass c);
std::optional<ArchiveClass> ArchiveClassByName(std::string_view name);

// Schema of a record read directly rather than through an object tag (old files).
constexpr int kDirectRecord = -1;

}  // namespace tessely
