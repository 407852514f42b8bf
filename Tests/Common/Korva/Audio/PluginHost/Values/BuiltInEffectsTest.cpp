#include "Korva/Audio/PluginHost/Values/BuiltInEffects.h"

#include "BuiltInCatalogue.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/BuiltInPlugins.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Support/CScriptedTransport.h"
#include "Support/TestAudioStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace Korva::Audio::PluginHost {
namespace {

using Testing::kCatalogue;
using Testing::kGainId;
using Testing::kPluginInterface;
using Testing::kTitle;
using Testing::SCatalogueEntry;
using Testing::TestName;

std::unique_ptr<Plugin::IAudioPlugin> Create(const char* classId, const char* interfaceId = kPluginInterface)
{
  return std::unique_ptr<Plugin::IAudioPlugin>(
      static_cast<Plugin::IAudioPlugin*>(Runtime::CreateObject(classId, interfaceId)));
}

// A factory that holds the Gain's key before the catalogue runs.
class CEarlierFactory : public Runtime::IObjectFactory
{
public:
  void* CreateObject(const char*, const char*) override { return nullptr; }
};

// The ids are part of the saved format: each must create its effect, as it
// names itself.
TEST(BuiltInEffectsTest, EachClassIdCreatesItsEffect)
{
  (void)RegisterBuiltInEffects(kTitle, 8);
  for (const SCatalogueEntry& c : kCatalogue)
  {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(IsBuiltInPlugin(c.classId)) << "a stored cell may create it";
    const auto plugin = Create(c.classId);
    ASSERT_NE(plugin, nullptr);
    EXPECT_STREQ(plugin->GetProductInfo().GetName(), c.name);
    EXPECT_STREQ(plugin->GetProductInfo().GetVersion(), c.version);
    EXPECT_EQ(plugin->GetProductInfo().GetProductCode(), c.productCode);
  }
}

TEST(BuiltInEffectsTest, EveryEntryRegisters)
{
  EXPECT_TRUE(RegisterBuiltInEffects(kTitle, 8));
  EXPECT_TRUE(RegisterBuiltInEffects(kTitle, 8)) << "the same answer again";
}

TEST(BuiltInEffectsTest, KeysAreComparedExactly)
{
  (void)RegisterBuiltInEffects(kTitle, 8);
  const char* lpFilter = "{EB4EC801-CB38-42DA-A28C-C38656960246}";
  EXPECT_NE(Create(lpFilter), nullptr);
  EXPECT_EQ(Create(lpFilter, "{E900AD5C-B0A3-480F-A963-328411029EE6}"), nullptr) << "upper-case F";
  EXPECT_EQ(Create(lpFilter, "{00000000-0000-0000-0000-000000000000}"), nullptr);
  EXPECT_EQ(Create("{eb4ec801-cb38-42da-a28c-c38656960246}"), nullptr) << "lower-case class id";
}

TEST(BuiltInEffectsTest, CreationsAreIndependent)
{
  (void)RegisterBuiltInEffects(kTitle, 8);
  auto first = Create(kGainId);
  auto second = Create(kGainId);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(&first->GetAudioProcessor(), &second->GetAudioProcessor());
  first.reset();
  EXPECT_STREQ(second->GetProductInfo().GetName(), "Gain");
}

// A key held by another factory keeps that factory; the other entries still
// register and the catalogue says not all of them did.
TEST(BuiltInEffectsTest, ATakenKeyStaysWithItsHolder)
{
  if (IsBuiltInPlugin(kGainId))
    GTEST_SKIP() << "the catalogue ran earlier in this process";
  CEarlierFactory earlier;
  ASSERT_TRUE(Runtime::RegisterObjectFactory(kGainId, kPluginInterface, &earlier));
  EXPECT_FALSE(RegisterBuiltInEffects(kTitle, 8));
  EXPECT_EQ(Runtime::GetObjectFactory(kGainId, kPluginInterface), &earlier);
  EXPECT_NE(Create("{73303067-352C-4BCE-9ED8-E23511221F4C}"), nullptr) << "Level registered";
  EXPECT_FALSE(RegisterBuiltInEffects(kTitle, 8)) << "a second call registers nothing new";
  Runtime::UnregisterObjectFactory(kGainId, kPluginInterface);
}

// A host sends NaN to every input parameter of every effect ("Bypass"
// included): each keeps its value, and the effect goes on sounding, its
// output finite on every channel.
class EveryBuiltInEffect : public testing::TestWithParam<SCatalogueEntry>
{
protected:
  static constexpr int kBlock = 256;
  static constexpr double kRate = 44100.0;

  void SetUp() override
  {
    (void)RegisterBuiltInEffects(kTitle, 8);
    m_plugin = Create(GetParam().classId);
    ASSERT_NE(m_plugin, nullptr);
    Plugin::ProcessingSettings settings;
    settings.maxBlockSize = kBlock;
    Processor().Initialize(settings, kRate);
    Processor().Start();
    const DSP::IIOConfiguration& io = Processor().GetCurrentIOConfiguration();
    m_inputs.Resize(std::max(io.GetInputsInfo().GetCount(), 1), kBlock);
    m_outputs.Resize(std::max(io.GetOutputsInfo().GetCount(), 1), kBlock);
    m_transport.playing = true;
  }
  void TearDown() override
  {
    if (m_plugin != nullptr)
      Processor().Stop();
  }

  Plugin::IAudioProcessor& Processor() { return m_plugin->GetAudioProcessor(); }
  int InputParamsCount()
  {
    const Plugin::IAudioProcessor::CConstParams* outputs = Processor().GetConstOutputParameters();
    return Processor().GetParameters().GetCount() - (outputs != nullptr ? outputs->GetCount() : 0);
  }
  // A block of noise; false when an output sample is not finite.
  bool RunBlock()
  {
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    m_inputs.Fill([&](int, int) { return noise(m_random); });
    Testing::ProcessBlock(Processor(), m_inputs, m_outputs, kBlock, m_transport);
    for (int channel = 0; channel < m_outputs.GetChannels(); ++channel)
      for (float sample : m_outputs.Channel(channel))
        if (!std::isfinite(sample))
          return false;
    return true;
  }

  std::unique_ptr<Plugin::IAudioPlugin> m_plugin;
  Testing::CTestAudioStreams m_inputs{1, kBlock};
  Testing::CTestAudioStreams m_outputs{1, kBlock};
  Testing::CScriptedTransport m_transport{kRate};
  std::mt19937 m_random{7};
};

TEST_P(EveryBuiltInEffect, ANaNParameterValueIsRefusedAndTheOutputStaysFinite)
{
  ASSERT_TRUE(RunBlock());
  Plugin::IAudioProcessor::CParams& params = Processor().GetParameters();
  const int count = InputParamsCount();
  std::vector<double> before;
  for (int index = 0; index < count; ++index)
    before.push_back(params.GetAt(index)->GetValue());
  for (int index = 0; index < count; ++index)
    Processor().SetParameterValueAt(index, 0, std::numeric_limits<double>::quiet_NaN());
  for (int index = 0; index < count; ++index)
    EXPECT_EQ(params.GetAt(index)->GetValue(), before[static_cast<size_t>(index)])
        << params.GetAt(index)->GetInfo().GetName();
  for (int block = 0; block < 8; ++block)
    ASSERT_TRUE(RunBlock()) << "block " << block;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryBuiltInEffect, testing::ValuesIn(kCatalogue), TestName);

} // namespace
} // namespace Korva::Audio::PluginHost

namespace Korva::Audio::PluginHost {
namespace {
// Effects at their defaults, no parameter touched: the host's block size is
// only how the audio is delivered, and must not change what is heard. The
// Gain, without state, is the reference.
class BuiltInEffectBlockSize : public testing::TestWithParam<SCatalogueEntry>
{
protected:
  static constexpr double kRate = 44100.0;
  static constexpr int kMaxBlock = 256;

  std::vector<std::vector<float>> Run(const std::vector<std::vector<float>>& input, int block)
  {
    (void)RegisterBuiltInEffects(kTitle, 8);
    const auto plugin = Create(GetParam().classId);
    if (plugin == nullptr)
      return {};
    Plugin::IAudioProcessor& processor = plugin->GetAudioProcessor();
    Plugin::ProcessingSettings settings;
    settings.maxBlockSize = kMaxBlock;
    processor.Initialize(settings, kRate);
    processor.Start();
    const int channels = processor.GetCurrentIOConfiguration().GetInputsInfo().GetCount();
    Testing::CTestAudioStreams inputs(channels, block);
    Testing::CTestAudioStreams outputs(channels, block);
    Testing::CScriptedTransport transport(kRate);
    transport.playing = true;
    const int length = static_cast<int>(input[0].size());
    std::vector<std::vector<float>> output(static_cast<size_t>(channels));
    for (int start = 0; start + block <= length; start += block)
    {
      inputs.Fill([&](int channel, int k) { return input[static_cast<size_t>(channel) % input.size()][start + k]; });
      Testing::ProcessBlock(processor, inputs, outputs, block, transport);
      for (int channel = 0; channel < channels; ++channel)
      {
        const std::vector<float> samples = outputs.Channel(channel);
        output[static_cast<size_t>(channel)].insert(output[static_cast<size_t>(channel)].end(), samples.begin(),
                                                    samples.end());
      }
    }
    processor.Stop();
    return output;
  }
};

TEST_P(BuiltInEffectBlockSize, DefaultsSoundTheSameInBlocksOf1And64And256)
{
  // No frame of the input is silent: a silent block of an effect that has
  // not sounded yet (or whose tail has ended) is skipped without advancing
  // the effect's own time (the Reverb's LFO, the Pitch Bender's fade of its
  // wet path), and a block of 1 frame is silent far more often than one of
  // 256. That skipping is the idle rule of the filter base; everything else
  // must not depend on the block size.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> magnitude(0.01f, 0.5f);
  std::bernoulli_distribution negative(0.5);
  std::vector<std::vector<float>> input(2, std::vector<float>(256 * 40));
  for (auto& channel : input)
    for (float& sample : channel)
      sample = negative(random) ? -magnitude(random) : magnitude(random);
  const auto reference = Run(input, 256);
  for (const int block : {1, 64})
  {
    const auto output = Run(input, block);
    ASSERT_EQ(output.size(), reference.size());
    const Testing::SLargestDifference largest = Testing::LargestDifference(output, reference);
    EXPECT_EQ(largest.value, 0.0) << "blocks of " << block << ", at sample " << largest.sample;
  }
}

const SCatalogueEntry kBlockSizeEffects[] = {
    {kGainId, "Gain", "2.0", 13},
    {"{74B23332-66DA-47B6-886D-74A832F21900}", "Reverb", "1.2", 13},
    {"{83D3D1F2-0378-408D-A9E9-2438554BA070}", "Pitch Bender", "1.0", 13},
};

INSTANTIATE_TEST_SUITE_P(Catalogue, BuiltInEffectBlockSize, testing::ValuesIn(kBlockSizeEffects), TestName);
} // namespace
} // namespace Korva::Audio::PluginHost
