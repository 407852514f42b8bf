// The engine on the machine's PortAudio with a JACK server of the test's own
// (dummy driver): on first launch with more than one driver type it runs
// without a device; a setup naming the JACK driver and its device opens a
// real stream that drives the processor at the block size asked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Audio/IO/PortAudio/CAudioSession.h"
#include "Korva/Audio/IO/PortAudio/CAudioSystem.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"
#include "KorvaExt/StandAlonePlugin/Engine/CDummyAudioSession.h"
#include "Support/CJackServer.h"
#include "Support/CTestCellPlugin.h"
#include "FakeDeviceSystems.h"

namespace {
using namespace Korva::Testing;
using KorvaExt::StandAlonePlugin::CAudioMIDIEngine;

class CErrorLog : public Korva::Core::IMessageLog
{
public:
  void AddMessage(int type, const char* text, unsigned) override
  {
    if (type == kError)
      errors.emplace_back(text);
  }
  std::vector<std::string> errors;
};

// The engine's setup naming JACK's "system" device at the server's rate.
void ChooseJackDevice(CAudioMIDIEngine& engine, int bufferSize)
{
  Korva::Serialization::CXmlDataObject setup("Config", 0);
  ASSERT_TRUE(engine.WriteSetup(setup));
  setup.WriteString("subSystemName", "JACK");
  setup.WriteString("inputDeviceName", "system");
  setup.WriteString("outputDeviceName", "system");
  setup.WriteInt("bufferSize", bufferSize);
  setup.WriteDouble("sampleRate", 48000.0);
  ASSERT_TRUE(engine.ReadSetup(setup));
}

template <class Done>
bool WaitFor(Done done, std::chrono::milliseconds limit)
{
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

TEST(CAudioMIDIEngineJackTest, ASetupNamingTheJackDeviceOpensARealStream)
{
  CJackServer server(48000, 128, 2);
  ASSERT_TRUE(server.IsRunning());
  Korva::Audio::IOPortAudioImpl::CAudioSystem audio;
  CFakeMIDISystem midi;
  auto log = std::make_shared<STestPluginLog>();
  CTestCellPlugin plugin(STestPluginShape{}, log);
  CAudioMIDIEngine engine(audio, midi);
  engine.SetAudioProcessor(&plugin);
  engine.InitializeDevices();
  ASSERT_GT(audio.GetSubSystems().GetCount(), 1);
  engine.OpenDevices(false);
  EXPECT_NE(dynamic_cast<KorvaExt::StandAlonePlugin::CDummyAudioSession*>(engine.GetSession()), nullptr);

  ChooseJackDevice(engine, 128);
  engine.OpenDevices(false);
  ASSERT_NE(dynamic_cast<Korva::Audio::IOPortAudioImpl::CAudioSession*>(engine.GetSession()), nullptr);
  EXPECT_EQ(engine.GetSubSystemName(), "JACK Audio Connection Kit");
  EXPECT_EQ(engine.GetSession()->GetInputsCount(), 2);
  EXPECT_EQ(engine.GetSession()->GetOutputsCount(), 2);
  engine.GetEngineControl().SetPlaying(true);
  engine.StartProcessing();
  EXPECT_TRUE(engine.IsRunning());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (log->blocks.load() < 50 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  engine.StopProcessing();
  EXPECT_GE(log->blocks.load(), 50);
  const int64_t position = engine.GetIOCallback().GetTransport().samplePosition;
  EXPECT_EQ(position, 128 * static_cast<int64_t>(log->blocks.load()));
  engine.CloseDevices();
  EXPECT_TRUE(audio.Terminate());
}

// A JACK server started after the program shows up at the next restart's
// rescan; picking its driver selects its device, the engine takes the
// server's rate, and JACK lists the client under the name it was given.
TEST(CAudioMIDIEngineJackTest, ALateServerIsFoundAndItsDeviceRateAndOurNameAreTaken)
{
  const std::string name = "korva-test-" + std::to_string(getpid());
  setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  Korva::Audio::IOPortAudioImpl::CAudioSystem audio;
  audio.SetJackClientName("Trellion Test");
  CFakeMIDISystem midi;
  auto pluginLog = std::make_shared<STestPluginLog>();
  CTestCellPlugin plugin(STestPluginShape{}, pluginLog);
  CErrorLog log;
  CAudioMIDIEngine engine(audio, midi, &log);
  engine.SetAudioProcessor(&plugin);
  engine.InitializeDevices();
  const auto jackIndex = [&] {
    auto& list = audio.GetSubSystems();
    for (int index = 0; index < list.GetCount(); ++index)
      if (list.GetAt(index)->GetName() != nullptr && std::string(list.GetAt(index)->GetName()).find("JACK") == 0)
        return index;
    return -1;
  };
  ASSERT_EQ(jackIndex(), -1) << "no server yet";

  CJackServer server(48000, 256, 2);
  ASSERT_TRUE(server.IsRunning());
  ASSERT_EQ(server.GetName(), name);
  ASSERT_TRUE(engine.RescanAudioDevices());
  const int jack = jackIndex();
  ASSERT_GE(jack, 0) << "the rescan finds the server";
  EXPECT_FALSE(engine.RescanAudioDevices()) << "PortAudio's JACK host API cannot be shut down safely";

  ASSERT_EQ(engine.GetSampleRate(), 44100.0);
  engine.SetSubSystemIndex(jack);
  EXPECT_EQ(engine.GetInputDeviceIndex(), 0);
  EXPECT_EQ(engine.GetOutputDeviceIndex(), 0);
  engine.OpenDevices(false);
  ASSERT_NE(dynamic_cast<Korva::Audio::IOPortAudioImpl::CAudioSession*>(engine.GetSession()), nullptr);
  EXPECT_EQ(engine.GetSampleRate(), 48000.0);
  EXPECT_EQ(engine.GetSession()->GetSampleRate(), 48000.0);
  engine.StartProcessing();
  ASSERT_TRUE(WaitFor([&] { return pluginLog->blocks.load() > 10; }, std::chrono::seconds(10)));
  FILE* ports = popen("jack_lsp 2>/dev/null", "r");
  ASSERT_NE(ports, nullptr);
  std::string listed;
  char line[512];
  while (std::fgets(line, sizeof line, ports) != nullptr)
    listed += line;
  pclose(ports);
  EXPECT_NE(listed.find("Trellion Test:"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("PortAudio"), std::string::npos) << listed;
  engine.StopProcessing();
  engine.CloseDevices();
  EXPECT_TRUE(log.errors.empty()) << log.errors.front();
  EXPECT_TRUE(audio.Terminate());
}

// The server dies while the engine plays through it: the engine notices
// (the log says so, IsRunning turns false and the state event fires), and
// stopping, restarting and closing all answer at once rather than waiting
// for a server that is gone. PortAudio cannot be terminated after that in
// this process, so this test comes last.
TEST(CAudioMIDIEngineJackTest, AServerThatDiesUnderTheStreamIsNoticedAndStoppingIsBounded)
{
  CJackServer server(48000, 256, 2);
  ASSERT_TRUE(server.IsRunning());
  Korva::Audio::IOPortAudioImpl::CAudioSystem audio;
  CFakeMIDISystem midi;
  auto pluginLog = std::make_shared<STestPluginLog>();
  CTestCellPlugin plugin(STestPluginShape{}, pluginLog);
  CErrorLog log;
  CAudioMIDIEngine engine(audio, midi, &log);
  engine.SetAudioProcessor(&plugin);
  engine.InitializeDevices();
  ChooseJackDevice(engine, 256);
  engine.OpenDevices(false);
  ASSERT_NE(dynamic_cast<Korva::Audio::IOPortAudioImpl::CAudioSession*>(engine.GetSession()), nullptr);
  engine.StartProcessing();
  ASSERT_TRUE(WaitFor([&] { return pluginLog->blocks.load() > 10; }, std::chrono::seconds(10)));
  ASSERT_TRUE(engine.IsRunning());
  struct SCounter : Korva::Core::ICommand
  {
    void Execute() override { ++count; }
    int count = 0;
  } stateEvents;
  engine.GetStateChangedEvent().AddListener(&stateEvents);

  server.Stop();
  EXPECT_TRUE(WaitFor(
      [&] {
        engine.DeliverBlockEvents();
        return !log.errors.empty();
      },
      std::chrono::seconds(5)));
  EXPECT_FALSE(engine.IsRunning());
  EXPECT_EQ(engine.GetIOLatency(), 0.0);
  EXPECT_EQ(stateEvents.count, 1);
  engine.GetStateChangedEvent().RemoveListener(&stateEvents);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].find("The audio device stopped (JACK Audio Connection Kit: system)"), std::string::npos)
      << log.errors[0];
  // "Restart Audio Engine" cannot reach a server started anew in this run:
  // the log does not send the user there.
  EXPECT_NE(log.errors[0].find("quit and start the program again"), std::string::npos) << log.errors[0];
  EXPECT_EQ(log.errors[0].find("Restart Audio Engine"), std::string::npos) << log.errors[0];

  // What quit and "Restart Audio Engine" do; a hang here would last ten
  // minutes, so the test gives up on it after a while. Nothing asks
  // PortAudio's JACK client, whose server is gone, to open a stream again:
  // PortAudio would say its failure on stderr, where no log takes it.
  ::testing::internal::CaptureStderr();
  auto stopping = std::async(std::launch::async, [&] {
    const auto started = std::chrono::steady_clock::now();
    engine.StopProcessing();
    engine.RestartDevices();
    engine.StopProcessing();
    engine.CloseDevices();
    return std::chrono::steady_clock::now() - started;
  });
  if (stopping.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
  {
    ADD_FAILURE() << "stopping the engine waits for the dead server";
    std::_Exit(1);
  }
  EXPECT_LT(stopping.get(), std::chrono::seconds(3));
  engine.RestartDevices();
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed.find("pa_jack.c"), std::string::npos) << printed;
  // The reopening found no server: said in the log, and nothing runs.
  EXPECT_FALSE(engine.IsRunning());
  EXPECT_GE(log.errors.size(), 2u);

  // A server started anew cannot be reached in this run ("Restart Audio
  // Engine" rescans first): the log says what the user can do instead.
  engine.RestartDevices();
  log.errors.clear();
  EXPECT_FALSE(engine.RescanAudioDevices());
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].find("quit and start the program again"), std::string::npos) << log.errors[0];
}
} // namespace
