#pragma once

namespace tessely {

// An empty record every notebook file carries.
class CTslDocInfo {};

}  // namespace tessely
