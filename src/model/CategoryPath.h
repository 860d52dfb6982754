#pragma once
#include <string>
#include <vector>

namespace tessely {

class CNoteCata;

// Category names along a path written with "/" between names; empty names are skipped.
std::vector<std::string> SplitCategoryPath(const std::string& path);
// The category at path below root, or null.
CNoteCata* FindCategory(CNoteCata& root, const std::string& path);
// The category at path below root, made where missing.
CNoteCata* FindOrCreateCategory(CNoteCata& root, const std::string& path);

}  // namespace tessely
