#pragma once

#include <string>

namespace Korva::System {
// Describes the loaded module (program or plug-in library) that contains a
// code address: its load address and file path.
class CModuleInfo
{
public:
  // The module that holds the framework, that is the caller's own module.
  CModuleInfo();
  // The module that holds address. Null, or an address outside every loaded
  // module, describes the main program (with a null handle).
  explicit CModuleInfo(const void* address);

  // The path, "" when unknown.
  const char* GetPath() const { return m_path.c_str(); }
  // The part of the path after its last '/'.
  const char* GetFileName() const;
  // The module's load address; null for the main program.
  void* GetHandle() const { return m_handle; }

private:
  // The main program's path, "" when the system does not tell.
  static std::string GetMainExecutablePath();

  void* m_handle = nullptr;
  std::string m_path;
};
} // namespace Korva::System
