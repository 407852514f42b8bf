#pragma once

// The tests' handle on the configurable VST2 test plug-in: its module path,
// its control block, and an adapter opened on it.

#include "Modules/VST2TestPlugin/VST2TestPluginControl.h"

#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/PluginHost/Loaders/PluginBundles.h"
#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"
#include "Support/TestAudioStreams.h"

#include <memory>

namespace Korva::Tests {

inline const char* VST2TestPluginPath()
{
  return KORVA_VST2_TEST_PLUGIN;
}

// The control block of the module loaded from path (the test plug-in or a
// copy of it), reset to its defaults.
inline VST2Test::SControl& ResetVST2TestPlugin(const char* path = VST2TestPluginPath())
{
  Audio::PluginHost::CPluginBundle* bundle = Audio::PluginHost::OpenPluginBundle(path);
  auto control = reinterpret_cast<VST2Test::SControl* (*)()>(
      Audio::PluginHost::GetBundleFunction(bundle, "KorvaVST2TestControl"));
  VST2Test::SControl& block = *control();
  Audio::PluginHost::ReleasePluginBundle(bundle);
  const int instances = block.state.instances;
  block.config = VST2Test::SConfig();
  block.state = VST2Test::SState();
  block.state.instances = instances;
  return block;
}

// A test: the control block reset, configured by the test, then Open.
class CVST2TestPluginFixture
{
public:
  CVST2TestPluginFixture() : control(ResetVST2TestPlugin()) {}

  Audio::VSTHost::CVSTPluginAdapter& Open(int32_t uniqueID = 0)
  {
    adapter.reset(Audio::VSTHost::OpenVSTPlugin(VST2TestPluginPath(), uniqueID));
    return *adapter;
  }
  Audio::VSTHost::CVSTAudioProcessor& Processor() { return adapter->GetVSTProcessor(); }
  void Initialize(int maxBlockSize, double sampleRate = 48000.0)
  {
    Audio::Plugin::ProcessingSettings settings;
    settings.maxBlockSize = maxBlockSize;
    Processor().Initialize(settings, sampleRate);
  }
  // Clears the call log (after opening and preparing).
  void ClearLog()
  {
    control.state.callCount = 0;
    control.state.processCalls = 0;
  }
  int CountCalls(int32_t opcode) const
  {
    int count = 0;
    for (int i = 0; i < control.state.callCount; ++i)
      count += control.state.calls[i].opcode == opcode ? 1 : 0;
    return count;
  }

  VST2Test::SControl& control;
  std::unique_ptr<Audio::VSTHost::CVSTPluginAdapter> adapter;
};

} // namespace Korva::Tests
