#pragma once

#include <string>

// Names that must differ between the copies of this code loaded into one
// process (the standalone program, or several plug-in modules in one host):
// a base name followed by the module's suffix, "_" and the module's load
// address, which stays the same for the life of the module.
namespace Korva::Platform::NativeGUI {
const std::string& GetModuleClassSuffix();
std::string MakeModuleClassName(const char* baseName);
} // namespace Korva::Platform::NativeGUI
