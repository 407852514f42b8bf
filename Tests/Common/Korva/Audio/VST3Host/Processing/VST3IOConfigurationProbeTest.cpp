/*
 * Tests which bus layouts ProbeIOConfigurations finds and how it remembers them. The fixture
 * writes the buses and an acceptance policy into the test module's control record, creates an
 * instance and probes it; the plug-in's answers decide what is listed, and its log counts the
 * setBusArrangements calls. Index 0 of a result is the default layout, with the accepted ones
 * after it. Results are kept by class id, so a probe that should really run needs an id of its
 * own.
 */
#include "Common/Korva/Audio/VST3Host/VST3TestModules.h"

#include "Korva/Audio/VST3Host/Processing/VST3IOConfigurationProbe.h"

#include <gtest/gtest.h>

namespace Korva::Testing::VST3 {
namespace {
using namespace Audio::VST3Host;
using KorvaTests::VST3::EArrangements;
using KorvaTests::VST3::SBus;

// In each row the number of set bits equals the channel count, except that -1 gives none. Rows
// such as 11 (0x7ff) and 31 are simply that many lowest bits.
TEST(DefaultSpeakerArrangement, PublishedArrangementsAndTheLowestSpeakers)
{
  const std::pair<int, uint64_t> cases[] = {
      {0, 0x0},       {1, 0x80000},   {2, 0x3},        {3, 0x7},         {4, 0x107},
      {5, 0x37},      {6, 0x3f},      {7, 0x13f},      {8, 0xff},        {9, 0x2d037},
      {10, 0x2d03f},  {11, 0x7ff},    {12, 0xfff},     {24, 0x7307ffff}, {31, 0x7fffffff},
      {64, ~0ull},    {-1, 0x0},
  };
  for (const auto& [channels, arrangement] : cases)
    EXPECT_EQ(DefaultSpeakerArrangement(channels), arrangement) << channels;
}

class VST3IOConfigurationProbeTest : public ::testing::Test
{
protected:
  // Open resets the control record, so the configuration is written after it, and before Create,
  // so that the instance is made with these buses in place.
  const CVST3ProcessInfo* Probe(const std::string& classId, std::vector<SBus> inputs, std::vector<SBus> outputs,
                                EArrangements policy, int maxChannels)
  {
    m_module = STestModule::Open();
    m_module.control->config.inputs = std::move(inputs);
    m_module.control->config.outputs = std::move(outputs);
    m_module.control->config.arrangements = policy;
    m_module.control->config.maxChannelsPerBus = maxChannels;
    m_instance = SInstance::Create(*m_module.module);
    return ProbeIOConfigurations(classId, m_instance.component.Get(), m_instance.processor.Get());
  }
  int SetCalls()
  {
    std::lock_guard<std::mutex> guard(m_module.control->log.lock);
    return m_module.control->log.setBusArrangementsCalls;
  }
  static std::pair<int, int> Channels(const CVST3ProcessInfo& info, int index)
  {
    const auto* configuration = info.GetIOConfigurations().GetAt(index);
    return {configuration->GetInputsInfo().GetCount(), configuration->GetOutputsInfo().GetCount()};
  }

  STestModule m_module;
  SInstance m_instance;
};

TEST_F(VST3IOConfigurationProbeTest, StereoEffectListsTheDefaultThenEveryAcceptedLayoutOnce)
{
  const CVST3ProcessInfo* info = Probe("probe-stereo", {SBus{2, true, "In"}}, {SBus{2, true, "Out"}},
                                       EArrangements::kMainsMatch, 8);
  ASSERT_NE(info, nullptr);
  // All 16 * 16 = 256 pairs are tried, and the policy with its limit of 8 takes the 8 where both
  // counts are equal. With the default in front that makes 9, and 2 in, 2 out appears at index 0
  // and again at index 2.
  EXPECT_EQ(SetCalls(), 16 * 16);
  ASSERT_EQ(info->GetConfigurationsCount(), 9);
  EXPECT_EQ(info->GetDefaultIOConfigurationIndex(), 0);
  EXPECT_EQ(Channels(*info, 0), std::make_pair(2, 2));
  for (int k = 1; k <= 8; ++k)
    EXPECT_EQ(Channels(*info, k), std::make_pair(k, k));
  // The overall input count is that of the widest layout, not of the default.
  EXPECT_EQ(info->GetInputsInfo().GetCount(), 8);
  EXPECT_STREQ(info->GetIOConfigurations().GetAt(3)->GetInputBusesInfo().GetAt(0)->GetName(), "In");
  // A set holds the input buses first and then the outputs, so [0] is In and [1] is Out.
  const auto* set = info->GetArrangementSet(1);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ((*set)[0].arrangement, Steinberg::Vst::SpeakerArr::kMono);
  EXPECT_TRUE((*set)[1].active);
}

// The main-only configuration of a side-chain effect: stored with the side
// chain empty when the plug-in takes that, else with the full arrangement set
// again and the side chain inactive, else not at all.
TEST_F(VST3IOConfigurationProbeTest, SideChainEffectTriesTheMainBusAlone)
{
  struct SCase
  {
    const char* classId;
    EArrangements policy;
    bool mainOnlyListed;
    uint64_t sideChainArrangement;
  } cases[] = {
      {"probe-sidechain-empty", EArrangements::kMainsMatch, true, 0x0},
      {"probe-sidechain-full", EArrangements::kNoEmptyAux, true, 0x80000},
      {"probe-sidechain-none", EArrangements::kRefuseAll, false, 0},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.classId);
    const CVST3ProcessInfo* info =
        Probe(c.classId, {SBus{2, true, "Main"}, SBus{2, true, "Side"}}, {SBus{2, true, "Out"}}, c.policy, 2);
    ASSERT_NE(info, nullptr);
    // 16 x 16 x 4 x 2 = 2048 combinations: side chains get 1 to 4 channels,
    // each with the main bus alone; a refused main-only layout whose full
    // layout was taken (m = n <= 2, a <= 2) sets the full one again. The
    // first such (a mono side chain) is the one listed.
    EXPECT_EQ(SetCalls(), 16 * 16 * 4 * 2 + (c.policy == EArrangements::kNoEmptyAux ? 4 : 0));
    // The search starts at 1 to pass over the default, and asks for 2 input channels because a
    // mono main bus may be listed alone as well.
    int mainOnly = -1;
    for (int i = 1; i < info->GetConfigurationsCount(); ++i)
      if (info->GetIOConfigurations().GetAt(i)->GetInputBusesInfo().GetCount() == 1 && Channels(*info, i).first == 2)
        mainOnly = i;
    EXPECT_EQ(mainOnly >= 0, c.mainOnlyListed);
    if (mainOnly < 0)
    {
      EXPECT_EQ(info->GetConfigurationsCount(), 1);
      continue;
    }
    // The set keeps an entry for the side chain, [1], even though the configuration lists one
    // input bus.
    const auto& set = *info->GetArrangementSet(mainOnly);
    EXPECT_TRUE(set[0].active);
    EXPECT_FALSE(set[1].active);
    EXPECT_EQ(set[1].arrangement, c.sideChainArrangement);
  }
}

TEST_F(VST3IOConfigurationProbeTest, ManyBusesTryTwoAuxiliaryChannelsAtMost)
{
  const std::vector<SBus> three(3, SBus{2, true, "Bus"});
  const CVST3ProcessInfo* info = Probe("probe-three-by-three", three, three, EArrangements::kAny, 8);
  ASSERT_NE(info, nullptr);
  for (int i = 0; i < info->GetConfigurationsCount(); ++i)
    for (const auto& entry : *info->GetArrangementSet(i))
    {
      // A set has six entries, three inputs and then three outputs, so 0 and 3 are the main buses
      // and are passed over. Set bits stand for channels. The default at i = 0 is not held to the
      // limit of 2.
      if (&entry != &(*info->GetArrangementSet(i))[0] && &entry != &(*info->GetArrangementSet(i))[3])
      {
        EXPECT_LE(__builtin_popcountll(entry.arrangement), i == 0 ? 8 : 2);
      }
    }
  // 16 x 16 x 2 x 2 combinations, each with the 8 partial layouts.
  EXPECT_EQ(SetCalls(), 16 * 16 * 2 * 2 * 9);
}

TEST_F(VST3IOConfigurationProbeTest, InstrumentWithoutInputsTriesNoInputChannels)
{
  const CVST3ProcessInfo* info = Probe("probe-instrument", {}, {SBus{2, true, "Out"}}, EArrangements::kAny, 2);
  ASSERT_NE(info, nullptr);
  // With no input bus only the 16 output counts are tried; 1 and 2 are taken, and the default
  // makes 3.
  EXPECT_EQ(SetCalls(), 16);
  ASSERT_EQ(info->GetConfigurationsCount(), 3);
  EXPECT_EQ(Channels(*info, 1), std::make_pair(0, 1));
  EXPECT_EQ(Channels(*info, 2), std::make_pair(0, 2));
}

TEST_F(VST3IOConfigurationProbeTest, AKnownClassIsNotProbedAgain)
{
  const CVST3ProcessInfo* first =
      Probe("probe-cached", {SBus{2, true, "In"}}, {SBus{2, true, "Out"}}, EArrangements::kMainsMatch, 2);
  const int probedClasses = GetProbedClassesCount();
  SInstance second = SInstance::Create(*m_module.module);
  // Reset clears the count of the first probe, and comes after Create, so the 0 below covers the
  // second probe alone.
  m_module.control->Reset();
  EXPECT_EQ(ProbeIOConfigurations("probe-cached", second.component.Get(), second.processor.Get()), first);
  EXPECT_EQ(SetCalls(), 0);
  // Compared with the count before, since other tests in the process may add classes too.
  EXPECT_EQ(GetProbedClassesCount(), probedClasses);
  // A null component gives null even for a class already known.
  EXPECT_EQ(ProbeIOConfigurations("probe-cached", nullptr, second.processor.Get()), nullptr);
}
} // namespace
} // namespace Korva::Testing::VST3
