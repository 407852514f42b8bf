// The product's VST3 component over the real grid, called the way hosts
// really call it: blocks of every length up to the announced maximum (none,
// one frame, odd lengths, the maximum itself, many short ones after a long
// one), with built-in effects, Debian's 3 Band EQ and our VST2 test
// plug-in (a latency of its own) in the cells; processing stopped and started again; and each new
// latency told through restartComponent.
#include "Common/KorvaExt/HostCallCases.h"
#include "Common/KorvaExt/VST3Plugin/CRestartRecorder.h"

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/VST3Host/Module/TVST3Object.h"
#include "KorvaExt/VST3Plugin/CVST3Controller.h"
#include "KorvaExt/VST3Plugin/CVST3Plug.h"
#include "Products/Trellion/TrellionLayout.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
using KorvaExt::VST3Plugin::CVST3Plug;
using KorvaExt::VST3Plugin::Testing::CRestartRecorder;
using namespace KorvaExt::Testing;
namespace Grid = PluginsFilters::Grid;

constexpr int32 kMaxBlock = 256;
const bool g_testPluginFolderListed = ListTestPluginFolder();

struct SReleaser
{
  void operator()(CVST3Plug* plug) const { plug->release(); }
};

// The effect deliverable's component with the host's buffers: one main
// bus of two channels each way.
class CHostedComponent
{
public:
  CHostedComponent()
  {
    Korva::Audio::Plugin::PluginCreationRecord record;
    Korva::Audio::Plugin::ResetPluginCreationRecord(record);
    FillProductRecord(record);
    m_plug.reset(new CVST3Plug(record));
    for (int c = 0; c < 2; ++c)
    {
      m_inputPointers[c] = m_in[static_cast<size_t>(c)].data();
      m_outputPointers[c] = m_out[static_cast<size_t>(c)].data();
    }
    m_inputBus.numChannels = 2;
    m_inputBus.channelBuffers32 = m_inputPointers;
    m_outputBus.numChannels = 2;
    m_outputBus.channelBuffers32 = m_outputPointers;
    m_data.processMode = kRealtime;
    m_data.symbolicSampleSize = kSample32;
    m_data.numInputs = 1;
    m_data.numOutputs = 1;
    m_data.inputs = &m_inputBus;
    m_data.outputs = &m_outputBus;
  }

  CVST3Plug& Plug() { return *m_plug; }
  void Setup(double rate, int32 maxBlock)
  {
    if (m_active)
    {
      ASSERT_EQ(m_plug->setProcessing(false), kResultOk);
      ASSERT_EQ(m_plug->setActive(false), kResultOk);
    }
    ProcessSetup setup{kRealtime, kSample32, maxBlock, rate};
    ASSERT_EQ(m_plug->setupProcessing(setup), kResultOk);
    ASSERT_EQ(m_plug->setActive(true), kResultOk);
    ASSERT_EQ(m_plug->setProcessing(true), kResultOk);
    m_active = true;
  }
  // What hosts do when the transport stops and starts again.
  void Restart()
  {
    ASSERT_EQ(m_plug->setProcessing(false), kResultOk);
    ASSERT_EQ(m_plug->setProcessing(true), kResultOk);
  }
  Korva::Audio::Plugin::CAudioPluginInternalsBase& Internals() { return m_plug->GetInternals(); }
  // One block of frames from the position on; its output is appended.
  tresult Block(int32 frames, bool silent, std::vector<std::vector<float>>* rendered)
  {
    for (size_t c = 0; c < 2; ++c)
      for (int32 k = 0; k < frames; ++k)
        m_in[c][static_cast<size_t>(k)] = silent ? 0.0f : HostCallSignal(static_cast<int>(c), m_position + k);
    m_data.numSamples = frames;
    const Korva::Testing::CAllocationCounter allocations;
    const tresult result = m_plug->process(m_data);
    m_blockAllocations += allocations.GetThreadAllocations();
    EXPECT_EQ(result, kResultOk) << frames;
    m_position += frames;
    if (rendered != nullptr)
    {
      rendered->resize(2);
      for (size_t c = 0; c < 2; ++c)
        (*rendered)[c].insert((*rendered)[c].end(), m_out[c].begin(), m_out[c].begin() + frames);
    }
    return result;
  }
  // What the blocks allocated on the calling thread, the host's audio
  // thread, since the last call.
  int64_t TakeBlockAllocations() { return std::exchange(m_blockAllocations, 0); }
  void Settle(int blocks, int32 frames)
  {
    for (int i = 0; i < blocks; ++i)
      Block(frames, true, nullptr);
    m_position = 0;
  }

private:
  std::unique_ptr<CVST3Plug, SReleaser> m_plug;
  bool m_active = false;
  std::vector<std::vector<float>> m_in = std::vector<std::vector<float>>(2, std::vector<float>(kMaxBlock));
  std::vector<std::vector<float>> m_out = std::vector<std::vector<float>>(2, std::vector<float>(kMaxBlock));
  float* m_inputPointers[2] = {};
  float* m_outputPointers[2] = {};
  AudioBusBuffers m_inputBus{};
  AudioBusBuffers m_outputBus{};
  ProcessData m_data{};
  int64_t m_position = 0;
  int64_t m_blockAllocations = 0;
};

class CVST3PlugHostCallsTest : public ::testing::Test
{
protected:
  CVST3PlugHostCallsTest() : control(Korva::Tests::ResetVST2TestPlugin()) {}

  void FillGrid(CHostedComponent& component)
  {
    component.Setup(48000.0, kMaxBlock);
    FillTestGrid(component.Internals(), control);
  }
  VST2Test::SControl& control;
};

TEST_F(CVST3PlugHostCallsTest, BlocksOfAnyLengthGiveTheSamplesOfFixedBlocksWithoutAllocating)
{
  CHostedComponent fixed;
  CHostedComponent varying;
  FillGrid(fixed);
  FillGrid(varying);
  ExpectAnyBlockLengthsRenderAsTheMaximum(fixed, varying, kMaxBlock, [](CHostedComponent& host) { host.Restart(); });
}

// Processing started again starts from silence: nothing played before
// comes out after, neither from the cells nor from the delay lines that
// line the rows up behind the test plug-in's latency.
TEST_F(CVST3PlugHostCallsTest, ProcessingStartedAgainStartsFromSilence)
{
  CHostedComponent component;
  FillGrid(component);
  for (int block = 0; block < 8; ++block)
    component.Block(kMaxBlock, false, nullptr);
  component.Restart();
  std::vector<std::vector<float>> rendered;
  for (int block = 0; block < 8; ++block)
    component.Block(kMaxBlock, true, &rendered);
  ExpectSilence(rendered);
}

// PRE, the slowest row and POST add up; each new total reaches the host
// once, as kLatencyChanged, and getLatencySamples answers it.
TEST_F(CVST3PlugHostCallsTest, ACellWithLatencyTellsTheHostTheGridsNewTotal)
{
  CHostedComponent component;
  component.Setup(48000.0, kMaxBlock);
  Korva::Audio::VST3Host::TVST3Ptr<CRestartRecorder> handler(new CRestartRecorder());
  ASSERT_EQ(component.Plug().GetController().setComponentHandler(handler.Get()), kResultOk);
  component.Settle(2, kMaxBlock);
  component.Plug().OnTimer();
  ASSERT_EQ(component.Plug().getLatencySamples(), 0u);
  const int before = handler->Count(kLatencyChanged);
  for (const SLatencyStep& step : kLatencySteps)
  {
    SCOPED_TRACE(step.total);
    control.config.initialDelay = step.delay;
    PutVSTCell(component.Internals(), step.cell, Korva::Tests::VST2TestPluginPath());
    component.Settle(2, kMaxBlock);
    component.Plug().OnTimer();
    EXPECT_EQ(component.Plug().getLatencySamples(), static_cast<uint32>(step.total));
  }
  EXPECT_EQ(handler->Count(kLatencyChanged) - before, kLatencyChanges) << "one restart for each new total";
  component.Plug().GetController().setComponentHandler(nullptr);
}

} // namespace
