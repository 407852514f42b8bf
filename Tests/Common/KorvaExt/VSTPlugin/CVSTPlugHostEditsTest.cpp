// What the effect tells its host about parameters and MIDI outside the
// audio: edits made on the host's main thread sent at once, output
// parameters automated only while their setting asks for it (one long edit
// that suspension closes), a MIDI controller moving a parameter as one
// gesture that ends when its hold runs out, and the parameters' MIDI
// messages sent at suspend and resume.

#include "CFakeAudioMaster.h"
#include "CVSTTestCore.h"

#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Atomics/CConstMIDICCMessageTimerProxy.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIInputHandler.h"
#include "Korva/Audio/Plugin/MIDI/CMIDILearner.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "KorvaExt/VSTPlugin/CVSTPlug.h"
#include "KorvaExt/VSTPlugin/VSTPluginEntry.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Support/CountingAllocator.h"
#include "Support/LockCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace KorvaExt::VSTPlugin {
namespace {
using Testing::CFakeAudioMaster;
using Testing::CVSTOutputTestCore;

constexpr int kBlock = 64;
constexpr int kLevelIndex = 2; // "Bypass", "Gain", then the output

CVSTOutputTestCore* g_core = nullptr;
void FillOutputTestCore(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  g_core = new CVSTOutputTestCore();
  record.core = g_core;
  record.packageInfo = &PluginsFilters::TrellionDefinition::GetPackageInfo();
}

struct SEdit
{
  char kind; // 'b'egin, 'a'utomate, 'e'nd
  int32_t index;
  bool operator==(const SEdit& other) const { return kind == other.kind && index == other.index; }
};

void PrintTo(const SEdit& edit, std::ostream* out)
{
  *out << edit.kind << edit.index;
}

class CVSTPlugHostEdits : public ::testing::Test
{
protected:
  void SetUp() override
  {
    effect = CreateVSTPlugInstance(&CFakeAudioMaster::Callback, MakeUniqueID("test"), &FillOutputTestCore);
    ASSERT_NE(effect, nullptr);
    plug = CVSTPlug::FromEffect(effect);
    plug->StopTimer();
    core = g_core;
    Call(VST2::effOpen);
    Call(VST2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    Call(VST2::effSetBlockSize, 0, kBlock);
    Call(VST2::effMainsChanged, 0, 1);
    host.calls.clear();
    host.midiOut.clear();
  }
  void TearDown() override
  {
    if (effect != nullptr)
      Call(VST2::effClose);
  }
  intptr_t Call(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
  {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }
  // Allocates nothing, as a host's block does.
  void Run(int blocks)
  {
    float* inputs[] = {m_left, m_right};
    float* outputs[] = {m_left, m_right};
    for (int i = 0; i < blocks; ++i)
    {
      std::fill(std::begin(m_left), std::end(m_left), 0.25f);
      std::fill(std::begin(m_right), std::end(m_right), 0.25f);
      effect->processReplacing(effect, inputs, outputs, kBlock);
    }
  }
  // The edits the host received since the last call.
  std::vector<SEdit> TakeEdits()
  {
    std::vector<SEdit> edits;
    for (const auto& call : host.calls)
    {
      if (call.opcode == VST2::audioMasterBeginEdit)
        edits.push_back({'b', call.index});
      else if (call.opcode == VST2::audioMasterAutomate)
        edits.push_back({'a', call.index});
      else if (call.opcode == VST2::audioMasterEndEdit)
        edits.push_back({'e', call.index});
    }
    host.calls.clear();
    return edits;
  }
  Korva::Audio::Plugin::CMIDIController& Controller() { return plug->GetInternals().GetMIDIController(); }
  Korva::Audio::Plugin::IMIDICCSetting& InputSetting(int index)
  {
    return *Controller().GetInputCCSettings().GetAt(index);
  }
  void SendControlChange(int number, int value, int channel = 1)
  {
    VST2::VstMidiEvent message{};
    message.type = VST2::kVstMidiType;
    message.byteSize = sizeof(message);
    message.midiData[0] = static_cast<char>(0xB0 + channel - 1);
    message.midiData[1] = static_cast<char>(number);
    message.midiData[2] = static_cast<char>(value);
    struct
    {
      VST2::VstEvents events;
      VST2::VstEvent* more[1];
    } list{};
    list.events.numEvents = 1;
    VST2::EventList(list.events)[0] = reinterpret_cast<VST2::VstEvent*>(&message);
    ASSERT_EQ(Call(VST2::effProcessEvents, 0, 0, &list.events), 1);
  }

  // One list of a few controllers and a SysEx message, as a host hands
  // them to the block it is about to run.
  void SendControllersAndSysEx(int block)
  {
    VST2::VstMidiEvent controllers[3]{};
    for (int i = 0; i < 3; ++i)
    {
      controllers[i].type = VST2::kVstMidiType;
      controllers[i].byteSize = sizeof(VST2::VstMidiEvent);
      controllers[i].deltaFrames = i * 8;
      controllers[i].midiData[0] = static_cast<char>(0xB0 + (block + i) % 16);
      controllers[i].midiData[1] = static_cast<char>((block + i) % 120);
      controllers[i].midiData[2] = static_cast<char>(i * 40);
    }
    char dump[96];
    dump[0] = static_cast<char>(0xF0);
    for (int i = 1; i < 95; ++i)
      dump[i] = static_cast<char>(i);
    dump[95] = static_cast<char>(0xF7);
    VST2::VstMidiSysexEvent sysEx{};
    sysEx.type = VST2::kVstSysExType;
    sysEx.byteSize = sizeof(sysEx);
    sysEx.deltaFrames = 30;
    sysEx.dumpBytes = sizeof dump;
    sysEx.sysexDump = dump;
    struct
    {
      VST2::VstEvents events;
      VST2::VstEvent* more[2];
    } list{};
    list.events.numEvents = 4;
    for (int i = 0; i < 3; ++i)
      VST2::EventList(list.events)[i] = reinterpret_cast<VST2::VstEvent*>(&controllers[i]);
    VST2::EventList(list.events)[3] = reinterpret_cast<VST2::VstEvent*>(&sysEx);
    Call(VST2::effProcessEvents, 0, 0, &list.events);
  }

  float m_left[kBlock] = {};
  float m_right[kBlock] = {};
  CFakeAudioMaster host;
  VST2::AEffect* effect = nullptr;
  CVSTPlug* plug = nullptr;
  CVSTOutputTestCore* core = nullptr;
};

TEST_F(CVSTPlugHostEdits, EditsOnTheMainThreadReachTheHostAtOnce)
{
  auto& gain = *plug->GetInternals().GetInputParams()->GetAt(1);
  gain.BeginCapture();
  EXPECT_EQ(TakeEdits(), (std::vector<SEdit>{{'b', 1}}));
  gain.SetValue(6.0);
  EXPECT_EQ(TakeEdits(), (std::vector<SEdit>{{'a', 1}}));
  gain.EndCapture();
  EXPECT_EQ(TakeEdits(), (std::vector<SEdit>{{'e', 1}}));
  plug->OnTimer();
  EXPECT_TRUE(TakeEdits().empty()) << "nothing is sent twice";
}

// A host whose blocks run on another thread: an edit made on the main thread
// while a block runs still reaches the host at once. (A block on the main
// thread sends nothing from inside: see the outputs' automation below.)
TEST_F(CVSTPlugHostEdits, AnEditOnTheMainThreadDuringAnotherThreadsBlockReachesTheHostAtOnce)
{
  auto& gain = *plug->GetInternals().GetInputParams()->GetAt(1);
  std::mutex lock;
  std::condition_variable wake;
  bool inBlock = false;
  bool edited = false;
  core->duringBlock = [&] {
    std::unique_lock<std::mutex> hold(lock);
    inBlock = true;
    wake.notify_all();
    wake.wait_for(hold, std::chrono::seconds(10), [&] { return edited; });
  };
  std::thread audio([this] { Run(1); });
  {
    std::unique_lock<std::mutex> hold(lock);
    EXPECT_TRUE(wake.wait_for(hold, std::chrono::seconds(10), [&] { return inBlock; }));
  }
  gain.BeginCapture();
  gain.SetValue(6.0);
  const std::vector<SEdit> during = TakeEdits();
  {
    const std::lock_guard<std::mutex> hold(lock);
    edited = true;
  }
  wake.notify_all();
  audio.join();
  core->duringBlock = nullptr;
  gain.EndCapture();
  EXPECT_EQ(during, (std::vector<SEdit>{{'b', 1}, {'a', 1}}));
  EXPECT_EQ(TakeEdits(), (std::vector<SEdit>{{'e', 1}}));
}

TEST_F(CVSTPlugHostEdits, OutputsAutomateOnlyWithTheirSettingInOneEditThatSuspensionEnds)
{
  auto& setting = *Controller().GetOutputCCSettings().GetAt(0);
  ASSERT_FALSE(setting.IsAutomationEnabled());
  core->level = 0.5;
  Run(40); // past the output clock's period
  plug->OnTimer();
  EXPECT_TRUE(TakeEdits().empty()) << "an output without automation stays silent";
  EXPECT_DOUBLE_EQ(effect->getParameter(effect, kLevelIndex), 0.5) << "but the host reads its value";

  setting.SetAutomationEnabled(true);
  const struct
  {
    double level;
    std::vector<SEdit> expected;
  } steps[] = {
      {0.75, {{'b', kLevelIndex}, {'a', kLevelIndex}}},
      {0.25, {{'a', kLevelIndex}}}, // the edit is still open
  };
  for (const auto& step : steps)
  {
    core->level = step.level;
    Run(40);
    EXPECT_TRUE(TakeEdits().empty()) << "never from the audio thread";
    plug->OnTimer();
    EXPECT_EQ(TakeEdits(), step.expected) << step.level;
    EXPECT_DOUBLE_EQ(effect->getParameter(effect, kLevelIndex), step.level);
  }
  Call(VST2::effMainsChanged, 0, 0);
  EXPECT_EQ(TakeEdits(), (std::vector<SEdit>{{'e', kLevelIndex}})) << "suspend runs on the main thread";
}

TEST_F(CVSTPlugHostEdits, AControllerMovesAParameterAsOneGestureThatEndsAfterItsHold)
{
  Korva::Audio::Plugin::IMIDICCSetting& setting = InputSetting(1);
  setting.SetType(Korva::Audio::Plugin::IMIDICCSetting::kCC);
  setting.SetChannel(0);
  setting.SetNumber(7);
  setting.SetMIDIEnabled(true);
  SendControlChange(7, 127);
  Run(1);
  EXPECT_DOUBLE_EQ(effect->getParameter(effect, 1), 1.0);
  plug->OnTimer();
  EXPECT_EQ(TakeEdits(), (std::vector<SEdit>{{'b', 1}, {'a', 1}}));
  // The hold is half a second and a block (48 kHz): the gesture stays open
  // until it has run out.
  Run(370);
  plug->OnTimer();
  EXPECT_TRUE(TakeEdits().empty());
  Run(10);
  plug->OnTimer();
  EXPECT_EQ(TakeEdits(), (std::vector<SEdit>{{'e', 1}}));
}

TEST_F(CVSTPlugHostEdits, MIDILearnTakesTheHostsControllerAndItThenMovesTheParameter)
{
  Korva::Audio::Plugin::IMIDICCSetting& setting = InputSetting(1);
  Korva::Audio::Plugin::CMIDILearner learner(Controller().GetLastMessageItem(), setting, /*once=*/true);
  learner.SetEnabled(true);
  SendControlChange(11, 20, 4);
  Run(1);
  EXPECT_TRUE(learner.IsEnabled()) << "the block only stores the message";
  // As an editor's timer does.
  Controller().GetLastMessageItem().DeliverStored();
  EXPECT_FALSE(learner.IsEnabled()) << "learnt once";
  EXPECT_EQ(setting.GetType(), Korva::Audio::Plugin::IMIDICCSetting::kCC);
  EXPECT_EQ(setting.GetChannel(), 4);
  EXPECT_EQ(setting.GetNumber(), 11);
  setting.SetMIDIEnabled(true);
  SendControlChange(11, 127, 3);
  Run(1);
  EXPECT_LT(effect->getParameter(effect, 1), 1.0f) << "another channel";
  SendControlChange(11, 127, 4);
  Run(1);
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 1.0f);
}

// A timer service the test ticks by hand, as the editor's timers run.
class CTickedTimers : public Korva::System::ITimerProvider
{
public:
  void AddTimer(int, Korva::Core::ICommand* command) override { m_commands.push_back(command); }
  void RemoveTimer(Korva::Core::ICommand* command, bool deleteIt) override
  {
    std::erase(m_commands, command);
    if (deleteIt)
      delete command;
  }
  void Tick()
  {
    for (Korva::Core::ICommand* command : m_commands)
      command->Execute();
  }

private:
  std::vector<Korva::Core::ICommand*> m_commands;
};

// Blocks that bring controllers and SysEx while an editor listens for the
// last message (its learn dialog's proxy and learner): the audio thread
// allocates nothing, and handing the events over (where the last message
// is stored) waits for no lock; the editor's next tick learns the last
// controller. (The blocks themselves may still lock for the output
// parameter's copy, as often as its timing makes it due.)
TEST_F(CVSTPlugHostEdits, MIDIAndSysExBlocksCostTheAudioThreadNoLockWithAnEditorLearning)
{
  core->recording = false;
  host.calls.reserve(4096);
  CTickedTimers timers;
  Korva::Audio::Plugin::CConstMIDICCMessageTimerProxy lastMessage(Controller().GetLastMessageItem(), timers);
  Korva::Audio::Plugin::IMIDICCSetting& setting = InputSetting(1);
  Korva::Audio::Plugin::CMIDILearner learner(lastMessage, setting, /*once=*/false);
  learner.SetEnabled(true);
  SendControllersAndSysEx(0);
  Run(2);
  timers.Tick();
  std::int64_t allocations = -1;
  std::int64_t eventLocks = 0;
  std::thread audio([&] {
    const Korva::Testing::CAllocationCounter allocationCounter;
    for (int block = 1; block <= 48; ++block)
    {
      const Korva::Testing::CBlockingLockCounter lockCounter;
      SendControllersAndSysEx(block);
      eventLocks += lockCounter.GetThreadLocks();
      Run(1);
    }
    allocations = allocationCounter.GetThreadAllocations();
  });
  audio.join();
  EXPECT_EQ(allocations, 0);
  if (Korva::Testing::CBlockingLockCounter::IsAvailable())
  {
    EXPECT_EQ(eventLocks, 0);
  }
  timers.Tick();
  // The last controller of the last block: channel (48 + 2) % 16 + 1.
  EXPECT_EQ(setting.GetType(), Korva::Audio::Plugin::IMIDICCSetting::kCC);
  EXPECT_EQ(setting.GetChannel(), 3);
  EXPECT_EQ(setting.GetNumber(), 50);
}

TEST_F(CVSTPlugHostEdits, ParameterMessagesGoOutAtSuspendAndResume)
{
  Controller().SetMIDIOutForInputParamsEnabled(true);
  Korva::Audio::Plugin::IMIDICCSetting& setting = InputSetting(1);
  setting.SetType(Korva::Audio::Plugin::IMIDICCSetting::kCC);
  setting.SetChannel(2);
  setting.SetNumber(7);
  setting.SetMIDIEnabled(true);
  const struct
  {
    const char* step;
    float value;
    intptr_t mains;
    std::vector<std::vector<unsigned char>> expected;
  } steps[] = {
      {"suspend", 1.0f, 0, {{0xB1, 7, 127}}},
      {"resume", 0.0f, 1, {{0xB1, 7, 0}}},
      {"suspend unchanged", 0.0f, 0, {}},
  };
  for (const auto& step : steps)
  {
    effect->setParameter(effect, 1, step.value);
    Call(VST2::effMainsChanged, 0, step.mains);
    EXPECT_EQ(host.midiOut, step.expected) << step.step;
    host.midiOut.clear();
  }
}

TEST_F(CVSTPlugHostEdits, TheSelectedProgramGoesOutOnceOnTheProgramChangeChannel)
{
  Controller().SetMIDIOutForProgramChangeEnabled(true);
  Korva::Audio::Plugin::CMIDIInputHandler& handler = plug->GetInternals().GetMIDIHandler();
  handler.SetProgramChangeChannel(3);
  handler.SetCurrentPreset(0, 5);
  Run(1);
  EXPECT_EQ(host.midiOut, (std::vector<std::vector<unsigned char>>{{0xC2, 5, 0}}));
  host.midiOut.clear();
  Run(2);
  Call(VST2::effMainsChanged, 0, 0);
  EXPECT_TRUE(host.midiOut.empty()) << "the channel already has it";
  handler.SetCurrentPreset(0, 9);
  Call(VST2::effMainsChanged, 0, 1);
  EXPECT_EQ(host.midiOut, (std::vector<std::vector<unsigned char>>{{0xC2, 9, 0}})) << "sent at resume";
}

Testing::CVSTNamedTestCore* g_namedCore = nullptr;
void FillNamedTestCore(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  g_namedCore = new Testing::CVSTNamedTestCore();
  record.core = g_namedCore;
  record.packageInfo = &PluginsFilters::TrellionDefinition::GetPackageInfo();
}

TEST(CVSTPlugRenames, ARenamedParameterShowsItsNewNameAndTheHostIsToldAtTheNextTick)
{
  CFakeAudioMaster host;
  VST2::AEffect* effect = CreateVSTPlugInstance(&CFakeAudioMaster::Callback, MakeUniqueID("test"), &FillNamedTestCore);
  ASSERT_NE(effect, nullptr);
  CVSTPlug* plug = CVSTPlug::FromEffect(effect);
  plug->StopTimer();
  char name[64] = {};
  effect->dispatcher(effect, VST2::effGetParamName, 1, 0, name, 0.0f);
  EXPECT_STREQ(name, "Gain");
  plug->OnTimer();
  host.calls.clear();
  g_namedCore->Rename("Drive");
  effect->dispatcher(effect, VST2::effGetParamName, 1, 0, name, 0.0f);
  EXPECT_STREQ(name, "Drive");
  plug->OnTimer();
  EXPECT_EQ(host.Count(VST2::audioMasterUpdateDisplay), 1);
  plug->OnTimer();
  EXPECT_EQ(host.Count(VST2::audioMasterUpdateDisplay), 1) << "told once";
  effect->dispatcher(effect, VST2::effClose, 0, 0, nullptr, 0.0f);
}

} // namespace
} // namespace KorvaExt::VSTPlugin
