// The engine on the machine's PortAudio with a JACK server of the test's own
// (dummy driver): on first launch with more than one driver type it runs
// without a device; a setup naming the JACK driver and its device opens a
// real stream that drives the processor at the block size asked.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Korva/Audio/IO/PortAudio/CAudioSession.h"
#include "Korva/Audio/IO/PortAudio/CAudioSystem.h"
#include "Korva/Serialization/CXmlDataObject.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"
#include "KorvaExt/StandAlonePlugin/Engine/CDummyAudioSession.h"
#include "Support/CJackServer.h"
#include "Support/CTestCellPlugin.h"
#include "FakeDeviceSystems.h"

namespace {
using namespace Korva::Testing;
using KorvaExt::StandAlonePlugin::CAudioMIDIEngine;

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

  Korva::Serialization::CXmlDataObject setup("Config", 0);
  ASSERT_TRUE(engine.WriteSetup(setup));
  setup.WriteString("subSystemName", "JACK");
  setup.WriteString("inputDeviceName", "system");
  setup.WriteString("outputDeviceName", "system");
  setup.WriteInt("bufferSize", 128);
  setup.WriteDouble("sampleRate", 48000.0);
  ASSERT_TRUE(engine.ReadSetup(setup));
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
} // namespace
