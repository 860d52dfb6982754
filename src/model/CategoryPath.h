#pragma once
#include <string>
#include <vector>

namespace tessely {

class CNoteCata;

// The notebook reader refuses categories nested deeper than this below the root, so
// nothing may make them: a notebook holding them could not be opened again.
constexpr int kMaxCategoryDepth = 1000;

// Category names along a path written with "/" between names; empty names are skipped.
std::vector<std::string> SplitCategoryPath(const std::string& path);
// The category at path below root, or null.
CNoteCata* FindCategory(CNoteCata& root, const std::string& path);
// Whether the category at path below from lies within kMaxCategoryDepth of the root.
bool CategoryPathFits(const CNoteCata& from, const std::string& path);
// The category at path below root, made where missing; null, with nothing made, when
// it would lie deeper than kMaxCategoryDepth.
CNoteCata* FindOrCreateCategory(CNoteCata& root, const std::string& path);

}  // namespace tessely
