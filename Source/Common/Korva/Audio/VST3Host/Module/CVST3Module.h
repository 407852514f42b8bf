#pragma once

#include "Korva/Audio/VST3Host/Module/TVST3Object.h"

#include <memory>
#include <string>

namespace Korva::Audio::PluginHost {
class CPluginBundle;
} // namespace Korva::Audio::PluginHost

namespace Korva::Audio::VST3Host {
// An opened VST3 module: its bundle, the module's own initialisation and its
// class factory. Every CVST3Module of one bundle shares the bundle's code; the
// module's entry ("ModuleEntry" on Linux, "bundleEntry" where exported) runs
// before the first of them uses it, and its exit ("ModuleExit" or
// "bundleExit") after the last one let go, so a module opened again after an
// exit is entered again (its code stays loaded, see PluginBundles.h).
class CVST3Module
{
public:
  // Null when the bundle does not load, its entry answers false, or it gives
  // no factory; the reason goes to error when given.
  static std::unique_ptr<CVST3Module> Open(const char* path, std::string* error = nullptr);
  ~CVST3Module();
  CVST3Module(const CVST3Module&) = delete;
  CVST3Module& operator=(const CVST3Module&) = delete;

  Steinberg::IPluginFactory* GetFactory() const { return m_factory.Get(); }
  // A new instance of the class as interface I (one reference for the
  // caller); empty when the factory refuses.
  template <class I>
  TVST3Ptr<I> CreateInstance(const Steinberg::TUID classId) const
  {
    void* object = nullptr;
    if (!m_factory || m_factory->createInstance(classId, I::iid, &object) != Steinberg::kResultOk || object == nullptr)
      return {};
    return TVST3Ptr<I>(static_cast<I*>(object));
  }
  // Finds the first class of the category ("Audio Module Class", ...);
  // false when there is none.
  bool FindClass(const char* category, Steinberg::TUID classId, std::string* name = nullptr) const;
  const std::string& GetPath() const { return m_path; }

private:
  CVST3Module() = default;

  std::string m_path;
  PluginHost::CPluginBundle* m_bundle = nullptr;
  TVST3Ptr<Steinberg::IPluginFactory> m_factory;
};
} // namespace Korva::Audio::VST3Host
