#pragma once

#include "Korva/Audio/DSP/Filters/Utility/CGain.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/Audio/Plugin/Factories/SharedAudioPluginFactory.h"
#include "Korva/Audio/PluginHost/Values/BuiltInPlugins.h"

namespace Korva::Testing {

// The stereo gain as a built-in effect under a fixed class id, for the
// tests and fuzz targets of built-in plug-in values. Registered while the
// object lives.
class CBuiltInTestGain
{
public:
  static constexpr const char* kClassId = "{7A4B1C2D-0E3F-4A5B-8C6D-9E0F1A2B3C4D}";

  CBuiltInTestGain() : m_package("Vantrel Audio", "Host Tests", "Gain"), m_factory(kClassId, m_package, 0, Create())
  {
    m_registered = Audio::PluginHost::RegisterBuiltInPlugin(kClassId, &m_factory);
  }
  CBuiltInTestGain(const CBuiltInTestGain&) = delete;
  CBuiltInTestGain& operator=(const CBuiltInTestGain&) = delete;
  ~CBuiltInTestGain()
  {
    if (m_registered)
      Audio::PluginHost::UnregisterBuiltInPlugin(kClassId);
  }
  bool IsRegistered() const { return m_registered; }

private:
  static Audio::DSP::Filters::CGain::Create Create()
  {
    Audio::DSP::Filters::CGain::Create create;
    create.channelsCount = 2;
    return create;
  }

  Audio::Plugin::CPackageInfo m_package;
  Audio::Plugin::SharedAudioPluginFactory<Audio::DSP::Filters::CGain, Audio::DSP::Filters::CGain::Create> m_factory;
  bool m_registered = false;
};

} // namespace Korva::Testing
