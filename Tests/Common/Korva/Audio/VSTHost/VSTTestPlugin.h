#pragma once

// The tests' handle on the configurable VST2 test plug-in: its module path
// and its control block.

#include "Modules/VST2TestPlugin/VST2TestPluginControl.h"

#include "Korva/Audio/PluginHost/PluginBundles.h"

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

} // namespace Korva::Tests
