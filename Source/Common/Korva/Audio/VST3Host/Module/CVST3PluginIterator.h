#pragma once

#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyValueFactory.h"
#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

#include <memory>
#include <string>

namespace Korva::Audio::VST3Host {
class CVST3Module;

// The scanner's walk over the audio classes ("Audio Module Class") of one
// VST3 bundle, a factory per class. The bundle stays open from Start to
// Close (or the end of the iterator).
//
//   CVST3PluginIterator plugins(path);
//   for (plugins.Start(); !plugins.IsDone(); plugins.Next())
//     list.push_back(plugins.GetCurrent()); // a copy: the item is reused
class CVST3PluginIterator
{
public:
  explicit CVST3PluginIterator(const char* path);
  ~CVST3PluginIterator();
  CVST3PluginIterator(const CVST3PluginIterator&) = delete;
  CVST3PluginIterator& operator=(const CVST3PluginIterator&) = delete;

  void Start();
  bool IsDone() const { return m_index < 0; }
  void Next();
  void Close();
  // The iterator's own item, valid until the next step.
  const CVST3PluginPropertyValueFactory& GetCurrent();
  // Why the last Start found no class: the bundle did not open ("" when it
  // did).
  const std::string& GetLoadProblem() const { return m_loadProblem; }

private:
  std::string m_path;
  std::unique_ptr<CVST3Module> m_module;
  std::string m_vendor; // the factory's
  Steinberg::PClassInfo m_class{};
  Steinberg::int32 m_index = -1;
  CVST3PluginPropertyValueFactory m_current;
  std::string m_loadProblem;
};
} // namespace Korva::Audio::VST3Host
