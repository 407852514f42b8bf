// The VST2 host against real plug-ins from Debian packages (installed by
// Scripts/setup.sh), each loaded from a temporary copy of its folder. A test
// whose package is missing is skipped with the package's name.

#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Support/CScriptedTransport.h"
#include "Support/ScopedVariable.h"
#include "Support/TestAudioStreams.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

namespace Korva::Audio::VSTHost {
namespace {

namespace fs = std::filesystem;
using Testing::CTestAudioStreams;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

class RealVST2PluginsTest : public ::testing::Test
{
protected:
  // A copy of the installed module (with its folder when it needs the other
  // files there), opened; null when the package is not installed.
  std::unique_ptr<CVSTPluginAdapter> Load(const char* installed, bool wholeFolder = false)
  {
    if (!fs::exists(installed))
      return nullptr;
    const fs::path source(installed);
    fs::path target;
    if (wholeFolder)
    {
      const fs::path copy = fs::path(folder.GetPath()) / source.parent_path().filename();
      if (!fs::exists(copy))
        fs::copy(source.parent_path(), copy, fs::copy_options::recursive);
      target = copy / source.filename();
    }
    else
    {
      // Never over a copy already loaded: rewriting a mapped module crashes.
      target = fs::path(folder.GetPath()) / source.filename();
      if (!fs::exists(target))
        fs::copy_file(source, target);
    }
    std::unique_ptr<CVSTPluginAdapter> adapter(OpenVSTPlugin(target.c_str(), 0));
    if (adapter != nullptr)
    {
      Plugin::ProcessingSettings settings;
      settings.maxBlockSize = kBlock;
      adapter->GetAudioProcessor().Initialize(settings, kRate);
    }
    return adapter;
  }

  // Runs blocks of silence with one impulse (or a MIDI event) at sample 0 of
  // the first block; gives channel 0 of the output.
  std::vector<float> Render(CVSTPluginAdapter& adapter, int blocks, bool impulse = true,
                            const MIDI::CBufferMIDITarget* midi = nullptr)
  {
    const VST2::AEffect* effect = adapter.GetEffect();
    CTestAudioStreams inputs(std::max(effect->numInputs, 1), kBlock);
    CTestAudioStreams outputs(std::max(effect->numOutputs, 1), kBlock);
    Testing::CScriptedTransport transport(kRate);
    std::vector<float> rendered;
    for (int block = 0; block < blocks; ++block)
    {
      inputs.Fill([&](int, int k) { return impulse && block == 0 && k == 0 ? 0.5f : 0.0f; });
      DSP::FilterProcessRecord record;
      record.inputs = &inputs.Streams();
      record.outputs = &outputs.Streams();
      record.samplesCount = kBlock;
      record.transport = &transport;
      record.midiInput = block == 0 && midi != nullptr ? &midi->GetEvents() : nullptr;
      adapter.GetAudioProcessor().Process(record);
      transport.Advance(kBlock);
      const std::vector<float> channel = outputs.Channel(0);
      rendered.insert(rendered.end(), channel.begin(), channel.end());
    }
    return rendered;
  }

  static int PeakIndex(const std::vector<float>& samples)
  {
    int peak = 0;
    for (int i = 1; i < static_cast<int>(samples.size()); ++i)
      if (std::fabs(samples[static_cast<size_t>(i)]) > std::fabs(samples[static_cast<size_t>(peak)]))
        peak = i;
    return peak;
  }

  static double Energy(const std::vector<float>& samples, size_t from)
  {
    double energy = 0.0;
    for (size_t i = from; i < samples.size(); ++i)
      energy += double(samples[i]) * samples[i];
    return energy;
  }

  // A note-on of key at velocity 100, on channel 1.
  static void AddNoteOn(MIDI::CBufferMIDITarget& midi, int key)
  {
    MIDI::CMIDIEvent note;
    note.GetWritableData()[0] = 0x90;
    note.GetWritableData()[1] = static_cast<uint8_t>(key);
    note.GetWritableData()[2] = 100;
    note.SetSize(3);
    midi.AddEvent(note);
  }

  static Plugin::IAudioProcessor::CParam* FindParam(CVSTPluginAdapter& adapter, const char* name)
  {
    auto& params = adapter.GetAudioProcessor().GetParameters();
    for (int i = 0; i < params.GetCount(); ++i)
      if (std::string(params.GetAt(i)->GetInfo().GetName()) == name)
        return params.GetAt(i);
    return nullptr;
  }

  Testing::CTestFolder folder;
};

#define KORVA_LOAD_OR_SKIP(variable, path, package, ...)                                                           \
  auto variable = Load(path, ##__VA_ARGS__);                                                                       \
  if (variable == nullptr)                                                                                         \
    GTEST_SKIP() << package " is not installed (Scripts/setup.sh installs it)";

// LSP's delay compensator: its output is its input delayed by the samples
// its own display names for the parameter.
TEST_F(RealVST2PluginsTest, DelayPluginDelaysByWhatItSays)
{
  KORVA_LOAD_OR_SKIP(delay, "/usr/lib/vst/lsp-plugins/comp-delay-mono.so", "lsp-plugins-vst", true);
  Plugin::IAudioProcessor::CParam* samples = FindParam(*delay, "samp");
  Plugin::IAudioProcessor::CParam* dry = FindParam(*delay, "dry");
  ASSERT_NE(samples, nullptr);
  ASSERT_NE(dry, nullptr);
  dry->SetValue(0.0);
  samples->SetValue(0.01);
  std::unique_ptr<char[]> text(samples->GetValueAsText());
  const int expected = std::atoi(text.get());
  ASSERT_GT(expected, 10) << text.get();
  const std::vector<float> output = Render(*delay, 1 + expected / kBlock + 1);
  EXPECT_EQ(PeakIndex(output), expected);
  // LSP's plug-ins read the host's time every block.
  EXPECT_TRUE(delay->GetVSTProcessor().IsTimeInfoRequested());
  EXPECT_NEAR(output[static_cast<size_t>(expected)], 0.5f, 0.01f);
}

// LSP's limiter looks ahead: the latency it reports is the delay of an
// impulse through it.
TEST_F(RealVST2PluginsTest, LookAheadLatencyEqualsTheMeasuredDelay)
{
  KORVA_LOAD_OR_SKIP(limiter, "/usr/lib/vst/lsp-plugins/limiter-stereo.so", "lsp-plugins-vst", true);
  (void)Render(*limiter, 1, false); // the plug-in settles its look-ahead in its first block
  const std::vector<float> output = Render(*limiter, 8);
  const int latency = limiter->GetAudioProcessor().GetLatency();
  EXPECT_GT(latency, 0);
  EXPECT_EQ(PeakIndex(output), latency);
}

// Dragonfly's room: an impulse leaves a tail that decays; its state (a
// chunk) saved and restored into a new instance gives the same audio.
TEST_F(RealVST2PluginsTest, ReverbTailAndChunkStateRoundTrip)
{
  KORVA_LOAD_OR_SKIP(reverb, "/usr/lib/lxvst/DragonflyRoomReverb-vst.so", "dragonfly-reverb-vst");
  ASSERT_NE(reverb->GetEffect()->flags & VST2::effFlagsProgramChunks, 0);
  FindParam(*reverb, "Decay")->SetValue(0.2);
  FindParam(*reverb, "Dry Level")->SetValue(0.0);
  Serialization::CMemDataObject state;
  ASSERT_TRUE(reverb->SerializeTo(state));
  const std::vector<float> first = Render(*reverb, 40);
  const size_t late = static_cast<size_t>(0.2 * kRate);
  EXPECT_GT(Energy(first, late), 1e-6);
  EXPECT_GT(Energy(first, 0), Energy(first, late));

  KORVA_LOAD_OR_SKIP(other, "/usr/lib/lxvst/DragonflyRoomReverb-vst.so", "dragonfly-reverb-vst");
  const double freshEnergy = Energy(Render(*other, 40), late);
  KORVA_LOAD_OR_SKIP(fresh, "/usr/lib/lxvst/DragonflyRoomReverb-vst.so", "dragonfly-reverb-vst");
  ASSERT_TRUE(fresh->DeSerializeFrom(state));
  const std::vector<float> second = Render(*fresh, 40);
  // The room's modulation is random: the same state gives the same tail
  // within a percent, the default state one far from it.
  EXPECT_NEAR(Energy(second, late), Energy(first, late), 0.02 * Energy(first, late));
  EXPECT_GT(std::fabs(freshEnergy - Energy(first, late)), 0.2 * Energy(first, late));
}

// MVerb keeps plain parameters: a ".fxp" saved, then loaded over changed
// parameters, gives the same audio; a ".fxb" too.
TEST_F(RealVST2PluginsTest, PresetFilesRoundTripGivingTheSameAudio)
{
  KORVA_LOAD_OR_SKIP(reverb, "/usr/lib/vst/MVerb-vst.so", "dpf-plugins-vst");
  FindParam(*reverb, "Decay")->SetValue(0.3);
  for (const char* name : {"m.fxp", "m.fxb"})
  {
    SCOPED_TRACE(name);
    const std::string path = folder.Join(name);
    ASSERT_TRUE(reverb->GetPresetFile().SaveFile(path.c_str()));
    (void)Render(*reverb, 30, false);
    const std::vector<float> before = Render(*reverb, 20);
    FindParam(*reverb, "Decay")->SetValue(0.9);
    ASSERT_TRUE(reverb->GetPresetFile().LoadFile(path.c_str()));
    EXPECT_FLOAT_EQ(static_cast<float>(FindParam(*reverb, "Decay")->GetValue()), 0.3f);
    (void)Render(*reverb, 30, false);
    const std::vector<float> after = Render(*reverb, 20);
    EXPECT_NEAR(Energy(after, 0), Energy(before, 0), 1e-4 * Energy(before, 0));
  }
}

TEST_F(RealVST2PluginsTest, ParameterTextsCarryThePluginsUnits)
{
  KORVA_LOAD_OR_SKIP(eq, "/usr/lib/vst/3BandEQ-vst.so", "dpf-plugins-vst");
  std::unique_ptr<char[]> text(FindParam(*eq, "Low")->GetValueAsText());
  EXPECT_NE(std::string(text.get()).find("dB"), std::string::npos) << text.get();
  // The flat setting passes the signal through.
  const std::vector<float> output = Render(*eq, 4);
  EXPECT_GT(Energy(output, 0), 0.1 * 0.25);
}

// A NaN sent to every parameter of a real plug-in reaches none of them: each
// keeps its value and the plug-in still passes the sound, finite.
TEST_F(RealVST2PluginsTest, ANaNReachesNoParameterOfARealPlugin)
{
  KORVA_LOAD_OR_SKIP(eq, "/usr/lib/vst/3BandEQ-vst.so", "dpf-plugins-vst");
  Plugin::IAudioProcessor& processor = eq->GetAudioProcessor();
  Plugin::IAudioProcessor::CParams& params = processor.GetParameters();
  ASSERT_GT(params.GetCount(), 0);
  std::vector<double> before;
  for (int index = 0; index < params.GetCount(); ++index)
  {
    before.push_back(params.GetAt(index)->GetValue());
    processor.SetParameterValueAt(index, 0, std::numeric_limits<double>::quiet_NaN());
  }
  for (int index = 0; index < params.GetCount(); ++index)
    EXPECT_EQ(params.GetAt(index)->GetValue(), before[static_cast<size_t>(index)]) << index;
  const std::vector<float> output = Render(*eq, 4);
  EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](float sample) { return std::isfinite(sample); }));
  EXPECT_GT(Energy(output, 0), 0.1 * 0.25);
}

// amsynth: a note gives sound, silence without one.
TEST_F(RealVST2PluginsTest, SynthesizerPlaysAMIDINote)
{
  const std::string home = folder.Join("home");
  fs::create_directories(home + "/.local/share");
  const Korva::Testing::CScopedVariable homeVariable("HOME", home); // amsynth writes its settings there
  KORVA_LOAD_OR_SKIP(synth, "/usr/lib/vst/amsynth_vst.so", "amsynth");
  EXPECT_LT(Energy(Render(*synth, 8, false), 0), 1e-9);
  MIDI::CBufferMIDITarget midi(2);
  AddNoteOn(midi, 60);
  EXPECT_GT(Energy(Render(*synth, 8, false, &midi), 0), 1e-3);
}

// amsynth keeps its state as a text chunk and reads it with strlen: a
// state moved to a fresh instance gives it the same parameters (and, in
// AddressSanitizer's builds, the read stops inside what we handed it).
TEST_F(RealVST2PluginsTest, ATextChunkStateMovesToAFreshInstance)
{
  const std::string home = folder.Join("home");
  fs::create_directories(home + "/.local/share");
  const Korva::Testing::CScopedVariable homeVariable("HOME", home);
  KORVA_LOAD_OR_SKIP(synth, "/usr/lib/vst/amsynth_vst.so", "amsynth");
  ASSERT_NE(synth->GetEffect()->flags & VST2::effFlagsProgramChunks, 0);
  auto& params = synth->GetAudioProcessor().GetParameters();
  ASSERT_GT(params.GetCount(), 5);
  // From the second: amsynth reads an empty preset name with the line
  // after it, the first parameter's.
  for (int i = 1; i < 5; ++i)
    params.GetAt(i)->SetValue(0.2 + 0.1 * i);
  Serialization::CMemDataObject state;
  ASSERT_TRUE(synth->SerializeTo(state));
  KORVA_LOAD_OR_SKIP(fresh, "/usr/lib/vst/amsynth_vst.so", "amsynth");
  ASSERT_TRUE(fresh->DeSerializeFrom(state));
  auto& loaded = fresh->GetAudioProcessor().GetParameters();
  for (int i = 1; i < 5; ++i)
    EXPECT_NEAR(loaded.GetAt(i)->GetValue(), params.GetAt(i)->GetValue(), 1e-3) << params.GetAt(i)->GetInfo().GetName();
}

// A synth whose sound was changed (its volume down) plays the same after its
// state is restored, in a fresh instance as after a restart: selecting the
// saved program must not load the program's own patch over it. amsynth
// keeps a chunk and replaces most of its parameters when a program is
// selected; Nekobi keeps plain parameters (no installed VST2 synth but
// amsynth has more than one program: the test module's unit test covers
// that with a second one).
TEST_F(RealVST2PluginsTest, AChangedSynthSoundPlaysTheSameAfterItsStateIsRestored)
{
  struct SCase
  {
    const char* path;
    const char* package;
    const char* volume;
  };
  const SCase cases[] = {
      {"/usr/lib/vst/amsynth_vst.so", "amsynth", "master_vol"},
      {"/usr/lib/vst/Nekobi-vst.so", "dpf-plugins-vst", "Volume"},
  };
  const std::string home = folder.Join("home");
  fs::create_directories(home + "/.local/share");
  const Korva::Testing::CScopedVariable homeVariable("HOME", home);
  MIDI::CBufferMIDITarget midi(2);
  AddNoteOn(midi, 57);
  // The note held from its first block on; its attack left out.
  const auto heldRms = [&](CVSTPluginAdapter& synth) {
    const std::vector<float> output = Render(synth, 24, false, &midi);
    const size_t from = 8 * kBlock;
    return std::sqrt(Energy(output, from) / static_cast<double>(output.size() - from));
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.path);
    const auto synth = Load(c.path);
    if (synth == nullptr)
      GTEST_SKIP() << c.package << " is not installed (Scripts/setup.sh installs it)";
    Plugin::IAudioProcessor::CParam* volume = FindParam(*synth, c.volume);
    ASSERT_NE(volume, nullptr);
    const auto untouched = Load(c.path);
    const double defaultRms = heldRms(*untouched);
    volume->SetValue(volume->GetValue() * 0.4);
    Serialization::CMemDataObject state;
    ASSERT_TRUE(synth->SerializeTo(state));
    const double savedRms = heldRms(*synth);
    ASSERT_GT(savedRms, 1e-4);
    ASSERT_GT(std::fabs(defaultRms - savedRms), 0.2 * savedRms) << "the change is heard";

    const auto restored = Load(c.path);
    ASSERT_TRUE(restored->DeSerializeFrom(state));
    EXPECT_NEAR(heldRms(*restored), savedRms, 0.03 * savedRms);
  }
}

} // namespace
} // namespace Korva::Audio::VSTHost
