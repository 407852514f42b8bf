// A hosted VST3 plug-in's latency as the host serves it: read when the
// processor is built and prepared, and again on the update thread after the
// plug-in reports a change (restartComponent with kLatencyChanged), from
// wherever the report comes; a block never asks the plug-in.
#include "Common/Korva/Audio/VST3Host/VST3TestModules.h"

#include "Support/CQueueInvoker.h"
#include "Support/TestAudioStreams.h"

#include "Korva/Audio/VST3Host/Values/CVST3PluginAdapter.h"
#include "Korva/System/Threads/CThreadRole.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace Korva::Testing::VST3 {
namespace {
using namespace Audio::VST3Host;

constexpr int kBlock = 64;
constexpr int kInitialLatency = 5;

enum class EReportFrom
{
  kUpdateThread, // between blocks, where the controller lives
  kOtherThread,  // a plug-in's own worker
  kBlock,        // the plug-in's process call, on the audio thread
};

class VST3LatencyReportTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    STestModule module = STestModule::Open();
    ASSERT_NE(module.control, nullptr);
    m_control = module.control;
    m_control->config.latency = kInitialLatency;
    std::string error;
    m_adapter = CVST3PluginAdapter::Open(KORVA_VST3_TEST_BUNDLE, module.ComponentId().toTUID(), &error);
    ASSERT_NE(m_adapter, nullptr) << error;
    ASSERT_NE(m_control->lastHandler, nullptr);
    Processor().SetUpdateThread(&m_updateThread);
    Audio::Plugin::ProcessingSettings settings;
    settings.maxBlockSize = kBlock;
    Processor().Initialize(settings, 48000.0);
    Processor().Start();
  }
  void TearDown() override
  {
    if (m_adapter)
      Processor().Stop();
    m_adapter.reset();
  }

  CVST3AudioProcessor& Processor() { return m_adapter->GetVST3Processor(); }
  int Queries()
  {
    const std::lock_guard<std::mutex> guard(m_control->log.lock);
    return m_control->log.latencyQueries;
  }
  std::thread::id LastQueryThread()
  {
    const std::lock_guard<std::mutex> guard(m_control->log.lock);
    return m_control->log.lastLatencyThread;
  }
  // One block as the audio thread runs it: an impulse at sample 0; the
  // first output channel.
  std::vector<float> Block()
  {
    const System::CThreadRoleScope audio(System::kAudioRole);
    CTestAudioStreams inputs(2, kBlock);
    CTestAudioStreams outputs(2, kBlock);
    inputs.Fill([](int, int k) { return k == 0 ? 1.0f : 0.0f; });
    RunBlock(Processor(), inputs, outputs, kBlock);
    std::vector<float> samples;
    for (int k = 0; k < kBlock; ++k)
      samples.push_back(outputs.Get(0, k));
    return samples;
  }
  void Report(EReportFrom from)
  {
    switch (from)
    {
    case EReportFrom::kUpdateThread:
      m_control->lastHandler->restartComponent(Steinberg::Vst::kLatencyChanged);
      break;
    case EReportFrom::kOtherThread:
      std::thread([this] { m_control->lastHandler->restartComponent(Steinberg::Vst::kLatencyChanged); }).join();
      break;
    case EReportFrom::kBlock:
      m_control->reportLatencyInProcess = true;
      (void)Block();
      break;
    }
  }
  // The update timer (20 ms, on the message loop) posts the pass to the
  // update thread, which runs it here.
  void RunUpdatePass()
  {
    ASSERT_TRUE(m_updateThread.WaitForCommand());
    m_updateThread.RunAll();
  }

  STestControl* m_control = nullptr;
  COwnThreadQueueInvoker m_updateThread;
  std::unique_ptr<CVST3PluginAdapter> m_adapter;
};

TEST_F(VST3LatencyReportTest, ReportsAreReadOnTheUpdateThreadAndBlocksNeverAskThePlugIn)
{
  EXPECT_EQ(Processor().GetLatency(), kInitialLatency);
  struct SCase
  {
    const char* name;
    EReportFrom from;
    bool readAtOnce;
  } cases[] = {
      {"update thread", EReportFrom::kUpdateThread, true},
      {"other thread", EReportFrom::kOtherThread, false},
      {"the plug-in's block", EReportFrom::kBlock, false},
  };
  int latency = kInitialLatency;
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const int before = Queries();
    const int old = latency;
    latency += 7;
    m_control->liveLatency = latency;
    Report(c.from);
    if (!c.readAtOnce)
    {
      EXPECT_EQ(Processor().GetLatency(), old) << "served before the update pass read it";
      EXPECT_EQ(Queries(), before);
      ASSERT_NO_FATAL_FAILURE(RunUpdatePass());
    }
    EXPECT_EQ(Processor().GetLatency(), latency);
    EXPECT_EQ(Queries(), before + 1);
    EXPECT_EQ(LastQueryThread(), std::this_thread::get_id());
    for (int block = 0; block < 20; ++block)
      (void)Block();
    EXPECT_EQ(Queries(), before + 1) << "a block asked the plug-in for its latency";
    EXPECT_EQ(Processor().GetLatency(), latency);
  }
}

// Bypassed by the host (the module offers no bypass parameter), the output
// is the input delayed by the latency: the block after the report already
// delays by the new one.
TEST_F(VST3LatencyReportTest, TheBlockAfterTheReportDelaysTheBypassByTheNewLatency)
{
  Processor().SetBypass(true);
  const auto impulseAt = [](const std::vector<float>& samples) {
    for (size_t k = 0; k < samples.size(); ++k)
      if (samples[k] != 0.0f)
        return static_cast<int>(k);
    return -1;
  };
  EXPECT_EQ(impulseAt(Block()), kInitialLatency);
  m_control->liveLatency = 23;
  Report(EReportFrom::kUpdateThread);
  EXPECT_EQ(impulseAt(Block()), 23);
  m_control->liveLatency = 2;
  Report(EReportFrom::kOtherThread);
  ASSERT_NO_FATAL_FAILURE(RunUpdatePass());
  EXPECT_EQ(impulseAt(Block()), 2);
}

} // namespace
} // namespace Korva::Testing::VST3
