#include "Common/Korva/Audio/Plugin/CFakePluginCore.h"
#include "Common/Korva/Audio/Plugin/CPublishingCore.h"
#include "Common/Korva/Audio/Plugin/CTestPluginHost.h"
#include "Common/Korva/Audio/Plugin/PluginTestSupport.h"

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Composites/CIOConfiguration.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/FilterBase/CDynamicStringsValues.h"
#include "Korva/Core/Values/CDirty.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginCoreWrapper.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDllFilePaths.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/DataModel/Capture/CMTCapture.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include "Support/CInstalledThreadLog.h"
#include "Support/CountingAllocator.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {
using Testing::CEventCounter;
using Testing::CFakePluginCore;
using Testing::CPublishingCore;
using Testing::CTestHost;
using Testing::kBlock;
using Testing::kRate;

TEST(CAudioPluginFromCore, ParametersReachTheCoreThroughTheHostAdapters)
{
  CTestHost host;
  IAudioProcessor::CParams& params = host.processor.GetParameters();
  ASSERT_EQ(params.GetCount(), 4);
  EXPECT_STREQ(params.GetAt(0)->GetInfo().GetName(), "Bypass");
  EXPECT_STREQ(params.GetAt(3)->GetInfo().GetName(), "Out 1");

  CEventCounter hostEcho(host.Param(1).GetValueChangedEvent());
  host.processor.SetParameterValueAt(1, 0, 0.25);
  host.processor.SetParameterValueAt(4, 0, 0.9);
  EXPECT_EQ(hostEcho.Count(), 0) << "the host is not told about its own change";
  host.Run(0.0f);
  EXPECT_DOUBLE_EQ(host.core->params[0], 0.25);

  host.Param(2).SetValue(0.75);
  EXPECT_EQ(hostEcho.Count(), 0);
  CEventCounter editor(host.Param(2).GetValueChangedEvent());
  host.Param(2).SetValue(0.5);
  EXPECT_EQ(editor.Count(), 1) << "other changes reach the adapter's listeners";
  host.Run(0.0f);
  EXPECT_DOUBLE_EQ(host.core->params[1], 0.5);
}

// The host sets a parameter on its thread while another thread loads states
// that set it too: the two write the same host-facing parameter without a
// race (ThreadSanitizer watches this one) and it ends as one of their
// values; the next load alone leaves the state's.
TEST(CAudioPluginFromCore, HostWritesAndStateLoadsOfAParameterOnTwoThreadsAgree)
{
  CTestHost host;
  Serialization::CMemDataObject low;
  Serialization::CMemDataObject high;
  host.Param(1).SetValue(0.25);
  ASSERT_TRUE(host.internals.SerializeTo(low));
  host.Param(1).SetValue(0.75);
  ASSERT_TRUE(host.internals.SerializeTo(high));
  std::atomic<bool> loading{true};
  std::atomic<int> failedLoads{0};
  std::thread loader([&] {
    for (int i = 0; i < 200; ++i)
      if (!host.internals.DeSerializeFrom(i % 2 == 0 ? low : high))
        failedLoads.fetch_add(1);
    loading.store(false);
  });
  int sets = 0;
  while (loading.load() || sets < 1000)
    host.processor.SetParameterValueAt(1, 0, ++sets % 2 == 0 ? 0.125 : 0.875);
  loader.join();
  EXPECT_EQ(failedLoads.load(), 0);
  const double value = host.Param(1).GetValue();
  EXPECT_TRUE(value == 0.125 || value == 0.875 || value == 0.25 || value == 0.75) << value;
  ASSERT_TRUE(host.internals.DeSerializeFrom(low));
  EXPECT_DOUBLE_EQ(host.Param(1).GetValue(), 0.25);
  host.Run(0.0f);
  EXPECT_DOUBLE_EQ(host.core->params[0], 0.25);
}

TEST(CAudioPluginFromCore, BypassCrossfadesOverTenMilliseconds)
{
  CTestHost host;
  host.core->gain = 0.5f;
  host.Run(1.0f);
  EXPECT_FLOAT_EQ(host.Out(0, kBlock - 1), 0.5f);

  CEventCounter changed(host.processor.GetBypassChangedEvent());
  host.processor.SetBypass(true);
  EXPECT_TRUE(host.processor.IsBypassed());
  EXPECT_EQ(changed.Count(), 1);
  std::vector<float> ramp;
  for (int block = 0; block < 10; ++block)
  {
    host.Run(1.0f);
    ramp.push_back(host.Out(1, kBlock - 1));
  }
  EXPECT_GT(ramp[0], 0.5f);
  EXPECT_LT(ramp[0], 1.0f);
  for (size_t i = 1; i < ramp.size(); ++i)
    EXPECT_GE(ramp[i], ramp[i - 1]);
  EXPECT_FLOAT_EQ(ramp.back(), 1.0f) << "480 samples of ramp end within ten blocks";

  host.processor.SetParameterValueAt(0, 0, 0.3);
  EXPECT_FALSE(host.processor.IsBypassed());
  EXPECT_EQ(changed.Count(), 2);
}

// The processor serves the latency the internals last read from the core:
// a change the core takes in a block is reported once that block ends, and
// after a new preparation and a suspension it is the core's again.
TEST(CAudioPluginFromCore, TheLatencyFollowsTheCoreAfterEachBlock)
{
  CTestHost host;
  host.core->latencyAtOne = 200;
  CEventCounter changed(host.internals.GetLatencyChangedEvent());
  host.processor.SetParameterValueAt(1, 0, 0.25);
  EXPECT_EQ(host.processor.GetLatency(), 0) << "the core has not taken the value yet";
  host.Run(0.5f);
  EXPECT_EQ(host.core->GetLatency(), 50);
  EXPECT_EQ(host.processor.GetLatency(), 50);
  EXPECT_EQ(changed.Count(), 1);
  host.Run(0.5f, 3);
  EXPECT_EQ(changed.Count(), 1) << "an unchanged latency is not reported again";

  ProcessingSettings settings;
  settings.maxBlockSize = kBlock;
  host.processor.Initialize(settings, kRate);
  EXPECT_EQ(host.processor.GetLatency(), host.core->GetLatency()) << "a preparation may hand the core its defaults";
  host.processor.Stop();
  host.processor.Start();
  EXPECT_EQ(host.processor.GetLatency(), host.core->GetLatency());
  host.processor.SetParameterValueAt(1, 0, 0.5);
  host.Run(0.5f);
  EXPECT_EQ(host.processor.GetLatency(), 100);
}

TEST(CAudioPluginFromCore, MIDIControllersMoveParametersInOneGesture)
{
  CTestHost host;
  host.EnableSetting(1, IMIDICCSetting::kCC, 7);
  CEventCounter begins(host.Param(1).GetBeginCaptureEvent());
  CEventCounter ends(host.Param(1).GetEndCaptureEvent());
  CEventCounter received(host.internals.GetMIDIController().GetLastMessageItem().GetReceivedEvent());
  for (int value : {0, 64, 127})
  {
    host.AddCC(1, 7, value);
    host.Run(0.0f);
    host.internals.GetMIDIController().GetLastMessageItem().DeliverStored();
  }
  EXPECT_DOUBLE_EQ(host.Param(1).GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(host.core->params[0], 1.0);
  EXPECT_EQ(received.Count(), 3);
  EXPECT_EQ(begins.Count(), 1);
  // The gesture ends once half a second plus a block (376 blocks of 64 at
  // 48 kHz) passed without a move, not before.
  host.Run(0.0f, 370);
  EXPECT_EQ(ends.Count(), 0);
  host.Run(0.0f, 10);
  EXPECT_EQ(ends.Count(), 1);
  EXPECT_EQ(begins.Count(), 1);
  // Blocks without a gesture skip the countdowns; the next move starts and
  // ends one again.
  host.AddCC(1, 7, 0);
  host.Run(0.0f);
  EXPECT_EQ(begins.Count(), 2);
  host.Run(0.0f, 380);
  EXPECT_EQ(ends.Count(), 2);
}

// A listener that notes whether it ran inside a plug-in block.
class CBlockProbe : public Core::ICommand
{
public:
  explicit CBlockProbe(Core::IEventProvider& event) : m_event(event) { m_event.AddListener(this); }
  ~CBlockProbe() override { m_event.RemoveListener(this); }
  void Execute() override
  {
    ++calls;
    if (CAudioPluginInternalsBase::IsInsideBlock())
      ++insideBlock;
  }
  int calls = 0;
  int insideBlock = 0;

private:
  Core::IEventProvider& m_event;
};

// The plug-in's state, undo and gesture events have listeners that lock or
// allocate: a parameter MIDI moves in a block raises them after the block,
// from the timer's delivery.
TEST(CAudioPluginFromCore, MIDIMovesRaiseThePluginsEventsOutsideTheBlock)
{
  CTestHost host;
  host.EnableSetting(1, IMIDICCSetting::kCC, 7);
  CBlockProbe stateChanged(host.internals.GetStateChangedEvent());
  CBlockProbe undoable(host.internals.GetUndoableChangeEvent());
  CBlockProbe gesture(host.internals.GetCapture().GetBeginCaptureEvent());
  host.AddCC(1, 7, 100);
  host.Run(0.0f);
  EXPECT_EQ(stateChanged.calls + undoable.calls + gesture.calls, 0);
  host.internals.DeliverDeferredNotifications();
  for (const CBlockProbe* probe : {&stateChanged, &undoable, &gesture})
  {
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->insideBlock, 0);
  }
  EXPECT_TRUE(host.internals.GetCapture().IsCapturing());
  host.internals.DeliverDeferredNotifications();
  EXPECT_EQ(stateChanged.calls, 1) << "delivered once";
}

TEST(CAudioPluginFromCore, FourteenBitAndNRPNMappingsReachTheCore)
{
  CTestHost host;
  host.EnableSetting(1, IMIDICCSetting::kCC14Bit, 1);
  host.EnableSetting(2, IMIDICCSetting::kNRPN, 300);
  host.AddCC(1, 1, 127);
  host.AddCC(1, 33, 127);
  host.AddCC(1, 99, 2);
  host.AddCC(1, 98, 44);
  host.AddCC(1, 6, 0);
  host.AddCC(1, 38, 1);
  host.Run(0.0f);
  EXPECT_DOUBLE_EQ(host.core->params[0], 1.0);
  EXPECT_NEAR(host.core->params[1], 1.0 / 16383.0, 1e-12);
}

TEST(CAudioPluginFromCore, ParameterChangesAreEchoedAsMIDI)
{
  CTestHost host;
  host.EnableSetting(1, IMIDICCSetting::kCC, 7, 2);
  host.internals.GetMIDIController().SetMIDIOutForInputParamsEnabled(true);
  host.Run(0.0f);
  EXPECT_EQ(host.midiOut.GetStoredCount(), 0) << "no MIDI output target, nothing sent";

  host.record.midiOutput = &host.midiOut;
  host.processor.SetParameterValueAt(1, 0, 1.0);
  host.Run(0.0f);
  ASSERT_EQ(host.midiOut.GetStoredCount(), 1);
  const uint8_t* bytes = host.midiOut.GetEvents().GetAt(0)->GetData();
  EXPECT_EQ((std::vector<int>{bytes[0], bytes[1], bytes[2]}), (std::vector<int>{0xB1, 7, 127}));
  host.midiOut.Clear();
  host.Run(0.0f);
  EXPECT_EQ(host.midiOut.GetStoredCount(), 0) << "an unchanged value is sent once";
}

struct SSavedState
{
  explicit SSavedState(const char* context) : document("Preset")
  {
    if (context != nullptr)
      attributes.SetValue("ApplicativeContext", context);
    document.SetContext(&attributes);
  }
  Containers::CNamedAttributes attributes;
  Serialization::CXmlDataObject document;
};

// A data folder whose factory presets "A" and "B", written by the plug-in
// itself, set parameter 1 to 0.2 and 0.8.
struct SPresetFolder
{
  SPresetFolder() : paths(&package, Roots(folder))
  {
    EXPECT_TRUE(System::CreateFolderRecursive(paths.GetFactoryPresetsFolder()));
    for (double value : {0.2, 0.8})
    {
      CTestHost writer;
      writer.processor.SetParameterValueAt(1, 0, value);
      SSavedState preset("Preset");
      EXPECT_TRUE(writer.plugin.SerializeTo(preset.document));
      const std::string name = std::string(paths.GetFactoryPresetsFolder()) + (value < 0.5 ? "A" : "B") + ".preset";
      EXPECT_TRUE(preset.document.SaveToFile(name.c_str()));
    }
  }
  static SPluginPathRoots Roots(const Korva::Testing::CTestFolder& folder) { return Testing::TestPathRoots(folder); }
  // Bank 0 (a bank select), then program number.
  static void SendProgramChange(CTestHost& host, int number)
  {
    host.AddCC(3, 0, 0);
    MIDI::CMIDIEvent program;
    program.SetSize(2);
    MIDI::SetMessageType(program, MIDI::kProgramChange);
    MIDI::SetChannel(program, 3);
    MIDI::SetProgramNumber(program, number);
    host.events.AddEvent(program);
    host.Run(0.0f);
  }

  Korva::Testing::CTestFolder folder;
  CPackageInfo package{"Vantrel Audio", "Title", ""};
  CAudioPluginDllFilePaths paths;
};

TEST(CAudioPluginFromCore, ProgramChangesLoadThePresetOfTheirBank)
{
  SPresetFolder presets;
  CTestHost host(&presets.paths);
  CAudioPluginInternalsBase& internals = host.internals;
  ASSERT_NE(internals.GetPresetsManager(), nullptr);
  ASSERT_EQ(internals.GetPresetsManager()->GetFactoryPresets().GetCount(), 2);
  internals.GetMIDIHandler().SetProgramChangeChannel(0);
  // Until a preset is selected the bank comes from a bank select.
  SPresetFolder::SendProgramChange(host, 1);
  internals.ServicePresetRequests();
  EXPECT_DOUBLE_EQ(host.Param(1).GetValue(), 0.8) << "program 1 of bank 0";
  EXPECT_EQ(internals.GetPresetsManager()->GetCurrentPresetIndex(), 1);
  host.Run(0.0f);
  EXPECT_DOUBLE_EQ(host.core->params[0], 0.8);

  // Program 5 lies beyond the bank, bank 9 is not there: nothing is loaded,
  // and the log says why.
  Korva::Testing::CInstalledThreadLog log;
  SPresetFolder::SendProgramChange(host, 5);
  internals.ServicePresetRequests();
  EXPECT_EQ(internals.GetPresetsManager()->GetCurrentPresetIndex(), 1);
  host.AddCC(3, 32, 9);
  SPresetFolder::SendProgramChange(host, 0);
  internals.ServicePresetRequests();
  EXPECT_EQ(internals.GetPresetsManager()->GetCurrentPresetIndex(), 1);
  const std::vector<std::string> said = {
      "MIDI: program change 5 on channel 3 selects no preset: bank 0 holds 2 presets",
      "MIDI: program change 0 on channel 3 selects no preset: there is no bank 9"};
  EXPECT_EQ(log.Lines(), said);
  EXPECT_EQ(log.LastType(), Core::IMessageLog::kWarning);
}

// The session names its preset relative to the folder that holds it, so it
// finds the preset again wherever the data folder lies.
TEST(CAudioPluginFromCore, TheCurrentPresetIsSavedRelativeToItsFolder)
{
  SPresetFolder presets;
  const std::string factory = presets.paths.GetFactoryPresetsFolder();
  const auto currentPath = [](CTestHost& host) {
    const std::unique_ptr<char[]> path(host.internals.GetCurrentPresetPath());
    return std::string(path.get());
  };
  CTestHost source(&presets.paths);
  ASSERT_TRUE(source.internals.LoadPreset((factory + "B.preset").c_str(), nullptr));
  SSavedState host(nullptr);
  ASSERT_TRUE(source.plugin.SerializeTo(host.document));
  char* stored = nullptr;
  ASSERT_TRUE(host.document.ReadString("currentPresetFilePath", stored));
  EXPECT_STREQ(stored, "B.preset");
  delete[] stored;
  int root = -2;
  EXPECT_TRUE(host.document.ReadInt("currentPresetFileRoot", root));
  EXPECT_EQ(root, 0) << "the factory folder";

  CTestHost target(&presets.paths);
  ASSERT_TRUE(target.plugin.DeSerializeFrom(host.document));
  EXPECT_EQ(currentPath(target), factory + "B.preset");
  EXPECT_EQ(target.internals.GetCurrentPresetIndex(), 1);

  Serialization::CIncrementalMemDataObject step(nullptr, true, nullptr);
  step.WriteInt("version", CAudioPluginInternalsBase::kStateVersion);
  ASSERT_TRUE(target.plugin.DeSerializeFrom(step));
  EXPECT_EQ(currentPath(target), factory + "B.preset") << "an undo step without the path keeps it";

  Serialization::CXmlDataObject full("Preset");
  full.WriteInt("version", CAudioPluginInternalsBase::kStateVersion);
  full.WriteString("currentPresetFilePath", "A.preset");
  ASSERT_TRUE(target.plugin.DeSerializeFrom(full));
  EXPECT_EQ(currentPath(target), factory + "A.preset") << "no root: under the factory folder";
  EXPECT_EQ(target.internals.GetCurrentPresetIndex(), 0);

  Serialization::CXmlDataObject without("Preset");
  without.WriteInt("version", CAudioPluginInternalsBase::kStateVersion);
  ASSERT_TRUE(target.plugin.DeSerializeFrom(without));
  EXPECT_EQ(currentPath(target), "") << "a full document without a path names no preset";
  EXPECT_EQ(target.internals.GetCurrentPresetIndex(), -1);
}

// A state comes from shared files (a pasted preset, a session): a relative
// preset path that climbs out of its folder would make "Save" write beside
// the user's files. It names no preset, and the log says why.
TEST(CAudioPluginFromCore, ACurrentPresetPathThatLeavesItsFolderNamesNoPreset)
{
  SPresetFolder presets;
  CTestHost target(&presets.paths);
  const std::string factory = presets.paths.GetFactoryPresetsFolder();
  ASSERT_TRUE(target.internals.LoadPreset((factory + "B.preset").c_str(), nullptr));
  const struct
  {
    const char* path;
    int root;
  } outside[] = {{"../../outside.preset", 1}, {"sub/../../outside.preset", 0}, {"..", 1}};
  for (const auto& c : outside)
  {
    Korva::Testing::CInstalledThreadLog log;
    Serialization::CXmlDataObject full("Preset");
    full.WriteInt("version", CAudioPluginInternalsBase::kStateVersion);
    full.WriteString("currentPresetFilePath", c.path);
    full.WriteInt("currentPresetFileRoot", c.root);
    ASSERT_TRUE(target.plugin.DeSerializeFrom(full)) << c.path;
    const std::unique_ptr<char[]> current(target.internals.GetCurrentPresetPath());
    EXPECT_STREQ(current.get(), "") << c.path;
    ASSERT_EQ(log.Lines().size(), 1u) << c.path;
    EXPECT_NE(log.Lines()[0].find(c.path), std::string::npos) << log.Lines()[0];
    EXPECT_EQ(log.LastType(), Core::IMessageLog::kWarning);
  }
  // A path inside its folder, up and down again, stays.
  Serialization::CXmlDataObject inside("Preset");
  inside.WriteInt("version", CAudioPluginInternalsBase::kStateVersion);
  inside.WriteString("currentPresetFilePath", "sub/../A.preset");
  inside.WriteInt("currentPresetFileRoot", 0);
  ASSERT_TRUE(target.plugin.DeSerializeFrom(inside));
  const std::unique_ptr<char[]> current(target.internals.GetCurrentPresetPath());
  EXPECT_EQ(std::string(current.get()), factory + "A.preset");
}

TEST(CAudioPluginFromCore, ProgramChangesBecomePresetRequests)
{
  CTestHost host;
  host.internals.GetMIDIHandler().SetProgramChangeChannel(0);
  MIDI::CMIDIEvent program;
  program.SetSize(2);
  MIDI::SetMessageType(program, MIDI::kProgramChange);
  MIDI::SetChannel(program, 3);
  MIDI::SetProgramNumber(program, 5);
  host.events.AddEvent(program);
  host.Run(0.0f);
  int bank = 0;
  int number = 0;
  int channel = 0;
  ASSERT_TRUE(host.internals.GetMIDIHandler().TakeProgramChange(bank, number, channel));
  EXPECT_EQ(number, 5);
  EXPECT_EQ(channel, 3);
}

// Writes a document to a file and asks xmllint whether it is well formed.
void ExpectWellFormed(const Serialization::CXmlDataObject& document, const char* name)
{
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.GetPath() + "/" + name + ".xml";
  ASSERT_TRUE(document.SaveToFile(path.c_str()));
  const std::string command = "xmllint --noout '" + path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << name;
}

TEST(CAudioPluginFromCore, StateIsSavedAndRestoredByContext)
{
  CTestHost source;
  source.processor.SetParameterValueAt(0, 0, 1.0);
  source.processor.SetParameterValueAt(1, 0, 0.125);
  source.core->dspState.level = 42;
  source.internals.SetProgramName("Warm");
  source.internals.GetMIDIHandler().SetProgramChangeChannel(4);

  SSavedState host(nullptr);
  ASSERT_TRUE(source.plugin.SerializeTo(host.document));
  ExpectWellFormed(host.document, "host");
  CTestHost target;
  ASSERT_TRUE(target.plugin.DeSerializeFrom(host.document));
  EXPECT_DOUBLE_EQ(target.Param(0).GetValue(), 1.0) << "host state restores Bypass";
  EXPECT_DOUBLE_EQ(target.Param(1).GetValue(), 0.125);
  EXPECT_EQ(target.internals.GetProgramName(), "Warm");
  EXPECT_EQ(target.internals.GetMIDIHandler().GetProgramChangeChannel(), 4);
  EXPECT_EQ(target.core->dspState.level, 42);
  target.Run(0.0f);
  EXPECT_EQ(target.core->restores, 1) << "the restore reaches the core at the next block";
  EXPECT_DOUBLE_EQ(target.core->params[0], 0.125);

  SSavedState preset("Preset");
  ASSERT_TRUE(source.plugin.SerializeTo(preset.document));
  ExpectWellFormed(preset.document, "preset");
  char* name = nullptr;
  EXPECT_FALSE(preset.document.ReadString("progName", name));
  int channel = 0;
  EXPECT_FALSE(preset.document.ReadInt("MIDIProgramChangeChannel", channel));
  CTestHost presetTarget;
  presetTarget.internals.SetProgramName("Mine");
  ASSERT_TRUE(presetTarget.plugin.DeSerializeFrom(preset.document));
  EXPECT_DOUBLE_EQ(presetTarget.Param(0).GetValue(), 0.0) << "a preset never changes Bypass";
  EXPECT_DOUBLE_EQ(presetTarget.Param(1).GetValue(), 0.125);
  EXPECT_EQ(presetTarget.internals.GetProgramName(), "Mine");

  SSavedState init("Init");
  ASSERT_TRUE(source.plugin.SerializeTo(init.document));
  ExpectWellFormed(init.document, "init");
  CTestHost initTarget;
  initTarget.internals.SetProgramName("Mine");
  ASSERT_TRUE(initTarget.plugin.DeSerializeFrom(init.document));
  EXPECT_EQ(initTarget.internals.GetProgramName(), "Mine") << "the initial preset does not name the program";
  EXPECT_DOUBLE_EQ(initTarget.Param(1).GetValue(), 0.125);
}

// The "locked" item of the MIDI controller keeps presets from changing the
// CC assignments; a cell that locks its plug-in's controller keeps all of it.
TEST(CAudioPluginFromCore, ALockedMIDIControllerIsNotChangedByPresets)
{
  CTestHost source;
  source.EnableSetting(1, IMIDICCSetting::kCC, 7);
  source.internals.SetMIDIInputDefault(false);
  const auto setLocked = [](CTestHost& host, double value) {
    std::unique_ptr<DataModel::ICaptureParam> locked(
        DataModel::GetLockedParam(host.internals.GetMIDIControllerInfo().GetMetadata()));
    ASSERT_NE(locked, nullptr);
    locked->SetValue(value);
  };
  const auto isLocked = [](CTestHost& host) {
    std::unique_ptr<DataModel::ICaptureParam> locked(
        DataModel::GetLockedParam(host.internals.GetMIDIControllerInfo().GetMetadata()));
    return locked->GetValue() > 0.5;
  };
  bool followsDefaults = true;

  SSavedState unlocked("Preset");
  ASSERT_TRUE(source.plugin.SerializeTo(unlocked.document));
  EXPECT_TRUE(unlocked.document.ReadBool("MIDIInputDefault", followsDefaults));
  CTestHost target;
  ASSERT_TRUE(target.plugin.DeSerializeFrom(unlocked.document));
  EXPECT_FALSE(target.internals.GetMIDIInputDefault()) << "an unlocked controller takes the preset's settings";

  setLocked(source, 1.0);
  SSavedState locked("Preset");
  ASSERT_TRUE(source.plugin.SerializeTo(locked.document));
  ExpectWellFormed(locked.document, "locked preset");
  CTestHost other;
  ASSERT_TRUE(other.plugin.DeSerializeFrom(locked.document));
  EXPECT_FALSE(isLocked(other)) << "a preset does not carry the lock";
  EXPECT_FALSE(other.internals.GetMIDIInputDefault());
  setLocked(target, 1.0);
  target.internals.SetMIDIInputDefault(true);
  ASSERT_TRUE(target.plugin.DeSerializeFrom(unlocked.document));
  EXPECT_TRUE(target.internals.GetMIDIInputDefault()) << "a locked controller ignores the preset";

  SSavedState host(nullptr);
  ASSERT_TRUE(source.plugin.SerializeTo(host.document));
  CTestHost restored;
  ASSERT_TRUE(restored.plugin.DeSerializeFrom(host.document));
  EXPECT_TRUE(isLocked(restored)) << "host state keeps the lock itself";
  EXPECT_FALSE(restored.internals.GetMIDIInputDefault());

  SSavedState cellLocked(nullptr);
  cellLocked.attributes.SetValue("host_controller_locked", "true");
  ASSERT_TRUE(source.plugin.SerializeTo(cellLocked.document));
  CTestHost inCell;
  ASSERT_TRUE(inCell.plugin.DeSerializeFrom(cellLocked.document));
  EXPECT_FALSE(isLocked(inCell)) << "the cell's lock keeps this plug-in's own setting";
  EXPECT_TRUE(inCell.internals.GetMIDIInputDefault());
}

// "Bypass" stays out of presets through the "locked" item of its
// metadata, which the parameter form saves beside the value ("p0.meta"):
// unlocked, a preset sets it like any other parameter.
TEST(CAudioPluginFromCore, BypassFollowsPresetsOnceItsLockIsOff)
{
  CTestHost source;
  source.processor.SetParameterValueAt(0, 0, 1.0);
  SSavedState preset("Preset");
  ASSERT_TRUE(source.plugin.SerializeTo(preset.document));
  SSavedState host(nullptr);
  ASSERT_TRUE(source.plugin.SerializeTo(host.document));
  char* saved = nullptr;
  ASSERT_TRUE(host.document.SaveToString(saved));
  const std::string text = saved;
  delete[] saved;
  EXPECT_NE(text.find("p0.meta"), std::string::npos) << text;

  CTestHost target;
  ASSERT_TRUE(target.plugin.DeSerializeFrom(preset.document));
  EXPECT_DOUBLE_EQ(target.Param(0).GetValue(), 0.0) << "locked by default";
  std::unique_ptr<DataModel::ICaptureParam> locked(
      DataModel::GetLockedParam(target.internals.GetInputParamsInfo().GetAt(0)->GetMetadata()));
  ASSERT_NE(locked, nullptr);
  locked->SetValue(0.0);
  ASSERT_TRUE(target.plugin.DeSerializeFrom(preset.document));
  EXPECT_DOUBLE_EQ(target.Param(0).GetValue(), 1.0) << "unlocked, the preset sets it";
  EXPECT_EQ(locked->GetValue(), 0.0) << "a preset does not carry the lock";
}

// A host sees a state load as one gesture per parameter, and a new program
// name once.
TEST(CAudioPluginFromCore, AStateLoadIsOneGestureAndRenamesTheProgramOnce)
{
  CTestHost source;
  source.processor.SetParameterValueAt(1, 0, 0.25);
  source.processor.SetParameterValueAt(2, 0, 0.75);
  source.internals.SetProgramName("Bright");
  SSavedState host(nullptr);
  ASSERT_TRUE(source.plugin.SerializeTo(host.document));

  CTestHost target;
  CEventCounter begins(target.Param(1).GetBeginCaptureEvent());
  CEventCounter ends(target.Param(1).GetEndCaptureEvent());
  CEventCounter renamed(target.internals.GetProgramNameChangedEvent());
  ASSERT_TRUE(target.plugin.DeSerializeFrom(host.document));
  EXPECT_EQ(begins.Count(), 1);
  EXPECT_EQ(ends.Count(), 1);
  EXPECT_FALSE(target.Param(1).IsCapturing());
  EXPECT_EQ(renamed.Count(), 1);
  ASSERT_TRUE(target.plugin.DeSerializeFrom(host.document));
  EXPECT_EQ(renamed.Count(), 1) << "the same name is no change";
}

TEST(CAudioPluginFromCore, ResettingParametersResetsEveryInput)
{
  CTestHost host;
  host.processor.SetParameterValueAt(1, 0, 0.9);
  host.internals.GetInputStrings().GetItem(0).SetValue("edited");
  const auto text = [&host] {
    const std::unique_ptr<char[]> value(host.internals.GetInputStrings().GetItem(0).CreateValue());
    return std::string(value.get());
  };
  host.internals.ResetToDefaults();
  EXPECT_DOUBLE_EQ(host.Param(1).GetValue(), 0.5);
  EXPECT_EQ(text(), "edited") << "parameters only";
  host.internals.ResetParametersToDefaults();
  EXPECT_EQ(text(), "init");
}

TEST(CAudioPluginFromCore, IncrementalStepsChangeOnlyWhatTheyHold)
{
  CTestHost host;
  host.processor.SetParameterValueAt(1, 0, 0.3);
  host.processor.SetParameterValueAt(2, 0, 0.6);
  host.internals.SetCycleInBank(true);

  Serialization::CIncrementalMemDataObject step(nullptr, true, nullptr);
  struct SOneValue : Serialization::ISerialize
  {
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return stream.WriteDouble("p2", 0.9); }
  } oneValue;
  step.WriteObject("inputParams", oneValue);
  ASSERT_TRUE(host.plugin.DeSerializeFrom(step));
  EXPECT_DOUBLE_EQ(host.Param(1).GetValue(), 0.3);
  EXPECT_DOUBLE_EQ(host.Param(2).GetValue(), 0.9);
  EXPECT_TRUE(host.internals.GetCycleInBank()) << "a missing key is left alone";

  Serialization::CXmlDataObject full("Preset");
  full.WriteInt("version", 4);
  ASSERT_TRUE(host.plugin.DeSerializeFrom(full));
  EXPECT_DOUBLE_EQ(host.Param(2).GetValue(), 0.5) << "a full document without parameters resets them";
  EXPECT_FALSE(host.internals.GetCycleInBank());
}

TEST(CAudioPluginFromCore, ACorruptDocumentFailsAndKeepsTheState)
{
  CTestHost host;
  host.processor.SetParameterValueAt(1, 0, 0.3);
  host.processor.SetParameterValueAt(2, 0, 0.6);
  const char* text = "<Preset version=\"4\"><inputParams count=\"3\" p0=\"0\" p1=\"0.9\" p2=\"oops\"/></Preset>";
  Serialization::CXmlDataObject corrupt("Preset");
  ASSERT_TRUE(corrupt.LoadFromString(text, std::strlen(text)));
  EXPECT_FALSE(host.plugin.DeSerializeFrom(corrupt));
  EXPECT_DOUBLE_EQ(host.Param(1).GetValue(), 0.3);
  EXPECT_DOUBLE_EQ(host.Param(2).GetValue(), 0.6);
}

// Each way a value enters a plug-in's parameter from outside: a NaN is
// refused where it arrives, the parameter keeps its value and the core goes
// on with it.
TEST(CAudioPluginFromCore, ANaNIsRefusedOnEveryWayIntoAParameter)
{
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct SWay
  {
    const char* name;
    std::function<void(CTestHost&)> send;
  };
  const SWay ways[] = {
      {"host call", [](CTestHost& host) { host.processor.SetParameterValueAt(1, 0, kNaN); }},
      {"automation or editor", [](CTestHost& host) { host.Param(1).SetValue(kNaN); }},
      {"text", [](CTestHost& host) { host.Param(1).SetValueFromText("nan"); }},
      {"the plug-in's own processor face",
       [](CTestHost& host) {
         CAudioPluginCoreWrapper wrapper(host.internals);
         wrapper.GetAudioProcessor().SetParameterValueAt(1, 0, kNaN);
       }},
      {"MIDI mapping",
       [](CTestHost& host) {
         host.EnableSetting(1, IMIDICCSetting::kCC, 7).SetMin(kNaN);
         host.AddCC(1, 7, 64);
       }},
      {"preset",
       [](CTestHost& host) {
         const char* text = "<Preset version=\"4\"><inputParams count=\"3\" p0=\"0\" p1=\"nan\"/></Preset>";
         Serialization::CXmlDataObject preset("Preset");
         ASSERT_TRUE(preset.LoadFromString(text, std::strlen(text)));
         EXPECT_FALSE(host.plugin.DeSerializeFrom(preset)) << "a NaN in a document is a fault of the document";
       }},
  };
  for (const SWay& way : ways)
  {
    SCOPED_TRACE(way.name);
    CTestHost host;
    host.processor.SetParameterValueAt(1, 0, 0.25);
    host.Run(1.0f);
    way.send(host);
    host.Run(1.0f);
    EXPECT_DOUBLE_EQ(host.Param(1).GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(host.core->params[0], 0.25);
    EXPECT_FLOAT_EQ(host.Out(0, kBlock - 1), 1.0f);
  }
}

// Another thread holds the plug-in's state lock from construction until
// Release (a host loading a state meanwhile).
class CHeldStateLock
{
public:
  explicit CHeldStateLock(CAudioPluginFromCore& plugin)
      : m_holder([this, &plugin] {
          plugin.Lock();
          m_locked = true;
          while (!m_release)
            std::this_thread::yield();
          plugin.Unlock();
        })
  {
    while (!m_locked)
      std::this_thread::yield();
  }
  ~CHeldStateLock() { Release(); }
  void Release()
  {
    m_release = true;
    if (m_holder.joinable())
      m_holder.join();
  }

private:
  std::atomic<bool> m_locked{false};
  std::atomic<bool> m_release{false};
  std::thread m_holder;
};

TEST(CAudioPluginFromCore, ABusyStateLockRunsTheCoreWithThePreviousValues)
{
  CTestHost host;
  host.core->gain = 0.5f;
  host.Run(1.0f);
  CHeldStateLock loader(host.plugin);
  host.processor.SetParameterValueAt(1, 0, 0.9);
  host.Run(1.0f);
  EXPECT_FLOAT_EQ(host.Out(0, 0), 0.5f) << "the core still runs";
  EXPECT_DOUBLE_EQ(host.core->params[0], 0.5) << "without the change set";
  loader.Release();
  host.Run(1.0f);
  EXPECT_DOUBLE_EQ(host.core->params[0], 0.9);
}

TEST(CAudioPluginFromCore, TheIdleStepTakesOverAfterFifteenHundredMilliseconds)
{
  CTestHost host;
  host.Run(0.0f);
  const int captures = host.core->captures;
  for (int tick = 0; tick < 30; ++tick)
    EXPECT_FALSE(host.internals.TickIdleTimer()) << tick;
  EXPECT_EQ(host.core->captures, captures);
  EXPECT_TRUE(host.internals.TickIdleTimer());
  EXPECT_EQ(host.core->captures, captures + 1) << "the idle step captures the DSP state";
  host.processor.SetParameterValueAt(1, 0, 0.7);
  EXPECT_TRUE(host.internals.TickIdleTimer());
  EXPECT_DOUBLE_EQ(host.core->params[0], 0.7) << "and hands pending changes to the core";
  host.Run(0.0f);
  EXPECT_FALSE(host.internals.TickIdleTimer());
}

// A host that starts the plug-in again on its own thread while the timer's
// thread runs the idle steps: both copy the core's outputs, and each copy is
// made under the processing lock (ThreadSanitizer sees an unguarded one).
TEST(CAudioPluginFromCore, AStartAndTheIdleStepsCopyTheOutputsInTurn)
{
  CTestHost host;
  host.Run(0.0f);
  const auto takeOver = [&host] {
    std::thread timer([&host] {
      int steps = 0;
      for (int tick = 0; tick < 200 && steps < 3; ++tick)
        steps += host.internals.TickIdleTimer() ? 1 : 0;
      EXPECT_EQ(steps, 3);
    });
    timer.join();
  };
  for (int round = 0; round < 3; ++round)
  {
    takeOver();
    host.processor.Stop();
    host.processor.Start();
    EXPECT_FALSE(host.internals.IsOutputUpdatePending()) << round;
  }
  takeOver();
}

TEST(CAudioPluginFromCore, ProcessAllocatesNothingAfterWarmUp)
{
  CTestHost host;
  IMIDICCSetting& setting = host.InputSetting(1);
  setting.SetMIDIEnabled(true);
  setting.SetNumber(7);
  host.record.midiOutput = &host.midiOut;
  host.internals.GetMIDIController().SetMIDIOutForInputParamsEnabled(true);
  host.Run(0.5f, 4);
  Korva::Testing::CAllocationCounter counter;
  for (int block = 0; block < 50; ++block)
  {
    host.AddCC(1, 7, block);
    host.processor.SetParameterValueAt(2, 0, block / 50.0);
    host.Run(0.5f);
    host.midiOut.Clear();
  }
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}

// More host events than the merge has room for, with events queued: the
// core reads the host's, the queued ones wait, and nothing is allocated.
TEST(CAudioPluginFromCore, AFloodOfHostEventsAllocatesNothing)
{
  CTestHost host;
  host.events.Reserve(5000);
  host.Run(0.5f, 2);
  MIDI::CMIDIEvent queued;
  MIDI::SetMessageType(queued, MIDI::kNoteOn);
  MIDI::SetNoteNumber(queued, 60);
  MIDI::SetNoteVelocity(queued, 100);
  for (const int flood : {4095, 4096, 5000})
  {
    host.internals.GetMIDIQueue().AddEvent(queued);
    for (int i = 0; i < flood; ++i)
      host.AddCC(1, 20, i % 128);
    Korva::Testing::CAllocationCounter counter;
    host.Run(0.5f);
    EXPECT_EQ(counter.GetThreadAllocations(), 0) << flood << " host events";
  }
}

// The core adds to the queue on the audio thread: a full queue drops and
// counts what does not fit, and never grows there.
TEST(CAudioPluginFromCore, AFullMIDIQueueDropsAndCountsInsteadOfGrowing)
{
  CTestHost host;
  MIDI::CBufferMIDITarget& queue = host.internals.GetMIDIQueue();
  const int room = queue.GetCapacity();
  ASSERT_GT(room, 0);
  MIDI::CMIDIEvent note;
  MIDI::SetMessageType(note, MIDI::kNoteOn);
  MIDI::SetNoteNumber(note, 60);
  MIDI::SetNoteVelocity(note, 100);
  Korva::Testing::CAllocationCounter counter;
  for (int i = 0; i < room + 10; ++i)
    (void)queue.AddEvent(note);
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  EXPECT_EQ(queue.GetStoredCount(), room);
  EXPECT_EQ(queue.GetDroppedCount(), 10);
}

TEST(CAudioPluginCoreWrapper, ShowsThePluginsOwnParametersAndBypassAndProcessesNothing)
{
  CTestHost host;
  CAudioPluginCoreWrapper wrapper(host.internals);
  EXPECT_STREQ(wrapper.GetTypeName(), "Wrapped");
  IAudioProcessor& processor = wrapper.GetAudioProcessor();
  ASSERT_EQ(processor.GetParameters().GetCount(), 3) << "Bypass and the two inputs";
  EXPECT_EQ(processor.GetLatency(), host.core->GetLatency());

  CEventCounter changed(processor.GetBypassChangedEvent());
  processor.SetBypass(true);
  processor.SetBypass(true);
  EXPECT_EQ(changed.Count(), 1);
  EXPECT_TRUE(host.processor.IsBypassed()) << "the plug-in's own Bypass follows";
  host.Param(0).SetValue(0.4);
  EXPECT_FALSE(processor.IsBypassed());
  host.Param(0).SetValue(0.6);
  EXPECT_TRUE(processor.IsBypassed());
  EXPECT_EQ(changed.Count(), 3);

  processor.SetParameterValueAt(3, 0, 0.9);
  processor.SetParameterValueAt(1, 0, 0.2);
  EXPECT_DOUBLE_EQ(host.Param(1).GetValue(), 0.2);
  host.inputs.items[0]->GetWriteData()[0] = 0.75f;
  host.outputs.items[0]->GetWriteData()[0] = 0.25f;
  processor.Process(host.record);
  EXPECT_FLOAT_EQ(host.Out(0, 0), 0.25f);
}

TEST(CAudioPluginFromCore, HostsThatGiveFewerChannelsOrBadIndexesAreServedSafely)
{
  CTestHost host;
  host.processor.SetParameterValueAt(-1, 0, 0.9);
  host.processor.SetParameterValueAt(1000, 0, 0.9);
  for (int i = 0; i < host.processor.GetParameters().GetCount(); ++i)
    EXPECT_EQ(host.Param(i).GetValue(), host.Param(i).GetInfo().GetDefault()) << i;

  // The settings announce two outputs, the blocks bring one: the core's
  // second output goes to a scratch stream of the block's length, and its
  // second input is fed silence.
  ProcessingSettings settings;
  settings.maxBlockSize = kBlock;
  settings.outputChannels = 2;
  host.processor.Initialize(settings, kRate);
  host.inputs.items.pop_back();
  host.outputs.items.pop_back();
  host.core->gain = 0.5f;
  host.Run(1.0f, 2);
  EXPECT_FLOAT_EQ(host.Out(0, kBlock - 1), 0.5f);

  host.record.samplesCount = kBlock / 2;
  host.Run(1.0f);
  EXPECT_FLOAT_EQ(host.Out(0, 0), 0.5f);
}

// A block runs the core when any input the core takes carries sound, and
// idles it (outputs cleared) only when all of them are silent: the sound
// may be on any channel, and on fewer or more channels than the core has.
TEST(CAudioPluginFromCore, OnlySilenceOnEveryInputTheCoreTakesIdlesIt)
{
  struct SCase
  {
    const char* name;
    std::vector<float> levels; // one per host channel, in and out
    bool runs;
  };
  const SCase cases[] = {
      {"sound on the first", {0.5f, 0.0f}, true},
      {"sound on the second only", {0.0f, 0.5f}, true},
      {"silence on both", {0.0f, 0.0f}, false},
      {"a mono host with sound", {0.5f}, true},
      {"a mono host in silence", {0.0f}, false},
      {"sound past the core's inputs only", {0.0f, 0.0f, 0.5f}, false},
  };
  for (const SCase& testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    CTestHost host;
    host.core->gain = 0.5f;
    host.inputs.items.clear();
    host.outputs.items.clear();
    for (size_t channel = 0; channel < testCase.levels.size(); ++channel)
      for (auto* streams : {&host.inputs, &host.outputs})
      {
        streams->items.push_back(std::make_unique<DSP::CDynamicAudioStream>());
        streams->items.back()->SetSize(kBlock);
        float* data = streams->items.back()->GetWriteData();
        std::fill(data, data + kBlock, streams == &host.inputs ? testCase.levels[channel] : 0.25f);
      }
    // The second block, past any start of the bypass manager.
    host.processor.Process(host.record);
    host.processor.Process(host.record);
    // Idle, the core's outputs are cleared; run, each is half its input.
    const size_t coreChannels = std::min<size_t>(2, testCase.levels.size());
    for (size_t channel = 0; channel < coreChannels; ++channel)
      EXPECT_FLOAT_EQ(host.Out(static_cast<int>(channel), kBlock - 1),
                      testCase.runs ? 0.5f * testCase.levels[channel] : 0.0f)
          << "channel " << channel;
  }
}

// The core reads the host's sets as they are only when they hold exactly
// its channels; fewer are padded (silence in, scratch out) and more are cut
// to its own, whether the host's inputs and outputs are separate streams or
// the same ones (in place).
TEST(CAudioPluginFromCore, TheCoreProcessesItsOwnChannelsOfAnyHostSet)
{
  struct SCase
  {
    const char* name;
    int hostChannels;
    bool inPlace;
  };
  const SCase cases[] = {
      {"mono, separate", 1, false}, {"stereo, separate", 2, false}, {"three, separate", 3, false},
      {"mono, in place", 1, true},  {"stereo, in place", 2, true},  {"three, in place", 3, true},
  };
  constexpr float kUntouched = 0.125f;
  for (const SCase& testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    CTestHost host;
    host.core->gain = 0.5f;
    host.inputs.items.clear();
    host.outputs.items.clear();
    for (int channel = 0; channel < testCase.hostChannels; ++channel)
      for (auto* streams : {&host.inputs, &host.outputs})
      {
        streams->items.push_back(std::make_unique<DSP::CDynamicAudioStream>());
        streams->items.back()->SetSize(kBlock);
      }
    if (testCase.inPlace)
      host.record.outputs = &host.inputs;
    const auto input = [](int channel) { return 0.25f * static_cast<float>(channel + 1); };
    // The second block, past any start of the bypass manager.
    for (int block = 0; block < 2; ++block)
    {
      for (int channel = 0; channel < testCase.hostChannels; ++channel)
      {
        float* in = host.inputs.items[channel]->GetWriteData();
        std::fill(in, in + kBlock, input(channel));
        float* out = host.outputs.items[channel]->GetWriteData();
        if (!testCase.inPlace)
          std::fill(out, out + kBlock, kUntouched);
      }
      host.processor.Process(host.record);
    }
    const DSP::IAudioStreams& outputs = *host.record.outputs;
    for (int channel = 0; channel < testCase.hostChannels; ++channel)
    {
      const float past = testCase.inPlace ? input(channel) : kUntouched;
      const float expected = channel < 2 ? 0.5f * input(channel) : past;
      const float* out = outputs.GetAt(channel)->GetReadData();
      EXPECT_FLOAT_EQ(out[0], expected) << "channel " << channel;
      EXPECT_FLOAT_EQ(out[kBlock - 1], expected) << "channel " << channel;
    }
  }
}

TEST(CAudioPluginFromCore, TheSharedLoopsPresetTimerServicesProgramChanges)
{
  SPresetFolder presets;
  CTestHost host(&presets.paths);
  host.internals.GetMIDIHandler().SetProgramChangeChannel(0);
  host.internals.StartTimers();
  SPresetFolder::SendProgramChange(host, 1);
  // Within a few 50 ms ticks; the bound only stops a broken build.
  for (int wait = 0; wait < 400 && host.Param(1).GetValue() != 0.8; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  host.internals.StopTimers();
  host.internals.StopTimers();
  EXPECT_DOUBLE_EQ(host.Param(1).GetValue(), 0.8);
}

TEST(CAudioPluginFromCore, WithTheOptionProgramChangesAreServedOnTheMainThread)
{
  SPresetFolder presets;
  CTestHost host(&presets.paths);
  PluginOptions options;
  options.mainThreadPresetRequests = true;
  host.internals.ApplyOptions(options);
  Testing::CQueueInvoker mainThread;
  host.internals.SetMainThreadInvoker(&mainThread);
  host.internals.GetMIDIHandler().SetProgramChangeChannel(0);
  host.internals.StartTimers();
  SPresetFolder::SendProgramChange(host, 1);
  ASSERT_TRUE(mainThread.WaitForCommand());
  host.internals.StopTimers();
  EXPECT_DOUBLE_EQ(host.Param(1).GetValue(), 0.5) << "the shared loop's timer leaves the request alone";
  mainThread.RunAll();
  EXPECT_DOUBLE_EQ(host.Param(1).GetValue(), 0.8);
  host.internals.SetMainThreadInvoker(nullptr);
}

TEST(CAudioPluginFromCore, AStringEditedElsewhereReachesTheCoreAlone)
{
  CTestHost host;
  host.Run(1.0f);
  // Only the string changes: no parameter moves with it.
  host.internals.GetInputStrings().GetItem(0).SetValue("Lead");
  host.Run(1.0f);
  EXPECT_EQ(host.core->text, "Lead");
  host.Run(1.0f);
  EXPECT_EQ(host.core->text, "Lead");
}

TEST(CAudioPluginFromCore, InputStringsTravelWithTheStateByContext)
{
  CTestHost source;
  // A writer on another thread, as an editor would be.
  std::thread editor([&source] { source.internals.GetInputStrings().GetItem(0).SetValue("Lead"); });
  editor.join();

  SSavedState preset("Preset");
  ASSERT_TRUE(source.plugin.SerializeTo(preset.document));
  ExpectWellFormed(preset.document, "preset");
  CTestHost target;
  ASSERT_TRUE(target.plugin.DeSerializeFrom(preset.document));
  target.Run(1.0f);
  EXPECT_EQ(target.core->text, "Lead") << "the restored string reaches the core";

  // An undo step without the block keeps the string; a full document
  // without it resets it to its default.
  Serialization::CIncrementalMemDataObject step(nullptr, true, nullptr);
  step.WriteInt("version", 4);
  ASSERT_TRUE(target.plugin.DeSerializeFrom(step));
  std::unique_ptr<char[]> text(target.internals.GetInputStrings().GetItem(0).CreateValue());
  EXPECT_STREQ(text.get(), "Lead");

  Serialization::CXmlDataObject full("Preset");
  full.WriteInt("version", 4);
  ASSERT_TRUE(target.plugin.DeSerializeFrom(full));
  text.reset(target.internals.GetInputStrings().GetItem(0).CreateValue());
  EXPECT_STREQ(text.get(), "init");
  target.Run(1.0f);
  EXPECT_EQ(target.core->text, "init");

  // A document older than the block resets the string as well.
  target.internals.GetInputStrings().GetItem(0).SetValue("Pad");
  Serialization::CXmlDataObject old("Preset");
  const char* xml = "<Preset version=\"2\"><inputStrings count=\"1\" s0=\"Old\"/></Preset>";
  ASSERT_TRUE(old.LoadFromString(xml, std::strlen(xml)));
  ASSERT_TRUE(target.plugin.DeSerializeFrom(old));
  text.reset(target.internals.GetInputStrings().GetItem(0).CreateValue());
  EXPECT_STREQ(text.get(), "init");
}

TEST(CAudioPluginFromCore, OutputsArePublishedOffTheAudioThreadOnly)
{
  auto* core = new CPublishingCore();
  CAudioPluginInternalsBase internals(core, "App");
  ProcessingSettings settings;
  settings.maxBlockSize = kBlock;
  internals.Prepare(settings, kRate);
  auto& status = internals.GetOutputStrings().GetItem(0);
  CEventCounter statusChanged(status.GetValueChangedEvent());

  core->privateValues.SetValue(0, 0.75);
  core->strings.SetValue(0, "Clip");
  core->flags.flag.SetDirty();
  core->newData = true;
  {
    // What the audio thread does: note the outputs, copying nothing.
    Korva::Testing::CAllocationCounter counter;
    EXPECT_TRUE(internals.UpdateOutputs(/*wait=*/false));
    EXPECT_EQ(counter.GetThreadAllocations(), 0);
  }
  EXPECT_EQ(std::unique_ptr<char[]>(status.CreateValue()), nullptr) << "nothing is published by the audio thread";
  EXPECT_DOUBLE_EQ(internals.GetPrivateOutputParam(0).GetValue(), 0.0);

  // A reader on another thread holds the output lock: the publish gives
  // up and keeps its work for the next tick.
  std::atomic<int> phase{0};
  std::thread reader([&] {
    status.Lock();
    phase = 1;
    while (phase.load() != 2)
      std::this_thread::yield();
    status.Unlock();
  });
  while (phase.load() != 1)
    std::this_thread::yield();
  EXPECT_FALSE(internals.PublishOutputs(/*wait=*/false));
  EXPECT_EQ(statusChanged.Count(), 0);
  phase = 2;
  reader.join();

  ASSERT_TRUE(internals.PublishOutputs(/*wait=*/false));
  const std::unique_ptr<char[]> text(status.CreateValue());
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text.get(), "Clip");
  EXPECT_DOUBLE_EQ(internals.GetPrivateOutputParam(0).GetValue(), 0.75);
  EXPECT_FALSE(core->flags.flag.IsDirty()) << "the mark the core set is cleared";
  EXPECT_EQ(statusChanged.Count(), 1);
  EXPECT_TRUE(internals.PublishOutputs(/*wait=*/false));
  EXPECT_EQ(statusChanged.Count(), 1) << "one publish per update";
}

TEST(CAudioPluginFromCore, MIDISettingsFollowTheGlobalDefaultsWhileTheyAreOn)
{
  SPresetFolder folder;
  CAudioPluginDefaultSettings defaults(folder.paths);
  CTestHost host;
  defaults.Init(host.internals.GetInputParamsInfo(), host.internals.GetOutputParamsInfo());
  auto assignGlobal = [&defaults](int number) {
    CMIDIController global(3, 1);
    defaults.GetInputCCSettings(global.GetInputCCSettings());
    global.GetInputCCSettings().GetAt(1)->SetNumber(number);
    defaults.SetInputCCSettings(global.GetInputCCSettings());
  };
  // InputSetting of the host turns the defaults off: read the controller.
  auto number = [&host](int index) {
    return host.internals.GetMIDIController().GetInputCCSettings().GetAt(index)->GetNumber();
  };
  assignGlobal(7);
  defaults.SetProgramChangeChannel(5);
  defaults.SetOutputRefreshRate(25.0);

  host.internals.SetDefaultSettings(&defaults);
  EXPECT_DOUBLE_EQ(host.internals.GetOutputDataSync().GetRefreshRate(), 25.0);
  EXPECT_EQ(number(1), 7) << "a new plug-in takes the global assignments";
  EXPECT_EQ(host.internals.GetMIDIHandler().GetProgramChangeChannel(), 5);
  assignGlobal(9);
  EXPECT_EQ(number(1), 9) << "and follows them";

  // A full document without the channel goes back to the global default;
  // one that names the defaults takes the global assignments.
  host.internals.GetMIDIHandler().SetProgramChangeChannel(2);
  host.internals.GetMIDIController().GetInputCCSettings().GetAt(1)->SetNumber(20);
  Serialization::CXmlDataObject full("Preset");
  full.WriteInt("version", 4);
  full.WriteBool("MIDIInputDefault", true);
  ASSERT_TRUE(host.plugin.DeSerializeFrom(full));
  EXPECT_EQ(host.internals.GetMIDIHandler().GetProgramChangeChannel(), 5);
  EXPECT_EQ(number(1), 9);

  host.internals.SetMIDIInputDefault(false);
  assignGlobal(11);
  EXPECT_EQ(number(1), 9) << "own settings no longer follow";
  host.internals.SetDefaultSettings(nullptr);
  host.internals.SetMIDIInputDefault(true);
  assignGlobal(12);
  EXPECT_EQ(number(1), 9) << "a detached plug-in hears nothing";
}

// A fake core with a stereo and a mono configuration that counts the blocks
// whose channels do not match the configuration it was prepared for.
class CTwoLayoutsCore : public CFakePluginCore
{
public:
  CTwoLayoutsCore() : CFakePluginCore(2, 2, 1, false)
  {
    const DSP::CIOConfiguration configurations[] = {DSP::CIOConfiguration(2, 2, "Stereo"),
                                                    DSP::CIOConfiguration(1, 1, "Mono")};
    m_layouts = DSP::CProcessInfo(2, configurations, 0);
  }
  const DSP::IProcessInfo& GetProcessInfo() const override { return m_layouts; }

  std::atomic<int> mismatches{0};

protected:
  void DoProcess(const DSP::FilterProcessRecord& record) override
  {
    const DSP::IIOConfiguration& configuration = GetCurrentIOConfiguration();
    if (record.inputs != nullptr && record.inputs->GetCount() != configuration.GetInputsInfo().GetCount())
      ++mismatches;
    if (record.outputs != nullptr && record.outputs->GetCount() != configuration.GetOutputsInfo().GetCount())
      ++mismatches;
    CFakePluginCore::DoProcess(record);
  }

private:
  DSP::CProcessInfo m_layouts;
};

// The editor picks another configuration while the audio thread runs
// blocks: the channel maps follow the new configuration before the next
// block (TSan shows the maps resized under a running block otherwise).
TEST(CAudioPluginFromCore, ANewIOConfigurationResizesTheChannelMapsBetweenBlocks)
{
  auto* core = new CTwoLayoutsCore();
  auto internals = std::make_unique<CAudioPluginInternalsBase>(core, "App");
  internals->SetSelectableIOConfiguration(true);
  CAudioPluginFromCore plugin(std::move(internals));
  IAudioProcessor& processor = plugin.GetAudioProcessor();
  ProcessingSettings settings;
  settings.maxBlockSize = kBlock;
  processor.Initialize(settings, kRate);

  CTestHost::CStreams inputs;
  CTestHost::CStreams outputs;
  for (auto* streams : {&inputs, &outputs})
    for (int channel = 0; channel < 2; ++channel)
    {
      streams->items.push_back(std::make_unique<DSP::CDynamicAudioStream>());
      streams->items.back()->SetSize(kBlock);
      std::fill_n(streams->items.back()->GetWriteData(), kBlock, 1.0f);
    }
  DSP::FilterProcessRecord record;
  record.inputs = &inputs;
  record.outputs = &outputs;
  record.samplesCount = kBlock;

  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    while (!stop.load())
    {
      processor.Process(record);
      ++blocks;
    }
  });
  for (int change = 0; change < 40; ++change)
  {
    const int before = blocks.load();
    EXPECT_TRUE(plugin.GetInternals().SetSelectedIOConfiguration(change % 2));
    while (blocks.load() < before + 2)
      std::this_thread::yield();
  }
  stop = true;
  audio.join();
  EXPECT_EQ(core->mismatches.load(), 0);
}

// An editor's CPU meter reads the load on its own thread while blocks run
// (TSan shows the figures written and read unguarded otherwise).
TEST(CAudioPluginFromCore, TheCpuLoadIsReadSafelyWhileBlocksRun)
{
  CTestHost host;
  host.internals.SetConnected(true);
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    for (; blocks.load() < 200; ++blocks)
      host.Run(1.0f);
  });
  ICpuMeter& meter = host.internals;
  double highest = 0.0;
  while (blocks.load() < 200)
    highest = std::max({highest, meter.GetLoad(), meter.GetMaxLoad()});
  audio.join();
  EXPECT_GE(highest, 0.0);
  EXPECT_GT(meter.GetMaxLoad(), 0.0) << "the blocks were measured";
}

// The 50 ms timer ticks while the host prepares the plug-in again at another
// rate (TSan shows the rate read unguarded by the tick otherwise).
TEST(CAudioPluginFromCore, TheIdleTimerTicksSafelyWhileTheHostPreparesAgain)
{
  CTestHost host;
  host.Run(0.0f);
  std::atomic<bool> stop{false};
  std::thread timer([&] {
    while (!stop.load())
      host.internals.TickIdleTimer();
  });
  ProcessingSettings settings;
  settings.maxBlockSize = kBlock;
  for (int i = 0; i < 20; ++i)
    host.processor.Initialize(settings, i % 2 == 0 ? 44100.0 : kRate);
  stop = true;
  timer.join();
  EXPECT_DOUBLE_EQ(host.internals.GetSampleRate(), kRate) << "the last preparation's rate";
}

// The idle step holds the processing lock, which the host's next block
// waits for: it never waits for a state change in progress on another
// thread (a long load would stall the audio thread behind it), and hands
// the pending changes over at a later tick.
TEST(CAudioPluginFromCore, TheIdleStepNeverWaitsForAStateChangeInProgress)
{
  CTestHost host;
  host.Run(0.0f);
  for (int tick = 0; tick < 31; ++tick)
    host.internals.TickIdleTimer();
  host.processor.SetParameterValueAt(1, 0, 0.7);

  CHeldStateLock loader(host.plugin);
  std::atomic<bool> ticked{false};
  std::thread timer([&] {
    host.internals.TickIdleTimer();
    ticked = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!ticked && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_TRUE(ticked.load()) << "the tick waited for the state lock";
  loader.Release();
  timer.join();
  EXPECT_TRUE(host.internals.TickIdleTimer());
  EXPECT_DOUBLE_EQ(host.core->params[0], 0.7) << "the change reaches the core at a later tick";
}

// A core that, once armed, holds the next parameter change it is handed
// until released, and counts the resets that arrive while it holds one: the
// host's reset and the idle step's hand-over of a change meeting inside it.
class CHoldingCore : public CFakePluginCore
{
public:
  CHoldingCore() : CFakePluginCore(2, 2, 1, false) {}

  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override
  {
    if (armed.exchange(false))
    {
      holding = true;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!released && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
      holding = false;
    }
    CFakePluginCore::OnInputParamsChanged(values);
  }
  void OnReset() override
  {
    if (holding)
      ++resetsInsideAChange;
  }

  std::atomic<bool> armed{false};
  std::atomic<bool> holding{false};
  std::atomic<bool> released{false};
  std::atomic<int> resetsInsideAChange{0};
};

// A host resets the plug-in (stop and start, suspend and resume) on its own
// thread while the idle step hands a parameter change to the core: the
// reset waits for the change to be in, never clears a state half-written.
TEST(CAudioPluginFromCore, AResetWaitsForTheIdleStepsChangeToTheCore)
{
  auto* core = new CHoldingCore();
  CAudioPluginFromCore plugin(std::make_unique<CAudioPluginInternalsBase>(core, "App"));
  IAudioProcessor& processor = plugin.GetAudioProcessor();
  CAudioPluginInternalsBase& internals = plugin.GetInternals();
  ProcessingSettings settings;
  settings.maxBlockSize = kBlock;
  processor.Initialize(settings, kRate);
  processor.Start();
  // Without blocks the idle step takes over after its thirty-first tick.
  for (int tick = 0; tick < 31; ++tick)
    internals.TickIdleTimer();

  processor.SetParameterValueAt(1, 0, 0.7);
  core->armed = true;
  std::thread timer([&] { EXPECT_TRUE(internals.TickIdleTimer()); });
  while (!core->holding)
    std::this_thread::yield();
  std::atomic<bool> reset{false};
  std::thread host([&] {
    processor.Reset();
    reset = true;
  });
  // Long enough for a reset that does not wait to get through.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (!reset && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_FALSE(reset.load()) << "the reset ran while the change was handed over";
  core->released = true;
  timer.join();
  host.join();
  EXPECT_EQ(core->resetsInsideAChange.load(), 0);
  EXPECT_DOUBLE_EQ(core->params[0], 0.7);
}
} // namespace
} // namespace Korva::Audio::Plugin
