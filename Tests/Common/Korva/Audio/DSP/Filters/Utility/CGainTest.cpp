#include "Korva/Audio/DSP/Filters/Utility/CGain.h"

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Support/TestAudioStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace Korva::Audio::DSP::Filters {
namespace {

using Testing::CTestAudioStreams;

constexpr double kSampleRate = 48000.0;

struct CGainFixture
{
  explicit CGainFixture(int channels = 2, int block = 64) : gain(MakeCreate(channels)), input(channels, block),
                                                            output(channels, block)
  {
    FilterInitRecord init;
    init.applyDefaults = true;
    init.maxBlockSize = block;
    gain.Initialize(init, kSampleRate);
    variations.PrepareForFilter(gain, 2);
    variations.ResetForFilter(gain, 2);
    variations.Commit(true);
  }
  static CGain::Create MakeCreate(int channels)
  {
    CGain::Create create;
    create.channelsCount = channels;
    return create;
  }
  void SetGain(double decibels)
  {
    CFilterProperties properties;
    properties.InitFromFilter(gain);
    properties.GetInputParamsValues().SetValue(0, decibels);
    gain.SetProperties(properties);
  }
  // A block whose gain moves to end; the end set marks it changed only when
  // asked.
  void Automate(double end, int samples, bool markEnd = true)
  {
    variations.GetEnd().GetInputParamsValues().SetValue(0, end);
    variations.GetEnd().GetFlags(kInputParamsGroup).GetItem(0).SetDirty();
    variations.ComputeVariations(samples, nullptr, nullptr);
    if (!markEnd)
      variations.GetEnd().GetFlags(kInputParamsGroup).GetItem(0).ClearDirty();
    Process(samples, &variations);
    variations.Commit(true);
  }
  void Process(int samples, const IConstFilterPropertiesVariations* blockVariations = nullptr)
  {
    FilterProcessRecord record;
    record.inputs = &input.Streams();
    record.outputs = &output.Streams();
    record.samplesCount = samples;
    record.variations = blockVariations;
    gain.Process(record);
  }

  CGain gain;
  CTestAudioStreams input;
  CTestAudioStreams output;
  CFilterPropertiesVariations variations;
};

TEST(CGainTest, DefaultIsZeroClampedIntoTheRange)
{
  struct Case
  {
    double minimum, maximum, expected;
  } const cases[] = {{-60, 60, 0}, {6, 12, 6}, {-12, -6, -6}, {-40, 40, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.minimum);
    CGain::Create create;
    create.minimumGain = c.minimum;
    create.maximumGain = c.maximum;
    CGain gain(create);
    ASSERT_EQ(gain.GetInputParamsInfo().GetCount(), 1);
    EXPECT_EQ(gain.GetInputParamsInfo().GetAt(0)->GetDefault(), c.expected);
    EXPECT_EQ(gain.GetInputParamsInfo().GetAt(0)->GetMin(), c.minimum);
    EXPECT_STREQ(gain.GetInputParamsInfo().GetAt(0)->GetUnit(), "dB");
  }
}

TEST(CGainTest, OffersMainAndEveryNarrowerSymmetricConfiguration)
{
  CGain gain(CGainFixture::MakeCreate(8));
  const IProcessInfo& info = gain.GetProcessInfo();
  EXPECT_EQ(info.GetInputsInfo().GetCount(), 8);
  ASSERT_EQ(info.GetIOConfigurations().GetCount(), 8);
  EXPECT_EQ(info.GetIOConfigurations().GetAt(2)->GetOutputsInfo().GetCount(), 3);
  EXPECT_EQ(info.GetDefaultIOConfigurationIndex(), -1);
}

// A user that runs the gain with all its channels asks for the main
// configuration alone; the gain scales every channel as before.
TEST(CGainTest, TheMainConfigurationAloneStillScalesEveryChannel)
{
  CGain::Create create = CGainFixture::MakeCreate(8);
  create.mainConfigurationOnly = true;
  CGain gain(create);
  const IProcessInfo& info = gain.GetProcessInfo();
  EXPECT_EQ(info.GetInputsInfo().GetCount(), 8);
  EXPECT_EQ(info.GetOutputsInfo().GetCount(), 8);
  EXPECT_EQ(info.GetIOConfigurations().GetCount(), 0);
  FilterInitRecord init;
  init.maxBlockSize = 16;
  init.inputsCount = 8;
  init.outputsCount = 8;
  gain.Initialize(init, kSampleRate);
  EXPECT_EQ(gain.GetCurrentIOConfiguration().GetOutputsInfo().GetCount(), 8);
  CFilterProperties properties;
  properties.InitFromFilter(gain);
  properties.GetInputParamsValues().SetValue(0, -6.0);
  gain.SetProperties(properties);
  CTestAudioStreams input(8, 16);
  CTestAudioStreams output(8, 16);
  input.Fill([](int, int) { return 0.5f; });
  FilterProcessRecord record;
  record.inputs = &input.Streams();
  record.outputs = &output.Streams();
  record.samplesCount = 16;
  gain.Process(record);
  for (int channel = 0; channel < 8; ++channel)
    EXPECT_FLOAT_EQ(output.Get(channel, 15), 0.5f * static_cast<float>(Math::FunctionsLibrary::FromdB(-6.0)))
        << channel;
}

TEST(CGainTest, UnityWithoutAutomationCopiesExactly)
{
  CGainFixture f;
  f.input.Fill([](int c, int k) { return c == 0 ? 1e-40f : 0.25f * static_cast<float>(k); });
  f.Process(64);
  EXPECT_EQ(f.output.Get(0, 3), 1e-40f) << "the fast path copies, denormals included";
  EXPECT_EQ(f.output.Get(1, 9), 2.25f);
}

TEST(CGainTest, ConstantGainScalesAndFlushesTinyProducts)
{
  CGainFixture f;
  f.SetGain(-6.0);
  f.input.Fill([](int c, int) { return c == 0 ? 1e-38f : 0.5f; });
  f.Process(64);
  EXPECT_EQ(f.output.Get(0, 5), 0.0f);
  EXPECT_FLOAT_EQ(f.output.Get(1, 5), 0.5f * static_cast<float>(Math::FunctionsLibrary::FromdB(-6.0)));
}

// Every sample of the vector loops (in place and into other streams, with
// block lengths that end in each of their steps: the four-vector step, the
// single vector and the scalar tail) bit for bit against the product flushed
// one sample at a time: signed zeros, denormals, the normal boundary, NaN and
// infinities included.
TEST(CGainTest, ConstantGainMatchesTheSampleBySampleProductBitForBit)
{
  const float specials[] = {0.0f, -0.0f, 1e-40f, -1e-40f, 1.1754944e-38f, -1.1754944e-38f, 1.2e-38f,
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 0.7f, -3.5f};
  constexpr int kSpecials = static_cast<int>(sizeof(specials) / sizeof(specials[0]));
  auto sample = [&](int c, int k) { return k % 3 == 0 ? specials[(k / 3 + c) % kSpecials] : 0.01f * (k - 40 + c); };
  for (const int length : {7, 77, 256})
    for (const double decibels : {-6.0, -0.1, 0.1, 12.0})
      for (const bool inPlace : {false, true})
      {
        SCOPED_TRACE(testing::Message() << length << " samples, " << decibels << (inPlace ? " in place" : ""));
        CGainFixture f(2, length);
        f.SetGain(decibels);
        f.input.Fill(sample);
        FilterProcessRecord record;
        record.inputs = &f.input.Streams();
        record.outputs = inPlace ? &f.input.Streams() : &f.output.Streams();
        record.samplesCount = length;
        f.gain.Process(record);
        const float gain = static_cast<float>(Math::FunctionsLibrary::FromdB(decibels));
        for (int c = 0; c < 2; ++c)
          for (int k = 0; k < length; ++k)
          {
            const float product = sample(c, k) * gain;
            const float expected = std::fabs(product) < 1.1754944e-38f ? 0.0f : product;
            const float actual = inPlace ? f.input.Get(c, k) : f.output.Get(c, k);
            ASSERT_EQ(std::memcmp(&actual, &expected, sizeof(float)), 0) << "channel " << c << ", sample " << k;
          }
      }
}

TEST(CGainTest, RampStepsByOneFactorAndLandsOnItsTarget)
{
  CGainFixture f(1, 4096);
  f.SetGain(-40.0);
  f.variations.ResetForFilter(f.gain, 2);
  f.variations.GetStart().GetInputParamsValues().SetValue(0, -40.0);
  f.input.Fill([](int, int) { return 1.0f; });
  const int n = 4096;
  f.Automate(0.0, n);
  const double step = Math::FunctionsLibrary::FromdB(40.0 / n);
  EXPECT_NEAR(f.output.Get(0, 0), 0.01, 1e-7);
  EXPECT_NEAR(f.output.Get(0, 1001) / f.output.Get(0, 1000), step, 1e-6);
  EXPECT_NEAR(f.output.Get(0, n - 1), Math::FunctionsLibrary::FromdB(-40.0 / n), 1e-5);
  EXPECT_EQ(f.gain.GetLinearGain(), 1.0f);
}

TEST(CGainTest, RampLandsOnTargetWhenTheEndSetIsNotMarked)
{
  // Drivers that window a larger property set may hand the end value without
  // its flag; the next block must still start exactly on the target, not on
  // the rounded product of the steps.
  CGainFixture f(1, 4096);
  f.input.Fill([](int, int) { return 1.0f; });
  f.Automate(-17.3, 4096, false);
  EXPECT_EQ(f.gain.GetLinearGain(), static_cast<float>(Math::FunctionsLibrary::FromdB(-17.3)));
  f.Process(16);
  EXPECT_EQ(f.output.Get(0, 0), static_cast<float>(Math::FunctionsLibrary::FromdB(-17.3)));
}

TEST(CGainTest, NonFiniteGainsAreRefused)
{
  const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e6};
  for (double value : values)
  {
    SCOPED_TRACE(value);
    CGainFixture f;
    f.SetGain(-6.0);
    f.SetGain(value);
    EXPECT_EQ(f.gain.GetLinearGain(), static_cast<float>(Math::FunctionsLibrary::FromdB(-6.0)));
    f.input.Fill([](int, int) { return 0.5f; });
    f.Automate(value, 64);
    for (int k = 0; k < 64; ++k)
      ASSERT_TRUE(std::isfinite(f.output.Get(0, k))) << k;
    EXPECT_EQ(f.gain.GetLinearGain(), static_cast<float>(Math::FunctionsLibrary::FromdB(-6.0)));
  }
}

TEST(CGainTest, GainBeforeInitialisationIsIgnored)
{
  CGain gain(CGainFixture::MakeCreate(1));
  CFilterProperties properties;
  properties.InitFromFilter(gain);
  properties.GetInputParamsValues().SetValue(0, -20.0);
  gain.SetProperties(properties);
  EXPECT_EQ(gain.GetLinearGain(), 1.0f);
}

TEST(CGainTest, FrequencyResponseCurveFollowsTheGain)
{
  CGainFixture f;
  EXPECT_FALSE(f.gain.UpdateOutputData());
  f.SetGain(20.0);
  EXPECT_TRUE(f.gain.UpdateOutputData());
  EXPECT_TRUE(f.gain.GetOutputCurvesDirtyFlags().GetAt(0)->IsDirty());
  EXPECT_FALSE(f.gain.UpdateOutputData());
  EXPECT_NEAR(f.gain.GetOutputCurves().GetValue(0).Evaluate(1000.0), 10.0, 1e-5);
  EXPECT_EQ(f.gain.GetOutputCurves().GetValue(1).Evaluate(1000.0), 0.0);
  ASSERT_EQ(f.gain.GetOutputCurvesInfo().GetCount(), 2);
  EXPECT_STREQ(f.gain.GetOutputCurvesInfo().GetAt(0)->GetName(), "Frequency Response (Gain)");
}

TEST(CGainTest, SkipsBlocksWithFewerStreamsThanItsChannels)
{
  CGainFixture f(2);
  f.SetGain(-6.0);
  CTestAudioStreams narrow(1, 64);
  narrow.Fill([](int, int) { return 1.0f; });
  f.output.Fill([](int, int) { return 7.0f; });
  FilterProcessRecord record;
  record.inputs = &narrow.Streams();
  record.outputs = &f.output.Streams();
  record.samplesCount = 64;
  f.gain.Process(record);
  EXPECT_EQ(f.output.Get(0, 0), 7.0f);
}

// The Gain frames its blocks itself: a block after idle ones leaves it
// processing, as the base's frame does.
TEST(CGainTest, ABlockAfterIdleOnesMarksTheGainProcessing)
{
  CGainFixture f;
  f.SetGain(-6.0);
  FilterProcessRecord record;
  record.inputs = &f.input.Streams();
  record.outputs = &f.output.Streams();
  record.samplesCount = 64;
  (void)f.gain.ProcessIdle(record);
  (void)f.gain.ProcessIdle(record);
  ASSERT_TRUE(f.gain.IsIdle());
  ASSERT_EQ(f.gain.GetIdleSamples(), 128);
  f.gain.Process(record);
  EXPECT_FALSE(f.gain.IsIdle());
  EXPECT_EQ(f.gain.GetIdleSamples(), 0);
}

// A set of a class derived from the dynamic one, which a block's channel
// loop must not take for the dynamic set itself.
class CDerivedStreams : public CDynamicAudioStreams
{
};

// The sounding channel's sample k. Two statements, so that no compiler
// fuses the multiply and the subtraction: clang contracts "a * b - c" in one
// expression into a multiply-add, which runs unfused where the processor has
// no FMA but folds fused where the operands are constants, and the expected
// samples would then differ from the filled ones in the last bit.
float SoundingInput(int k)
{
  const float ramp = 0.01f * static_cast<float>(k);
  return ramp - 0.3f;
}

// The channels of an in-place block: the first sounds, the second is
// silent, the third holds a clear still pending (it reads as zeros).
void FillInPlaceChannels(CDynamicAudioStreams& streams, int channels, int samples)
{
  streams.SetSize(channels);
  for (int channel = 0; channel < channels; ++channel)
  {
    CDynamicAudioStream& stream = streams.GetItem(channel);
    stream.SetSize(samples);
    stream.SetSilent(false);
    float* data = stream.GetWriteData();
    for (int k = 0; k < samples; ++k)
      data[k] = channel == 0 ? SoundingInput(k) : 5.0f;
  }
  streams.GetItem(1).SetSilent(true);
  if (channels > 2)
  {
    streams.GetItem(2).SetDeferClearing(true);
    streams.GetItem(2).SetSilent(true);
    streams.GetItem(2).SetSilent(false);
  }
}

// An in-place block gives the same samples whatever class holds the set:
// the host's dynamic set (walked as its own class), a set of pointers onto
// the same streams and a class derived from the dynamic set (both through
// the interface); a set with fewer streams than the gain's channels is left
// as it is on each road.
TEST(CGainTest, InPlaceBlocksGiveTheSameSamplesThroughEverySetType)
{
  constexpr int kSamples = 77;
  const float gain = static_cast<float>(Math::FunctionsLibrary::FromdB(-6.0));
  enum class ESet
  {
    kDynamic,
    kPointers,
    kDerived
  };
  for (const ESet kind : {ESet::kDynamic, ESet::kPointers, ESet::kDerived})
    for (const int channels : {3, 2})
    {
      SCOPED_TRACE(testing::Message() << "set " << static_cast<int>(kind) << ", " << channels << " streams");
      CGainFixture f(3, kSamples);
      f.SetGain(-6.0);
      CDynamicAudioStreams dynamic;
      CDerivedStreams derived;
      CDynamicAudioStreams& streams = kind == ESet::kDerived ? derived : dynamic;
      FillInPlaceChannels(streams, channels, kSamples);
      Containers::TPointersVectorView<IAudioStream, IAudioStream*> pointers;
      for (int channel = 0; channel < channels; ++channel)
        pointers.items.push_back(&streams.GetItem(channel));
      FilterProcessRecord record;
      record.inputs = kind == ESet::kPointers ? static_cast<IAudioStreams*>(&pointers) : &streams;
      record.outputs = record.inputs;
      record.samplesCount = kSamples;
      f.gain.Process(record);

      const CDynamicAudioStream& sounding = streams.GetItem(0);
      for (int k = 0; k < kSamples; ++k)
      {
        const float input = SoundingInput(k);
        const float product = input * gain;
        const float expected = channels < 3 ? input : (std::fabs(product) < 1.1754944e-38f ? 0.0f : product);
        ASSERT_EQ(sounding.GetReadData()[k], expected) << "sample " << k;
      }
      EXPECT_TRUE(streams.GetItem(1).IsSilent());
      if (channels == 3)
      {
        for (int k = 0; k < kSamples; ++k)
          ASSERT_EQ(streams.GetItem(2).GetReadData()[k], 0.0f) << "the pending clear, sample " << k;
      }
    }
}

} // namespace
} // namespace Korva::Audio::DSP::Filters
