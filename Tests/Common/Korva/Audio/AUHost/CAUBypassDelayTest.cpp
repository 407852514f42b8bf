// A hosted unit without a bypass property, bypassed by the host: its inputs
// reach the outputs delayed by the unit's latency (the delay kept the
// inputs' history while the unit ran), MIDI passes through, and the unit
// renders again once the bypass ends. The unit is our own AU wrapper over
// the VST2 tests' small core (output = input x 0.5, a latency the test
// sets), with its bypass property hidden.
#include "Common/KorvaExt/VSTPlugin/CVSTTestCore.h"

#include "Korva/Audio/AUHost/CAUPendingLoad.h"
#include "Korva/Audio/AUHost/CAUPluginAdapter.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "KorvaExt/AUPlugin/AUPluginEntry.h"
#include "KorvaExt/AUPlugin/CAUPlug.h"
#include "Platform/AudioUnit/AudioComponents.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Support/TestAudioStreams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
using namespace AU;
using KorvaExt::VSTPlugin::Testing::CVSTTestCore;

// kLatency has to stay below kBlock: the bypassed block then starts with samples of the block
// before it and goes on with its own, so one block shows both.
constexpr int kBlock = 64;
constexpr int kLatency = 16;

// The bypass property is refused in the size query, the read and the write alike, so no way of
// asking finds it. Other ids go on to CAUPlug unchanged.
class CNoBypassPropertyUnit final : public KorvaExt::AUPlugin::CAUPlug
{
public:
  using CAUPlug::CAUPlug;
  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, uint32_t& size,
                           bool& writable) override
  {
    return id == kAudioUnitProperty_BypassEffect ? kAudioUnitErr_InvalidProperty
                                                 : CAUPlug::GetPropertyInfo(id, scope, element, size, writable);
  }
  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data) override
  {
    return id == kAudioUnitProperty_BypassEffect ? kAudioUnitErr_InvalidProperty
                                                 : CAUPlug::GetProperty(id, scope, element, data);
  }
  OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                       uint32_t size) override
  {
    return id == kAudioUnitProperty_BypassEffect ? kAudioUnitErr_InvalidProperty
                                                 : CAUPlug::SetProperty(id, scope, element, data, size);
  }
};

// Set anew by each CreateUnit, so it points to the core of the unit made last.
CVSTTestCore* g_core = nullptr;

KorvaExt::AUPlugin::CAUPlug* CreateUnit(const AudioComponentDescription& description)
{
  g_core = new CVSTTestCore();
  // Set before the core goes into the record, so the unit is built over a core that already has
  // its 16 samples of latency.
  g_core->latency = kLatency;
  Korva::Audio::Plugin::PluginCreationRecord record;
  record.core = g_core;
  record.packageInfo = &PluginsFilters::TrellionDefinition::GetPackageInfo();
  return new CNoBypassPropertyUnit(description, record, false);
}

// A named function, as its address is also the key by which the test takes the component off the
// list at the end.
AudioComponentPlugInInterface* Factory(const AudioComponentDescription* description)
{
  return KorvaExt::AUPlugin::MakeAUPlugInInterface(description, &CreateUnit);
}

AudioComponentDescription Description()
{
  AudioComponentDescription description;
  description.componentType = kAudioUnitType_Effect;
  description.componentSubType = FourCC("nobp");
  description.componentManufacturer = FourCC("test");
  return description;
}

// Neighbouring samples differ by 0.001, so a delay wrong by a single sample fails the float
// comparison.
float Ramp(int64_t sample)
{
  return 0.001f * static_cast<float>(sample);
}

TEST(CAUBypassDelay, ABypassedUnitWithoutTheBypassPropertyPassesItsInputDelayedByItsLatency)
{
  AudioComponentRegister(Description(), "Tests: No Bypass Property", &Factory);
  std::unique_ptr<Korva::Audio::AUHost::CAUPluginAdapter> adapter =
      Korva::Audio::AUHost::InstantiateAudioUnit(Description());
  ASSERT_NE(adapter, nullptr);
  Korva::Audio::Plugin::IAudioProcessor& processor = adapter->GetAudioProcessor();
  const auto& configurations = processor.GetProcessInfo().GetIOConfigurations();
  int stereo = -1;
  // The loop ends at the first configuration with two inputs and two outputs. If there is none,
  // stereo stays -1 and the assertion below stops the test before -1 is used as an index.
  for (int i = 0; i < configurations.GetCount() && stereo < 0; ++i)
    if (configurations.GetAt(i)->GetInputsInfo().GetCount() == 2 &&
        configurations.GetAt(i)->GetOutputsInfo().GetCount() == 2)
      stereo = i;
  ASSERT_GE(stereo, 0);
  Korva::Audio::Plugin::ProcessingSettings settings;
  settings.maxBlockSize = kBlock;
  settings.ioConfigurationIndex = stereo;
  processor.Initialize(settings, 48000.0);

  Korva::Testing::CTestAudioStreams in(2, kBlock);
  Korva::Testing::CTestAudioStreams out(2, kBlock);
  Korva::Audio::MIDI::CBufferMIDITarget midiIn;
  Korva::Audio::MIDI::CBufferMIDITarget midiOut;
  // The record holds pointers, so it is filled once and the block lambda changes what they point
  // to.
  Korva::Audio::DSP::FilterProcessRecord record;
  record.inputs = &in.Streams();
  record.outputs = &out.Streams();
  record.samplesCount = kBlock;
  record.midiInput = &midiIn.GetEvents();
  record.midiOutput = &midiOut;
  int64_t position = 0;
  auto block = [&] {
    in.Fill([&](int, int k) { return Ramp(position + k); });
    // The ramp stays below 0.4 over the whole test, so a 9 in the output means a sample nobody
    // wrote.
    out.Fill([](int, int) { return 9.0f; });
    midiOut.Clear();
    processor.Process(record);
    // Moved on after rendering: once block() returns, position - kBlock is the first sample of the
    // block just rendered.
    position += kBlock;
  };

  for (int i = 0; i < 4; ++i)
    block();
  // After four blocks position is 256, so sample 10 is 0.5 x Ramp(202) = 0.101. The core's latency
  // is a reported number and does not shift its output.
  EXPECT_FLOAT_EQ(out.Get(1, 10), 0.5f * Ramp(position - kBlock + 10)) << "the unit renders";

  processor.SetBypass(true);
  EXPECT_TRUE(processor.IsBypassed());
  Korva::Audio::MIDI::CMIDIEvent note;
  note.GetWritableData()[0] = 0x90;
  note.GetWritableData()[1] = 60;
  note.GetWritableData()[2] = 100;
  note.SetSize(3);
  note.SetTime(5.0);
  midiIn.AddEvent(note);
  block();
  // The block covers samples 256 to 319. Outputs 0 and 15 must be inputs 240 and 255, taken in
  // before the bypass; output 16 is input 256, the block's first; output 63 is input 303.
  for (int k : {0, kLatency - 1, kLatency, kBlock - 1})
    for (int channel = 0; channel < 2; ++channel)
      EXPECT_FLOAT_EQ(out.Get(channel, k), Ramp(position - kBlock + k - kLatency)) << channel << " " << k;
  ASSERT_EQ(midiOut.GetEvents().GetCount(), 1) << "MIDI passes through";
  EXPECT_EQ(midiOut.GetEvents().GetAt(0)->GetData()[1], 60);
  // The record still points to this list, so the note would be played again in the next block.
  midiIn.Clear();

  processor.SetBypass(false);
  block();
  EXPECT_FLOAT_EQ(out.Get(0, 10), 0.5f * Ramp(position - kBlock + 10)) << "rendered again";
  // The unit is closed while its factory is still registered; the list entry goes last.
  adapter.reset();
  AudioComponentUnregisterFactory(&Factory);
}
} // namespace
