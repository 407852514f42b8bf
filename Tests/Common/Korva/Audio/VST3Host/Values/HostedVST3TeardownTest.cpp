// A program may keep hosted VST3 plug-ins in static objects and end with
// them still open: one whose static holder was made before its module was
// loaded is destroyed after the module's own objects went, and must then be
// left unclosed; one made after its module is closed before the module
// goes. Each case runs in a fresh process of its own, where the JUCE-built
// peer is loaded for the first time.
#include "Korva/Audio/PluginHost/Loaders/PluginBundles.h"
#include "Korva/Audio/VST3Host/Module/CVST3Module.h"
#include "Korva/Audio/VST3Host/Values/CVST3PluginAdapter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace Korva::Audio::VST3Host {
namespace {

using CHeld = std::unique_ptr<CVST3PluginAdapter>;

// Opens the peer, prepared, into holder and ends the program.
[[noreturn]] void OpenAndExit(CHeld& holder)
{
  std::string error;
  Steinberg::TUID classId{};
  {
    auto module = CVST3Module::Open(KORVA_JUCE_VST3_PEER, &error);
    if (module == nullptr || !module->FindClass(kVstAudioEffectClass, classId))
      std::_Exit(3);
  }
  holder = CVST3PluginAdapter::Open(KORVA_JUCE_VST3_PEER, classId, &error);
  if (holder == nullptr)
    std::_Exit(4);
  Plugin::ProcessingSettings settings;
  settings.maxBlockSize = 256;
  holder->GetAudioProcessor().Initialize(settings, 48000.0);
  std::exit(0);
}

[[noreturn]] void HoldInAStaticMadeBeforeTheModule()
{
  static CHeld held;
  OpenAndExit(held);
}

[[noreturn]] void HoldInAStaticMadeAfterTheModule()
{
  PluginHost::CPluginBundle* bundle = PluginHost::OpenPluginBundle(KORVA_JUCE_VST3_PEER);
  static CHeld held;
  PluginHost::ReleasePluginBundle(bundle);
  OpenAndExit(held);
}

TEST(HostedVST3Teardown, APluginStillOpenAtExitEndsTheProgramCleanly)
{
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(HoldInAStaticMadeBeforeTheModule(), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(HoldInAStaticMadeAfterTheModule(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
} // namespace Korva::Audio::VST3Host
