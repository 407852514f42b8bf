#pragma once

#include "Korva/Audio/PluginHost/Loaders/IPluginLoadProblem.h"
#include "Korva/Audio/PluginHost/Scanning/ScanPluginFormat.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValueFactory.h"
#include "Korva/Audio/VSTHost/Scanning/CVSTShellIterator.h"

namespace Korva::Audio::VSTHost {

// The walk over the plug-ins of one VST2 module, for the scanner and the
// file loader: a factory per plug-in (one for a plain module, one per
// sub-plug-in of a shell). Start loads the module's code.
//
//   CVSTPluginIterator plugins(path);
//   for (plugins.Start(); !plugins.IsDone(); plugins.Next())
//     list.push_back(*plugins.GetCurrent()); // a copy: the item is reused
class CVSTPluginIterator : public PluginHost::IAudioPluginFactoryIterator, public PluginHost::IPluginLoadProblem
{
public:
  explicit CVSTPluginIterator(const char* path) : m_shell(path), m_path(path != nullptr ? path : "") {}

  void Start() override;
  bool IsDone() const override { return m_shell.IsDone(); }
  void Next() override;
  void Close() override { m_shell.Close(); }
  const std::string& GetLoadProblem() const override { return m_shell.GetLoadProblem(); }
  // The iterator's own item, valid until the next step; null once done.
  const CVSTPluginPropertyValueFactory* GetCurrent() const override { return IsDone() ? nullptr : &m_current; }

private:
  // Copies the shell iterator's current plug-in into the item.
  void TakeCurrent();

  CVSTShellIterator m_shell;
  std::string m_path;
  CVSTPluginPropertyValueFactory m_current;
};

} // namespace Korva::Audio::VSTHost
