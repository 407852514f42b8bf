// Every built-in effect, as the product creates it, at the sample rates hosts
// run at and with its parameters at their ends: what comes out stays finite
// and within what the effect's job allows, goes quiet after the tail without
// denormals, does not depend on the rate the instance ran at before, and
// recovers from a non-finite block a hosted plug-in may hand it.
#include "Korva/Audio/PluginHost/Values/BuiltInEffects.h"

#include "BuiltInCatalogue.h"

#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Support/CScriptedTransport.h"
#include "Support/CountingAllocator.h"
#include "Support/TestAudioStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Korva::Audio::PluginHost {
namespace {

using Testing::kCatalogue;
using Testing::kPluginInterface;
using Testing::kTitle;
using Testing::SCatalogueEntry;
using Testing::TestName;

using Channel = std::vector<float>;
using Channels = std::vector<Channel>;

constexpr double kRates[] = {8000.0, 22050.0, 44100.0, 96000.0, 192000.0, 384000.0};
constexpr int kBlocks[] = {1, 64, 4096, 37};
constexpr int kMaxBlock = 4096;
constexpr int kChannels = 2;
// Samples of each test signal; the tail of silence after them is longer.
constexpr int kSegment = 1024;
// The longest tail waited for before the tail is looked at (in samples).
constexpr int kLongestTail = 1 << 13;

// One effect as the product makes it, stereo where it has two channels or
// more, driven block by block.
class CEffectRig
{
public:
  CEffectRig(const char* classId, double sampleRate)
      : m_plugin(static_cast<Plugin::IAudioPlugin*>(Runtime::CreateObject(classId, kPluginInterface)))
  {
    if (m_plugin != nullptr)
      Start(sampleRate);
  }
  ~CEffectRig()
  {
    if (m_plugin != nullptr)
      Processor().Stop();
  }

  bool IsValid() const { return m_plugin != nullptr; }
  Plugin::IAudioProcessor& Processor() { return m_plugin->GetAudioProcessor(); }

  // Stops, prepares at the rate (parameters kept) and starts again.
  void ChangeRate(double sampleRate)
  {
    Processor().Stop();
    Start(sampleRate, false);
  }

  int InputParamsCount()
  {
    const Plugin::IAudioProcessor::CConstParams* outputs = Processor().GetConstOutputParameters();
    return Processor().GetParameters().GetCount() - (outputs != nullptr ? outputs->GetCount() : 0);
  }
  const DataModel::Objects::IConstParamInfo& Info(int index)
  {
    return Processor().GetParameters().GetAt(index)->GetInfo();
  }
  void Set(int index, double value) { Processor().SetParameterValueAt(index, 0, value); }
  // Every parameter but "Bypass" at its default, but for the given values.
  void SetAll(const std::vector<std::pair<int, double>>& values)
  {
    for (int index = 0; index < InputParamsCount(); ++index)
      if (std::string_view(Info(index).GetName()) != "Bypass")
        Set(index, Info(index).GetDefault());
    for (const auto& [index, value] : values)
      Set(index, value);
  }

  int GetInputs() const { return m_inputs.GetChannels(); }
  int GetOutputs() const { return m_outputs.GetChannels(); }

  // The input (one vector per input channel, all the same length) cut into
  // blocks of the given size; the output channels joined.
  Channels Run(const Channels& input, int block)
  {
    Channels output(static_cast<size_t>(GetOutputs()), Channel(input.empty() ? 0 : input[0].size()));
    RunInto(input, block, output);
    return output;
  }
  // The same into output channels of the input's length.
  void RunInto(const Channels& input, int block, Channels& output)
  {
    const int length = input.empty() ? 0 : static_cast<int>(input[0].size());
    for (int start = 0; start < length; start += block)
    {
      const int count = std::min(block, length - start);
      for (int channel = 0; channel < GetInputs(); ++channel)
      {
        std::copy_n(input[static_cast<size_t>(channel)].begin() + start, count,
                    m_inputs.Stream(channel).GetWriteData());
      }
      Korva::Testing::ProcessBlock(Processor(), m_inputs, m_outputs, count, m_transport);
      for (int channel = 0; channel < GetOutputs(); ++channel)
      {
        const DSP::IAudioStream& stream = *m_outputs.Streams().GetAt(channel);
        if (stream.IsSilent())
          std::fill_n(output[static_cast<size_t>(channel)].begin() + start, count, 0.0f);
        else
          std::copy_n(stream.GetReadData(), count, output[static_cast<size_t>(channel)].begin() + start);
      }
    }
  }

private:
  void Start(double sampleRate, bool toDefaults = true)
  {
    Plugin::ProcessingSettings settings;
    settings.maxBlockSize = kMaxBlock;
    settings.resetToDefaults = toDefaults;
    Processor().Initialize(settings, sampleRate);
    const DSP::IIOConfiguration& io = Processor().GetCurrentIOConfiguration();
    const int inputs = std::min(io.GetInputsInfo().GetCount(), kChannels);
    const int outputs = std::min(io.GetOutputsInfo().GetCount(), kChannels);
    settings.inputChannels = inputs;
    settings.outputChannels = outputs;
    Processor().Initialize(settings, sampleRate);
    Processor().Start();
    m_inputs.Resize(std::max(inputs, 1), kMaxBlock);
    m_outputs.Resize(std::max(outputs, 1), kMaxBlock);
    m_transport = Korva::Testing::CScriptedTransport(sampleRate);
    m_transport.playing = true;
  }

  std::unique_ptr<Plugin::IAudioPlugin> m_plugin;
  Korva::Testing::CTestAudioStreams m_inputs{1, kMaxBlock};
  Korva::Testing::CTestAudioStreams m_outputs{1, kMaxBlock};
  Korva::Testing::CScriptedTransport m_transport{44100.0};
};

// The test signals one after the other, each kSegment long: silence, an
// impulse, full-scale noise, DC at full scale and a full-scale sine at 0.49
// of the rate; the two channels differ.
Channels MakeProgram(int channels, unsigned seed)
{
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  Channels program(static_cast<size_t>(channels), Channel(5 * kSegment, 0.0f));
  for (int channel = 0; channel < channels; ++channel)
  {
    Channel& samples = program[static_cast<size_t>(channel)];
    const float sign = channel % 2 == 0 ? 1.0f : -1.0f;
    samples[kSegment] = sign;
    for (int k = 2 * kSegment; k < 3 * kSegment; ++k)
      samples[k] = noise(random);
    for (int k = 3 * kSegment; k < 4 * kSegment; ++k)
      samples[k] = sign;
    const double step = 2.0 * std::numbers::pi * 0.49;
    for (int k = 4 * kSegment; k < 5 * kSegment; ++k)
      samples[k] = static_cast<float>(std::sin(step * k + channel));
  }
  return program;
}

Channels Silence(int channels, int samples)
{
  return Channels(static_cast<size_t>(std::max(channels, 1)), Channel(static_cast<size_t>(samples), 0.0f));
}

struct SSetting
{
  std::string name;
  std::vector<std::pair<int, double>> values;
};

// What a setting sounded like, reduced to what is checked.
struct SRunResult
{
  bool finite = true;
  double peak = 0.0;
  // The loudest sample of the last stretch of the silence after the
  // signals.
  double tailEnd = 0.0;
  // Whether the silence outlasted the tail and latency the effect reports.
  bool tailWaited = false;
  bool tailSubnormal = false;
};

double Peak(const Channels& output, size_t from, size_t to, SRunResult& result)
{
  double peak = 0.0;
  for (const Channel& channel : output)
    for (size_t k = from; k < std::min(to, channel.size()); ++k)
    {
      const float sample = channel[k];
      result.finite = result.finite && std::isfinite(sample);
      result.tailSubnormal = result.tailSubnormal || std::fpclassify(sample) == FP_SUBNORMAL;
      peak = std::max(peak, std::fabs(double(sample)));
    }
  return peak;
}

bool IsBypass(const DataModel::Objects::IConstParamInfo& info)
{
  return std::string_view(info.GetName()) == "Bypass";
}

// The defaults, every parameter alone at each end, and all of them at their
// minimum, at their maximum and alternately at one end and the other.
std::vector<SSetting> Settings(CEffectRig& rig)
{
  std::vector<SSetting> settings = {{"defaults", {}}};
  std::vector<std::pair<int, double>> allMin;
  std::vector<std::pair<int, double>> allMax;
  for (int index = 0; index < rig.InputParamsCount(); ++index)
  {
    const DataModel::Objects::IConstParamInfo& info = rig.Info(index);
    if (IsBypass(info))
      continue;
    const std::string name = info.GetName();
    settings.push_back({name + " at its minimum", {{index, info.GetMin()}}});
    settings.push_back({name + " at its maximum", {{index, info.GetMax()}}});
    allMin.emplace_back(index, info.GetMin());
    allMax.emplace_back(index, info.GetMax());
  }
  std::vector<std::pair<int, double>> alternate;
  for (size_t index = 0; index < allMin.size(); ++index)
    alternate.push_back(index % 2 == 0 ? allMax[index] : allMin[index]);
  settings.push_back({"all at their minimum", allMin});
  settings.push_back({"all at their maximum", allMax});
  settings.push_back({"alternately at their maximum and minimum", alternate});
  return settings;
}

// The gain a setting may give a full-scale signal: every gain, boost or
// peak it sets in dB added up, plus 60 dB for resonances.
double AllowedPeak(CEffectRig& rig, const SSetting& setting)
{
  double decibels = 60.0;
  for (int index = 0; index < rig.InputParamsCount(); ++index)
  {
    if (std::string_view(rig.Info(index).GetUnit()) != "dB")
      continue;
    double value = rig.Info(index).GetDefault();
    for (const auto& [set, setValue] : setting.values)
      if (set == index)
        value = setValue;
    decibels += std::max(value, 0.0);
  }
  return std::pow(10.0, decibels / 20.0);
}

// A loop gain of 1 at the end of a "Feedback" range sustains what is in the
// loop for ever, by design: such a setting is only held to finite output
// that does not grow.
bool Sustains(CEffectRig& rig, const SSetting& setting)
{
  for (const auto& [index, value] : setting.values)
    if (std::string_view(rig.Info(index).GetName()).find("Feedback") != std::string_view::npos &&
        std::fabs(value) >= 99.0)
      return true;
  return false;
}

constexpr int kWindow = 1024;

SRunResult RunSetting(CEffectRig& rig, int block, const SSetting& setting)
{
  SRunResult result;
  rig.SetAll(setting.values);
  rig.Processor().Reset();
  const Channels output = rig.Run(MakeProgram(rig.GetInputs(), 3), block);
  result.peak = Peak(output, 0, output[0].size(), result);
  const int tail = rig.Processor().GetTailSize();
  const int latency = std::max(rig.Processor().GetLatency(), 0);
  result.tailWaited = tail >= 0 && tail + latency <= kLongestTail;
  const int wait = std::min(std::max(tail, 0) + latency, kLongestTail) + 4 * kWindow;
  const Channels after = rig.Run(Silence(rig.GetInputs(), wait), kMaxBlock);
  // What the latency held back comes out in the silence.
  result.peak = std::max(result.peak, Peak(after, 0, static_cast<size_t>(wait - kWindow), result));
  result.tailSubnormal = false;
  result.tailEnd = Peak(after, static_cast<size_t>(wait - kWindow), static_cast<size_t>(wait), result);
  return result;
}

class BuiltInEffectExtremes : public testing::TestWithParam<SCatalogueEntry>
{
protected:
  void SetUp() override { (void)RegisterBuiltInEffects(kTitle, 8); }
};

TEST_P(BuiltInEffectExtremes, EverySettingAtEveryRateStaysFiniteBoundedAndDiesAway)
{
  CEffectRig probe(GetParam().classId, 44100.0);
  ASSERT_TRUE(probe.IsValid());
  const std::vector<SSetting> settings = Settings(probe);
  int failures = 0;
  size_t run = 0;
  for (double rate : kRates)
  {
    CEffectRig rig(GetParam().classId, rate);
    for (const SSetting& setting : settings)
    {
      const int block = kBlocks[run++ % std::size(kBlocks)];
      const SRunResult result = RunSetting(rig, block, setting);
      const bool sustains = Sustains(rig, setting);
      std::string fault;
      if (!result.finite)
        fault = "a sample that is not finite";
      else if (!sustains && result.peak > AllowedPeak(rig, setting))
        fault = "a peak of " + std::to_string(result.peak) + " above " + std::to_string(AllowedPeak(rig, setting));
      else if (result.tailSubnormal)
        fault = "subnormal samples in the tail";
      else if (result.tailWaited && result.tailEnd > 1e-5 && result.tailEnd > result.peak)
        fault = "a tail growing to " + std::to_string(result.tailEnd) + " from " + std::to_string(result.peak);
      if (!fault.empty() && failures++ < 8)
        ADD_FAILURE() << setting.name << " at " << rate << " Hz in blocks of " << block << ": " << fault;
    }
  }
  EXPECT_EQ(failures, 0);
}

// A hosted plug-in before the effect may hand it a block with NaN and
// infinities in it. Once its input is clean again the effect must sound
// again within its tail: state the bad samples reached (filters, delay
// lines, envelopes) must not hold them for ever.
TEST_P(BuiltInEffectExtremes, RecoversFromANonFiniteBlock)
{
  CEffectRig rig(GetParam().classId, 44100.0);
  ASSERT_TRUE(rig.IsValid());
  const int inputs = rig.GetInputs();
  (void)rig.Run(MakeProgram(inputs, 5), 256);
  Channels poisoned = MakeProgram(inputs, 6);
  for (Channel& channel : poisoned)
  {
    channel[2 * kSegment + 10] = std::numeric_limits<float>::quiet_NaN();
    channel[2 * kSegment + 20] = std::numeric_limits<float>::infinity();
    channel[3 * kSegment + 30] = -std::numeric_limits<float>::infinity();
  }
  {
    // Recovering is done on the audio thread: nothing is allocated.
    Channels output(static_cast<size_t>(rig.GetOutputs()), Channel(poisoned[0].size()));
    Korva::Testing::CAllocationCounter counter;
    rig.RunInto(poisoned, 256, output);
    EXPECT_EQ(counter.GetThreadAllocations(), 0);
  }
  // Clean input for as long as the effect says it takes to forget.
  const int tail = rig.Processor().GetTailSize();
  const int forget = std::min(std::max(tail, 0), 44100 * 10) + std::max(rig.Processor().GetLatency(), 0) + 4096;
  const Channels clean = MakeProgram(inputs, 7);
  for (int done = 0; done < forget; done += static_cast<int>(clean[0].size()))
    (void)rig.Run(clean, 256);
  const Channels output = rig.Run(clean, 256);
  for (size_t channel = 0; channel < output.size(); ++channel)
    for (size_t k = 0; k < output[channel].size(); ++k)
      ASSERT_TRUE(std::isfinite(output[channel][k])) << "channel " << channel << " sample " << k;
}

// Preparing at a new rate starts the effect afresh: an instance that ran at
// another rate sounds like a new one.
TEST_P(BuiltInEffectExtremes, ARateChangeLeavesNoStaleState)
{
  for (double rate : {8000.0, 96000.0, 384000.0})
  {
    SCOPED_TRACE(rate);
    CEffectRig fresh(GetParam().classId, rate);
    CEffectRig moved(GetParam().classId, 44100.0);
    ASSERT_TRUE(fresh.IsValid() && moved.IsValid());
    (void)moved.Run(MakeProgram(moved.GetInputs(), 8), 256);
    moved.ChangeRate(rate);
    const Channels program = MakeProgram(fresh.GetInputs(), 9);
    const Channels expected = fresh.Run(program, 256);
    const Channels actual = moved.Run(program, 256);
    ASSERT_EQ(actual.size(), expected.size());
    const Testing::SLargestDifference largest = Testing::LargestDifference(actual, expected);
    EXPECT_LE(largest.value, 1e-6) << "at sample " << largest.sample;
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BuiltInEffectExtremes, testing::ValuesIn(kCatalogue), TestName);

// The Gain's ends and its default do what they say at every rate: x dB
// gives x dB.
TEST(BuiltInGainExtremes, AGainOfXDecibelsGivesXDecibels)
{
  (void)RegisterBuiltInEffects(kTitle, 8);
  for (double rate : kRates)
  {
    CEffectRig rig(Testing::kGainId, rate);
    ASSERT_TRUE(rig.IsValid());
    int gain = -1;
    for (int index = 0; index < rig.InputParamsCount(); ++index)
      if (std::string_view(rig.Info(index).GetName()) == "Gain")
        gain = index;
    ASSERT_GE(gain, 0);
    for (double decibels : {rig.Info(gain).GetMin(), rig.Info(gain).GetDefault(), rig.Info(gain).GetMax()})
    {
      SCOPED_TRACE(std::to_string(decibels) + " dB at " + std::to_string(rate) + " Hz");
      rig.Set(gain, decibels);
      Channels input(static_cast<size_t>(rig.GetInputs()), Channel(4096, 0.01f));
      (void)rig.Run(input, 4096);
      const Channels output = rig.Run(input, 4096);
      for (const Channel& channel : output)
        EXPECT_NEAR(20.0 * std::log10(std::fabs(double(channel.back())) / 0.01), decibels, 1e-3);
    }
  }
}

} // namespace
} // namespace Korva::Audio::PluginHost
