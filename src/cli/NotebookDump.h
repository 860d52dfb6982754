#pragma once
#include <string>

namespace tessely {

class CTesselyDoc;

// The notebook as one JSON object, in the stable form scripts rely on.
std::string DumpNotebookJson(const CTesselyDoc& doc);

}  // namespace tessely
