// The product's plug-in, run by the plug-in framework as a host runs it,
// with our configurable VST2 test plug-in in a grid cell, loaded by our VST2
// host: a cell plug-in that throws from its processing, and states loaded
// from a thread that did not create the instance; and Debian's amsynth, a
// note of which ends while its cell is bypassed.

#include "Common/Korva/Audio/VSTHost/VSTTestPlugin.h"

#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyLoader.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Products/Trellion/TrellionLayout.h"
#include "Support/CInstalledThreadLog.h"
#include "Support/ScopedVariable.h"
#include "Support/TestAudioStreams.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace PluginsFilters::Testing {
namespace {
using Korva::Audio::Plugin::CAudioPluginFromCore;
using Korva::Testing::CTestAudioStreams;

constexpr double kRate = 48000.0;
constexpr int kBlock = 128;

// A state opens only plug-ins of the VST folders (or scanned ones): the
// test plug-in's folder joins them, before the folders are first read.
const bool g_testPluginFolderListed = [] {
  const std::string folder = std::filesystem::path(Korva::Tests::VST2TestPluginPath()).parent_path().string();
  const char* listed = std::getenv("VST_PATH");
  const std::string paths = listed != nullptr && listed[0] != '\0' ? std::string(listed) + ":" + folder : folder;
  return ::setenv("VST_PATH", paths.c_str(), 1) == 0;
}();

// The effect deliverable's plug-in as the framework builds it for a host.
std::unique_ptr<CAudioPluginFromCore> OpenProduct()
{
  Korva::Audio::Plugin::PluginCreationRecord record;
  Korva::Audio::Plugin::ResetPluginCreationRecord(record);
  record.core = TrellionDefinition::CreateCore(EDeliverable::kEffect);
  record.productInfo = &TrellionDefinition::GetProductInfo(EDeliverable::kEffect);
  record.packageInfo = &TrellionDefinition::GetPackageInfo();
  record.options = TrellionDefinition::GetOptions(EDeliverable::kEffect);
  auto plugin = std::make_unique<CAudioPluginFromCore>(
      std::make_unique<Korva::Audio::Plugin::CAudioPluginInternals>(record, "VST"));
  Korva::Audio::Plugin::ProcessingSettings settings;
  settings.resetToDefaults = false;
  settings.maxBlockSize = kBlock;
  plugin->GetAudioProcessor().Initialize(settings, kRate);
  plugin->GetAudioProcessor().Start();
  return plugin;
}

std::string SaveState(CAudioPluginFromCore& plugin)
{
  Korva::Serialization::CXmlDataObject document("Preset");
  EXPECT_TRUE(plugin.SerializeTo(document));
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToString(text));
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

bool LoadState(CAudioPluginFromCore& plugin, const std::string& state)
{
  Korva::Serialization::CXmlDataObject document("Preset");
  return document.LoadFromString(state.c_str(), state.size()) && plugin.DeSerializeFrom(document);
}

// Blocks of a sine, as a host's audio thread runs them; an exception out of
// a block is caught as the VST2 entry catches it.
class CHostBlocks
{
public:
  explicit CHostBlocks(CAudioPluginFromCore& plugin) : m_plugin(plugin) {}
  // Whether the block ended with an exception.
  bool Block()
  {
    m_in.Fill([&](int channel, int k) {
      return 0.3f * static_cast<float>(std::sin((m_position + k) * 0.01 * (channel + 1)));
    });
    m_position += kBlock;
    Korva::Audio::DSP::FilterProcessRecord record;
    record.inputs = &m_in.Streams();
    record.outputs = &m_out.Streams();
    record.samplesCount = kBlock;
    try
    {
      m_plugin.GetAudioProcessor().Process(record);
      return false;
    }
    catch (...)
    {
      return true;
    }
  }
  float Peak(int channel) const
  {
    float peak = 0.0f;
    for (float sample : m_out.Channel(channel))
      peak = std::max(peak, std::fabs(sample));
    return peak;
  }

private:
  CAudioPluginFromCore& m_plugin;
  CTestAudioStreams m_in{2, kBlock};
  CTestAudioStreams m_out{2, kBlock};
  int64_t m_position = 0;
};

// Runs work on a thread of its own; false when it did not end within the
// time given (the thread is left running: the process ends with the test
// program, and the objects it uses must be left alive).
bool EndsWithin(std::function<void()> work, std::chrono::seconds limit)
{
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ended = done->get_future();
  std::thread([work = std::move(work), done] {
    work();
    done->set_value();
  }).detach();
  return ended.wait_for(limit) == std::future_status::ready;
}

class CTrellionHostedPluginsTest : public ::testing::Test
{
protected:
  CTrellionHostedPluginsTest() : control(Korva::Tests::ResetVST2TestPlugin()) {}

  // The test plug-in, loaded as a dropped module is, in the first PRE cell.
  void PutTestPluginInCell()
  {
    Korva::Audio::VSTHost::CVSTPluginPropertyLoader loader;
    std::unique_ptr<Korva::DataModel::Objects::IDynamicPropertyValue> value(
        loader.Load(Korva::Tests::VST2TestPluginPath()));
    ASSERT_NE(value, nullptr) << loader.GetLastError();
    plugin->GetInternals().GetInputCustomProperties().GetItem(Grid::PreCell(0)).SetValue(*value);
  }

  VST2Test::SControl& control;
  std::unique_ptr<CAudioPluginFromCore> plugin = OpenProduct();
};

// A cell plug-in that throws from processReplacing is taken out of the grid
// in that block: the exception stays in the grid, the blocks after it play
// the grid's signal without calling the plug-in again, the message log names
// it once, a preparation (which waits for the processing lock) and a state
// load go through, and the state's plug-in, loaded anew, plays.
TEST_F(CTrellionHostedPluginsTest, APluginThatThrowsFromItsProcessingIsTakenOutAndNothingWaitsForIt)
{
  PutTestPluginInCell();
  CHostBlocks blocks(*plugin);
  for (int i = 0; i < 4; ++i)
    ASSERT_FALSE(blocks.Block());
  ASSERT_GT(control.state.processCalls, 0) << "the cell's plug-in runs";
  const std::string state = SaveState(*plugin);

  Korva::Testing::CInstalledThreadLog log;
  control.state.throwFromProcess = true;
  EXPECT_FALSE(blocks.Block()) << "the exception stays in the grid";
  const int calls = control.state.processCalls;
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(blocks.Block());
  EXPECT_EQ(control.state.processCalls, calls) << "the failed plug-in is not called again";
  EXPECT_GT(blocks.Peak(0), 0.01f) << "the grid plays without it";
  plugin->GetInternals().ReportProcessingFaults();
  plugin->GetInternals().ReportProcessingFaults();
  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"Test Gain\" in PRE1"), std::string::npos) << lines[0];

  control.state.throwFromProcess = false;
  const bool ended = EndsWithin(
      [&] {
        Korva::Audio::Plugin::ProcessingSettings settings;
        settings.resetToDefaults = false;
        settings.maxBlockSize = kBlock;
        plugin->GetAudioProcessor().Initialize(settings, kRate);
        plugin->GetAudioProcessor().Start();
        EXPECT_TRUE(LoadState(*plugin, state));
      },
      std::chrono::seconds(10));
  if (!ended)
  {
    // The blocked thread still uses them.
    (void)plugin.release();
    FAIL() << "a preparation or a state load after the exception never returned";
  }
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(blocks.Block());
  EXPECT_GT(control.state.processCalls, calls) << "the state's plug-in plays";
  EXPECT_GT(blocks.Peak(0), 0.01f);
}

// A host that creates the instance on one thread and loads states on
// another (a worker), while the creating thread never calls again: the
// plug-ins the loads drop are freed all the same, off the audio thread.
TEST_F(CTrellionHostedPluginsTest, PluginsDroppedByStatesLoadedFromAnotherThreadAreFreed)
{
  const std::string empty = SaveState(*plugin);
  PutTestPluginInCell();
  CHostBlocks blocks(*plugin);
  for (int i = 0; i < 2; ++i)
    ASSERT_FALSE(blocks.Block());
  const std::string loaded = SaveState(*plugin);
  ASSERT_TRUE(g_testPluginFolderListed);
  ASSERT_TRUE(LoadState(*plugin, empty));
  const int before = std::atomic_ref<int>(control.state.instances).load();
  const int callsBefore = control.state.processCalls;

  std::atomic<bool> loading{true};
  std::thread audio([&] {
    while (loading.load())
    {
      (void)blocks.Block();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  constexpr int kLoads = 30;
  int most = 0;
  std::thread worker([&] {
    for (int i = 0; i < kLoads; ++i)
    {
      EXPECT_TRUE(LoadState(*plugin, loaded));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      EXPECT_TRUE(LoadState(*plugin, empty));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      most = std::max(most, std::atomic_ref<int>(control.state.instances).load() - before);
    }
  });
  worker.join();
  loading = false;
  audio.join();
  // A dropped plug-in waits for the audio thread to let it go and for the
  // next call that frees: a few are alive at a time, never one a load.
  EXPECT_GT(control.state.processCalls, callsBefore) << "the states' plug-ins ran";
  EXPECT_LE(most, 4) << "plug-ins alive above those before the loads, at most, over " << kLoads << " loads";
}

// amsynth, a Debian VST2 synth that sounds a note until its note off, in the
// first PRE cell: a user holds a note, bypasses the cell, lets the key go
// and takes the bypass off. The synth, which heard nothing while bypassed,
// must not sound the note with no key held. Skipped without the package.
TEST(CTrellionHostedSynthTest, ANoteLetGoWhileTheSynthsCellIsBypassedDoesNotSoundOnceTheBypassIsOff)
{
  constexpr const char kSynth[] = "/usr/lib/vst/amsynth_vst.so";
  if (!std::filesystem::exists(kSynth))
    GTEST_SKIP() << "the Debian package amsynth is not installed";
  Korva::Testing::CTestFolder folder;
  const std::string home = folder.Join("home");
  std::filesystem::create_directories(home + "/.local/share");
  const Korva::Testing::CScopedVariable homeVariable("HOME", home); // amsynth writes its settings there
  std::unique_ptr<CAudioPluginFromCore> plugin = OpenProduct();
  Korva::Audio::VSTHost::CVSTPluginPropertyLoader loader;
  std::unique_ptr<Korva::DataModel::Objects::IDynamicPropertyValue> value(loader.Load(kSynth));
  ASSERT_NE(value, nullptr) << loader.GetLastError();
  plugin->GetInternals().GetInputCustomProperties().GetItem(Grid::PreCell(0)).SetValue(*value);
  // The processor's parameters begin with its own "Bypass", then the core's.
  Korva::Audio::Plugin::IAudioProcessor::CParam& bypass = *plugin->GetAudioProcessor().GetParameters().GetAt(
      1 + Param::kBypass + CellPropertyToCellNumber(Grid::PreCell(0)));

  using Korva::Audio::MIDI::CMIDIEvent;
  Korva::Audio::MIDI::CBufferMIDITarget press(1);
  (void)press.AddEvent(CMIDIEvent::ChannelMessage(Korva::Audio::MIDI::kNoteOn, 1, 60, 100));
  Korva::Audio::MIDI::CBufferMIDITarget letGo(1);
  (void)letGo.AddEvent(CMIDIEvent::ChannelMessage(Korva::Audio::MIDI::kNoteOff, 1, 60));
  CTestAudioStreams in(2, kBlock);
  CTestAudioStreams out(2, kBlock);
  in.Fill([](int, int) { return 0.0f; });
  // The RMS of the first output over a count of silent blocks, the first
  // with the MIDI given.
  const auto render = [&](int blocks, const Korva::Audio::MIDI::CBufferMIDITarget* midi) {
    double energy = 0.0;
    for (int block = 0; block < blocks; ++block)
    {
      Korva::Audio::DSP::FilterProcessRecord record;
      record.inputs = &in.Streams();
      record.outputs = &out.Streams();
      record.samplesCount = kBlock;
      record.midiInput = block == 0 && midi != nullptr ? &midi->GetEvents() : nullptr;
      plugin->GetAudioProcessor().Process(record);
      for (float sample : out.Channel(0))
        energy += double(sample) * sample;
    }
    return std::sqrt(energy / (blocks * kBlock));
  };
  (void)render(4, nullptr);
  const double held = render(40, &press);
  ASSERT_GT(held, 1e-3) << "the held note does not sound";
  bypass.SetValue(1.0);
  ASSERT_EQ(render(4, &letGo), 0.0) << "the bypassed cell sounds";
  bypass.SetValue(0.0);
  // A second is room for amsynth's release.
  (void)render(static_cast<int>(kRate) / kBlock, nullptr);
  EXPECT_LT(render(20, nullptr), 0.01 * held) << "the synth sounds the note with no key held";
}

} // namespace
} // namespace PluginsFilters::Testing
