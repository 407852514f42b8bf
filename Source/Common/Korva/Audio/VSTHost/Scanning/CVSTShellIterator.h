#pragma once

#include "Korva/Core/Text/CCharString.h"

#include <cstdint>
#include <string>

namespace VST2 {
struct AEffect;
}

namespace Korva::Audio::PluginHost {
class CPluginBundle;
}

namespace Korva::Audio::VSTHost {

// The plug-ins of one VST2 module: one item (unique id 0, which opens the
// module's only plug-in) for a plain module, one per sub-plug-in for a
// shell. The scanner walks it; the reference's loader lists it.
//
//   CVSTShellIterator plugins(path);
//   for (plugins.Start(); !plugins.IsDone(); plugins.Next())
//     Use(plugins.GetUniqueID(), plugins.GetName(), plugins.GetVendor());
class CVSTShellIterator
{
public:
  explicit CVSTShellIterator(const char* path);
  CVSTShellIterator(const CVSTShellIterator&) = delete;
  CVSTShellIterator& operator=(const CVSTShellIterator&) = delete;
  ~CVSTShellIterator();

  void Start();
  bool IsDone() const { return m_uniqueID == -1; }
  void Next();
  void Close();

  int32_t GetUniqueID() const { return m_uniqueID; }
  const char* GetName() const { return m_name.GetString(); }
  const char* GetVendor() const { return m_vendor.GetString(); }
  const char* GetPath() const { return m_path.GetString(); }
  bool IsShell() const { return m_isShell; }
  // Why the last Start found no plug-in: the module's load, its entry point
  // ("" when it opened).
  const std::string& GetLoadProblem() const { return m_loadProblem; }

private:
  void ForgetEffect();

  int32_t m_uniqueID = -1;
  Core::CCharString m_vendor;
  Core::CCharString m_name;
  PluginHost::CPluginBundle* m_bundle = nullptr;
  // Held only while a shell is iterated.
  VST2::AEffect* m_effect = nullptr;
  Core::CCharString m_path;
  bool m_isShell = false;
  std::string m_loadProblem;
};

} // namespace Korva::Audio::VSTHost
