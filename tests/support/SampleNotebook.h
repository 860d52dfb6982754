#pragma once
#include <memory>

#include "model/CTesselyDoc.h"

namespace tessely::test {

// A small notebook using every field: nested categories with remarks, notes in
// several import states, an attachment, a non-UTF-8 title, protection and texts.
std::unique_ptr<CTesselyDoc> MakeSampleNotebook();

}  // namespace tessely::test
