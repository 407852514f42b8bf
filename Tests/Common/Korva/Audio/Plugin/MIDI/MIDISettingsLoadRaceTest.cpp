// A host loads a saved state on its own thread while the audio thread runs
// blocks that read the MIDI settings. Meant for the ThreadSanitizer build
// (-DKORVA_TSAN=ON), which reports any setting field the two threads share
// without an atomic; in the other builds it checks that both keep going.
#include "Common/Korva/Audio/Plugin/CTestPluginHost.h"

#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace Korva::Audio::Plugin {
namespace {
using Testing::CTestHost;

// A saved state whose MIDI settings all differ from the defaults, or not.
std::unique_ptr<Serialization::CXmlDataObject> SaveMIDIState(bool enabled)
{
  CTestHost source;
  source.EnableSetting(1, IMIDICCSetting::kCC, enabled ? 20 : 21, enabled ? 2 : 0).SetMIDIEnabled(enabled);
  CMIDIController& controller = source.internals.GetMIDIController();
  for (IMIDIActionTriggerSetting* trigger : {&controller.GetNextPresetTrigger(), &controller.GetPrevPresetTrigger(),
                                             &controller.GetNextBankTrigger(), &controller.GetPrevBankTrigger()})
  {
    trigger->SetMIDIEnabled(enabled);
    trigger->SetNumber(enabled ? 60 : 61);
  }
  controller.SetMIDIOutForInputParamsEnabled(enabled);
  controller.SetMIDIOutForProgramChangeEnabled(enabled);
  controller.SetMIDIOutForBankSelectEnabled(enabled);
  source.internals.GetMIDIHandler().SetProgramChangeChannel(enabled ? 1 : 0);
  auto document = std::make_unique<Serialization::CXmlDataObject>("Preset");
  EXPECT_TRUE(source.plugin.SerializeTo(*document));
  return document;
}

TEST(MIDISettingsLoadRace, StateLoadsOnTheHostThreadWhileBlocksReadTheSettings)
{
  const auto on = SaveMIDIState(true);
  const auto off = SaveMIDIState(false);
  CTestHost host;
  host.record.midiOutput = &host.midiOut;

  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    while (!stop.load())
    {
      // Compared with every setting, matching none: the parameters stay
      // where the loads put them, the settings are read all the same.
      host.AddCC(2, 22, 64);
      host.AddCC(1, 62, 127);
      host.Run(0.25f);
      host.midiOut.Clear();
      blocks.fetch_add(1);
    }
  });
  int loads = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (std::chrono::steady_clock::now() < until || blocks.load() < 50)
  {
    EXPECT_TRUE(host.plugin.DeSerializeFrom(loads % 2 == 0 ? *on : *off));
    ++loads;
  }
  stop.store(true);
  audio.join();
  EXPECT_GT(loads, 10);
  EXPECT_GE(blocks.load(), 50);
}

} // namespace
} // namespace Korva::Audio::Plugin
