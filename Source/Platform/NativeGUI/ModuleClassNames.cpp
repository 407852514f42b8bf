/*
 * Asks dladdr which module holds one of its own functions, once, and appends that load address to
 * base names.
 */
#include "Platform/NativeGUI/ModuleClassNames.h"

#include <cstdio>
#include <dlfcn.h>

namespace Korva::Platform::NativeGUI {
const std::string& GetModuleClassSuffix()
{
  static const std::string suffix = [] {
    Dl_info info{};
    const void* base = nullptr;
    // Zero means failure: base stays null and the suffix no longer tells modules apart.
    if (dladdr(reinterpret_cast<const void*>(&GetModuleClassSuffix), &info) != 0)
      base = info.dli_fbase;
    char text[50] = {};
    std::snprintf(text, sizeof(text), "_%p", base);
    return std::string(text);
  }();
  return suffix;
}

std::string MakeModuleClassName(const char* baseName)
{
  // std::string must not be constructed from null.
  if (baseName == nullptr)
    return std::string();
  return std::string(baseName) + GetModuleClassSuffix();
}
} // namespace Korva::Platform::NativeGUI
