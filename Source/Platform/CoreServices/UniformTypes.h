#pragma once

#include <string>

namespace Korva::Platform {
// Dynamic type identifiers for pasteboard type names that are no type
// identifier themselves: "dyn." followed by a reversible encoding of the name
// in lower-case letters and digits only.
std::string CreateDynamicTypeForPasteboardName(const std::string& name);
// The pasteboard type name a dynamic identifier was made from; false when the
// text is no such identifier.
bool GetPasteboardNameOfDynamicType(const std::string& type, std::string& name);
} // namespace Korva::Platform
