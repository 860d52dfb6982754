/*
 * Turns slash-separated category paths into walks over the category tree, finding or creating one
 * category per name. Empty names from repeated, leading or trailing slashes are skipped. Before
 * creating, the path's level count plus the start's depth is held within kMaxCategoryDepth, the
 * reader's nesting limit.
 */
#include "model/CategoryPath.h"

#include "model/ArchiveReader.h"
#include "model/CNoteCata.h"

namespace tessely {

static_assert(kMaxCategoryDepth == ArchiveReader::kMaxNesting,
              "categories are made as deep as the reader accepts, no deeper");

namespace {
int DepthBelowRoot(const CNoteCata& category) {
    int depth = 0;
    // The root has no parent, so its depth is 0.
    for (const CNoteCata* p = category.Parent(); p; p = p->Parent()) ++depth;
    return depth;
}
}  // namespace

// Example: "a//b/" gives {"a", "b"}; an empty path gives no names.
std::vector<std::string> SplitCategoryPath(const std::string& path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// An empty path finds the root itself.
CNoteCata* FindCategory(CNoteCata& root, const std::string& path) {
    CNoteCata* category = &root;
    for (const auto& name : SplitCategoryPath(path)) {
        category = category->FindChild(name);
        if (!category) return nullptr;
    }
    return category;
}

bool CategoryPathFits(const CNoteCata& from, const std::string& path) {
    // Counted rather than split: a path of a million slashes costs no million strings.
    std::size_t levels = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '/' && (i == 0 || path[i - 1] == '/')) ++levels;
    }
    // Example: starting two levels below the root, at most kMaxCategoryDepth - 2 further levels
    // fit.
    return levels <= static_cast<std::size_t>(kMaxCategoryDepth - DepthBelowRoot(from));
}

CNoteCata* FindOrCreateCategory(CNoteCata& root, const std::string& path) {
    if (!CategoryPathFits(root, path)) return nullptr;
    CNoteCata* category = &root;
    for (const auto& name : SplitCategoryPath(path)) {
        CNoteCata* child = category->FindChild(name);
        category = child ? child : category->NewChild(name);
        // A child that cannot be made ends the walk with null.
        if (!category) return nullptr;
    }
    return category;
}

}  // namespace tessely
