#include "model/CategoryPath.h"

#include "model/CNoteCata.h"

namespace tessely {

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

CNoteCata* FindCategory(CNoteCata& root, const std::string& path) {
    CNoteCata* category = &root;
    for (const auto& name : SplitCategoryPath(path)) {
        category = category->FindChild(name);
        if (!category) return nullptr;
    }
    return category;
}

CNoteCata* FindOrCreateCategory(CNoteCata& root, const std::string& path) {
    CNoteCata* category = &root;
    for (const auto& name : SplitCategoryPath(path)) {
        CNoteCata* child = category->FindChild(name);
        category = child ? child : category->NewChild(name);
        if (!category) return nullptr;
    }
    return category;
}

}  // namespace tessely
