// The product's effect as its VST2 entry builds it, called the way hosts
// really call a plug-in: blocks of every length up to the announced maximum
// (none, one frame, odd lengths, the maximum itself, many short ones after
// a long one), sample-rate and block-size changes between a suspend and a
// resume, with a grid of built-in effects, Debian's 3 Band EQ and our test
// plug-in (with a latency of its own) in its cells. Deterministic content
// gives the same samples however the host cuts the blocks.

#include "CFakeAudioMaster.h"

#include "Common/KorvaExt/HostCallCases.h"

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "KorvaExt/VSTPlugin/CVSTPlug.h"
#include "KorvaExt/VSTPlugin/VSTPluginEntry.h"
#include "Products/Trellion/TrellionLayout.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KorvaExt::VSTPlugin {
namespace {
using Testing::CFakeAudioMaster;
using namespace KorvaExt::Testing;
namespace Grid = PluginsFilters::Grid;

constexpr int kMaxBlock = 256;
const bool g_testPluginFolderListed = ListTestPluginFolder();

// One instance of the effect under the fake host, with the host's buffers:
// every channel the effect announces.
class CHostedEffect
{
public:
  CHostedEffect()
      : m_effect(CreateVSTPlugInstance(&CFakeAudioMaster::Callback, MakeUniqueID("1kh1"), &FillProductRecord))
  {
    if (m_effect == nullptr)
      return;
    // The test ticks by hand.
    CVSTPlug::FromEffect(m_effect)->StopTimer();
    m_in.assign(static_cast<size_t>(m_effect->numInputs), std::vector<float>(kMaxBlock));
    m_out.assign(static_cast<size_t>(m_effect->numOutputs), std::vector<float>(kMaxBlock));
    for (auto& channel : m_in)
      m_inputs.push_back(channel.data());
    for (auto& channel : m_out)
      m_outputs.push_back(channel.data());
    Call(VST2::effOpen);
  }
  ~CHostedEffect()
  {
    if (m_effect != nullptr)
      Call(VST2::effClose);
  }
  CHostedEffect(const CHostedEffect&) = delete;
  CHostedEffect& operator=(const CHostedEffect&) = delete;

  VST2::AEffect* Effect() const { return m_effect; }
  CVSTPlug& Plug() const { return *CVSTPlug::FromEffect(m_effect); }
  intptr_t Call(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
  {
    return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
  }
  // What a host does before playing, and when its settings change.
  void Setup(float rate, int maxBlock)
  {
    Call(VST2::effMainsChanged, 0, 0);
    Call(VST2::effSetSampleRate, 0, 0, nullptr, rate);
    Call(VST2::effSetBlockSize, 0, maxBlock);
    Call(VST2::effMainsChanged, 0, 1);
  }
  Korva::Audio::Plugin::CAudioPluginInternalsBase& Internals() const { return Plug().GetInternals(); }
  // One block of frames from the absolute sample position on; its output
  // samples are appended channel after channel.
  void Block(int frames, bool silent, std::vector<std::vector<float>>* rendered)
  {
    for (size_t c = 0; c < m_in.size(); ++c)
      for (int k = 0; k < frames; ++k)
        m_in[c][static_cast<size_t>(k)] = silent ? 0.0f : HostCallSignal(static_cast<int>(c), m_position + k);
    const Korva::Testing::CAllocationCounter allocations;
    m_effect->processReplacing(m_effect, m_inputs.data(), m_outputs.data(), frames);
    m_blockAllocations += allocations.GetThreadAllocations();
    m_position += frames;
    if (rendered == nullptr)
      return;
    rendered->resize(m_out.size());
    for (size_t c = 0; c < m_out.size(); ++c)
      (*rendered)[c].insert((*rendered)[c].end(), m_out[c].begin(), m_out[c].begin() + frames);
  }
  // Blocks of silence, which leave every delay line and filter empty, then
  // the position starts again at 0.
  void Settle(int blocks, int frames)
  {
    for (int i = 0; i < blocks; ++i)
      Block(frames, true, nullptr);
    m_position = 0;
  }
  void Tick() { Plug().OnTimer(); }
  // What the blocks allocated on the calling thread, the host's audio
  // thread, since the last call.
  int64_t TakeBlockAllocations() { return std::exchange(m_blockAllocations, 0); }

private:
  VST2::AEffect* m_effect = nullptr;
  std::vector<std::vector<float>> m_in;
  std::vector<std::vector<float>> m_out;
  std::vector<float*> m_inputs;
  std::vector<float*> m_outputs;
  int64_t m_position = 0;
  int64_t m_blockAllocations = 0;
};

class CVSTPlugHostCallsTest : public ::testing::Test
{
protected:
  CVSTPlugHostCallsTest() : control(Korva::Tests::ResetVST2TestPlugin()) {}

  void FillGrid(CHostedEffect& effect)
  {
    effect.Setup(48000.0f, kMaxBlock);
    FillTestGrid(effect.Internals(), control);
  }
  // Whether the test plug-in was told the rate since the log was cleared.
  bool TestPluginToldRate(float rate) const
  {
    for (int i = 0; i < std::min(control.state.callCount, VST2Test::kMaxLog); ++i)
      if (control.state.calls[i].opcode == VST2::effSetSampleRate && control.state.calls[i].opt == rate)
        return true;
    return false;
  }
  CFakeAudioMaster host;
  VST2Test::SControl& control;
};

TEST_F(CVSTPlugHostCallsTest, BlocksOfAnyLengthGiveTheSamplesOfFixedBlocksWithoutAllocating)
{
  CHostedEffect fixed;
  CHostedEffect varying;
  ASSERT_NE(fixed.Effect(), nullptr);
  ASSERT_NE(varying.Effect(), nullptr);
  FillGrid(fixed);
  FillGrid(varying);
  // A resume, as hosts suspend and resume before they play.
  ExpectAnyBlockLengthsRenderAsTheMaximum(fixed, varying, kMaxBlock,
                                          [](CHostedEffect& host) { host.Setup(48000.0f, kMaxBlock); });
}

// A bounce (the host answers kVstProcessLevelOffline) renders what the
// same blocks give in real time.
TEST_F(CVSTPlugHostCallsTest, AnOfflineRenderGivesTheSamplesOfARealtimeOne)
{
  const auto render = [this](int32_t level) {
    host.processLevel = level;
    CHostedEffect effect;
    EXPECT_NE(effect.Effect(), nullptr);
    FillGrid(effect);
    for (int block = 0; block < 4; ++block)
      effect.Block(kMaxBlock, false, nullptr);
    effect.Setup(48000.0f, kMaxBlock);
    return RenderBlocks(effect, kHostBlockLengths, 24000);
  };
  const auto realtime = render(VST2::kVstProcessLevelRealtime);
  const int asked = host.processLevelRequests;
  const auto offline = render(VST2::kVstProcessLevelOffline);
  EXPECT_GT(host.processLevelRequests, asked);
  ExpectSameSamples(offline, realtime);
}

// The host tells a new rate or maximum only between a suspend and a resume;
// after 44.1 kHz, 96 kHz with a smaller maximum, then 48 kHz again, the
// grid and every cell play as an effect set up at 48 kHz from the start.
TEST_F(CVSTPlugHostCallsTest, RateAndBlockSizeChangesLeaveTheGridAsIfSetUpThatWay)
{
  CHostedEffect fresh;
  CHostedEffect changed;
  ASSERT_NE(fresh.Effect(), nullptr);
  ASSERT_NE(changed.Effect(), nullptr);
  FillGrid(fresh);
  FillGrid(changed);
  control.state.callCount = 0;
  changed.Setup(44100.0f, kMaxBlock);
  changed.Settle(4, kMaxBlock);
  changed.Block(kMaxBlock, false, nullptr);
  changed.Setup(96000.0f, 64);
  changed.Settle(4, 64);
  changed.Block(64, false, nullptr);
  EXPECT_TRUE(TestPluginToldRate(44100.0f));
  EXPECT_TRUE(TestPluginToldRate(96000.0f)) << "the hosted plug-in plays at the host's rate";
  changed.Setup(48000.0f, kMaxBlock);
  fresh.Settle(16, kMaxBlock);
  changed.Settle(16, kMaxBlock);
  constexpr int kFrames = 24000;
  ExpectSameSamples(RenderBlocks(changed, kHostBlockLengths, kFrames), RenderBlocks(fresh, {kMaxBlock}, kFrames));
}

// A resume starts from silence: nothing played before the suspend comes
// out after it, neither from the cells nor from the delay lines that line
// the rows and the dry signal up behind the test plug-in's latency.
TEST_F(CVSTPlugHostCallsTest, AResumeStartsFromSilence)
{
  CHostedEffect effect;
  ASSERT_NE(effect.Effect(), nullptr);
  FillGrid(effect);
  for (int block = 0; block < 8; ++block)
    effect.Block(kMaxBlock, false, nullptr);
  effect.Setup(48000.0f, kMaxBlock);
  std::vector<std::vector<float>> rendered;
  for (int block = 0; block < 8; ++block)
    effect.Block(kMaxBlock, true, &rendered);
  ExpectSilence(rendered);
}

// A cell that brings a latency changes the total the host compensates:
// PRE, the slowest row and POST add up, and the host hears of it through
// audioMasterIOChanged with initialDelay already updated.
TEST_F(CVSTPlugHostCallsTest, ACellWithLatencyTellsTheHostTheGridsNewTotal)
{
  CHostedEffect effect;
  ASSERT_NE(effect.Effect(), nullptr);
  effect.Setup(48000.0f, kMaxBlock);
  effect.Settle(2, kMaxBlock);
  effect.Tick();
  ASSERT_EQ(effect.Effect()->initialDelay, 0);
  const int before = host.ioChanged.load();
  for (const SLatencyStep& step : kLatencySteps)
  {
    SCOPED_TRACE(step.total);
    control.config.initialDelay = step.delay;
    PutVSTCell(effect.Internals(), step.cell, Korva::Tests::VST2TestPluginPath());
    effect.Settle(2, kMaxBlock);
    effect.Tick();
    EXPECT_EQ(effect.Effect()->initialDelay, step.total);
  }
  EXPECT_EQ(host.ioChanged.load() - before, kLatencyChanges) << "one report for each new total";
}

// A state whose cell holds a plug-in that tells its latency only from
// inside its first block (it sets initialDelay while it processes, then
// calls audioMasterIOChanged): the first block after the state already
// lines the other row up behind it, sample for sample as the same state
// whose plug-in tells its latency at once, and the host is told the new
// total after that block.
TEST_F(CVSTPlugHostCallsTest, AStateWhosePluginTellsItsLatencyInItsFirstBlockIsLinedUpInThatBlock)
{
  constexpr int kDelay = 1200;
  std::string chunk;
  {
    CHostedEffect source;
    ASSERT_NE(source.Effect(), nullptr);
    source.Setup(48000.0f, kMaxBlock);
    PutVSTCell(source.Internals(), Grid::GridCell(Grid::CRow(0), Grid::CColumn(1)), Korva::Tests::VST2TestPluginPath());
    void* data = nullptr;
    const intptr_t size = source.Call(VST2::effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    chunk.assign(static_cast<const char*>(data), static_cast<size_t>(size));
  }
  const auto render = [&](bool toldInFirstBlock) {
    control.config.initialDelay = toldInFirstBlock ? 0 : kDelay;
    control.state.nextInitialDelay = toldInFirstBlock ? kDelay : -1;
    CHostedEffect effect;
    effect.Setup(48000.0f, kMaxBlock);
    effect.Settle(2, kMaxBlock);
    EXPECT_EQ(effect.Call(VST2::effSetChunk, 0, static_cast<intptr_t>(chunk.size()), chunk.data()), 1);
    std::vector<std::vector<float>> rendered;
    effect.Block(kMaxBlock, false, &rendered);
    effect.Tick();
    EXPECT_EQ(effect.Effect()->initialDelay, kDelay);
    for (int block = 1; block < 8; ++block)
      effect.Block(kMaxBlock, false, &rendered);
    return rendered;
  };
  const auto toldAtOnce = render(false);
  ExpectSameSamples(render(true), toldAtOnce);
}

} // namespace
} // namespace KorvaExt::VSTPlugin
