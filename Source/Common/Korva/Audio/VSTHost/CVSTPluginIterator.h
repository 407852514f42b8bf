#pragma once

#include "Korva/Audio/VSTHost/CVSTPluginPropertyValueFactory.h"
#include "Korva/Audio/VSTHost/CVSTShellIterator.h"

namespace Korva::Audio::VSTHost {

// The scanner's walk over the plug-ins of one VST2 module: a factory per
// plug-in (one for a plain module, one per sub-plug-in of a shell).
//
//   CVSTPluginIterator plugins(path);
//   for (plugins.Start(); !plugins.IsDone(); plugins.Next())
//     list.push_back(plugins.GetCurrent()); // a copy: the item is reused
class CVSTPluginIterator
{
public:
  explicit CVSTPluginIterator(const char* path) : m_shell(path), m_path(path != nullptr ? path : "") {}

  void Start() { m_shell.Start(); }
  bool IsDone() const { return m_shell.IsDone(); }
  void Next() { m_shell.Next(); }
  void Close() { m_shell.Close(); }
  // The iterator's own item, valid until the next step.
  const CVSTPluginPropertyValueFactory& GetCurrent();

private:
  CVSTShellIterator m_shell;
  std::string m_path;
  CVSTPluginPropertyValueFactory m_current;
};

} // namespace Korva::Audio::VSTHost
