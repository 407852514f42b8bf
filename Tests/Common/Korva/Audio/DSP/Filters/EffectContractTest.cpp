// What every built-in effect of this folder must keep: no allocation while
// processing, clones that continue exactly as the original, the same output
// from the same saved parameters, and rejected blocks that leave silence.
#include "CEffectBench.h"

#include "Korva/Audio/DSP/Filters/Delays/CCombFilterIIR.h"
#include "Korva/Audio/DSP/Filters/Delays/CEcho.h"
#include "Korva/Audio/DSP/Filters/Delays/CMultiTapDelay.h"
#include "Korva/Audio/DSP/Filters/Modulation/CQuorlWah.h"
#include "Korva/Audio/DSP/Filters/Modulation/CRotator.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleAutoFilter.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleChorus.h"
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleCompressor.h"
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleDucker.h"
#include "Korva/Audio/DSP/Filters/Spatial/CSimpleFDNReverb.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleFlanger.h"
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleGate.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimplePhaser.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleTremolo.h"

#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

// One row of the parameterised suite. The name ends up in the test name, so it must be unique
// among the rows and hold only letters, digits and underscores, as GoogleTest requires.
struct EffectCase
{
  std::string name;
  // Returns a new effect that the caller owns; the tests put it straight into a unique_ptr. A
  // factory is needed rather than an instance because some tests build two independent effects
  // from one row.
  std::function<IFilter*()> make;
  // Parameter settings that make the effect do something audible.
  std::vector<std::pair<int, double>> settings;
};

// One class may appear in several rows with different settings: QuorlWah and LFOWah both build
// CQuorlWah but set different parameters. The indices are positions in each effect's own parameter
// list, so reordering an effect's parameters means updating its row.
std::vector<EffectCase> AllEffects()
{
  return {
      {"Compressor", [] { return new CSimpleCompressor(DynamicsConfig{8}); }, {{0, -30.0}, {1, 0.3}, {2, 1.0}}},
      {"Gate", [] { return new CSimpleGate(DynamicsConfig{8}); }, {{0, -10.0}, {1, 4.0}, {3, 50.0}}},
      {"Ducker", [] { return new CSimpleDucker(DynamicsConfig{8}); }, {{0, -30.0}, {1, 150.0}}},
      {"Echo", [] { return new CEcho(CEcho::Create{8, 8000.0}); }, {{0, 30.0}, {2, 60.0}, {3, 40.0}}},
      {"Tremolo", [] { return new CSimpleTremolo(CSimpleTremolo::Config{8}); }, {{0, 80.0}, {1, 3.0}, {3, 50.0}}},
      {"Reverb", [] { return new CSimpleFDNReverb(8); }, {{1, 20.0}, {2, 2.0}, {3, 50.0}, {4, 100.0}, {5, 8000.0}}},
      {"MultiTapDelay", [] { return new CMultiTapDelay(CMultiTapDelay::Create{8, 8, 500.0}); },
       {{0, 4.0}, {1, 40.0}, {3, 30.0}, {4, 50.0}}},
      {"Phaser", [] { return new CSimplePhaser(CSimplePhaser::Config{8}); }, {{0, 40.0}, {1, 70.0}, {5, 60.0}}},
      {"Flanger", [] { return new CSimpleFlanger(CSimpleFlanger::Config{8}); }, {{0, 3.0}, {1, 80.0}, {5, 70.0}}},
      {"CombFilterIIR", [] { return new CCombFilterIIR(CCombFilterIIR::Config{8}); }, {{0, 300.0}, {1, -80.0}}},
      {"Chorus", [] { return new CSimpleChorus(CSimpleChorus::Config{8}); }, {{0, 12.0}, {1, 70.0}, {4, 1.0}, {5, 60.0}}},
      {"QuorlWah", [] { return new CQuorlWah(8); }, {{3, 1.0}, {4, 90.0}, {10, 15.0}, {14, 15.0}, {15, 6.0}}},
      {"LFOWah", [] { return new CQuorlWah(8); }, {{3, 1.0}, {4, -80.0}, {10, 12.0}, {16, 1.0}, {17, 3.0}, {19, 40.0}}},
      {"SweepFilter", [] { return new CSimpleAutoFilter(CSimpleAutoFilter::Config{8}); },
       {{0, 0.0}, {2, 80.0}, {3, 90.0}, {4, 2.0}, {6, 50.0}}},
      {"Rotator", [] { return new CRotator(CRotator::Config{8}); }, {{0, 50.0}, {1, 150.0}, {6, 40.0}, {14, 70.0}}},
  };
}

// A test signal with loud and quiet stretches and a different content per
// channel.
Signal MakeProgram(int channels, int samples)
{
  Signal signal = MakeSine(channels, samples, 220.0, 48000.0, 0.9);
  // The level switches every 3000 samples: samples 0 to 2999 keep full level, 3000 to 5999 drop to
  // a twentieth (about -26 dB), then it repeats. Each further channel is 5 % quieter, so sample
  // 3500 of channel 3 is scaled by 0.05 * 0.85 = 0.0425. A program shorter than 3000 samples has
  // no quiet stretch.
  for (int channel = 0; channel < channels; ++channel)
    for (int index = 0; index < samples; ++index)
      signal[channel][index] *= static_cast<float>((index / 3000) % 2 == 0 ? 1.0 : 0.05) * (1.0f - 0.05f * channel);
  return signal;
}

// Compares for exact equality, without a tolerance, since a clone or a restored effect has to
// repeat the same arithmetic. A NaN differs even from itself and so counts as a mismatch. The
// fatal assertions leave this helper only; the calling test goes on.
void ExpectSameSignal(const Signal& actual, const Signal& expected)
{
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t channel = 0; channel < actual.size(); ++channel)
  {
    ASSERT_EQ(actual[channel].size(), expected[channel].size());
    for (size_t index = 0; index < actual[channel].size(); ++index)
      if (actual[channel][index] != expected[channel][index])
      {
        ADD_FAILURE() << "channel " << channel << " sample " << index << ": " << actual[channel][index]
                      << " instead of " << expected[channel][index];
        // One report is enough: once effects with feedback diverge, nearly all later samples would
        // differ as well.
        return;
      }
  }
}

void Configure(CEffectBench& bench, const EffectCase& effect)
{
  for (const auto& [index, value] : effect.settings)
    bench.SetParam(index, value);
}

// The fixture holds no state. Each test declares a filter before the bench built on it, so the
// bench is destroyed first and does not outlive the filter it was given.
class EffectContract : public testing::TestWithParam<EffectCase>
{};

// Everything that may allocate, such as building the program and the first run, happens before the
// counter exists. The counted part then holds only the steady state.
TEST_P(EffectContract, ProcessingAllocatesNothing)
{
  std::unique_ptr<IFilter> filter(GetParam().make());
  CEffectBench bench(*filter, 48000.0, 256);
  Configure(bench, GetParam());
  const Signal program = MakeProgram(bench.GetInputs(), 256);
  bench.Run(program);
  // The input is written into the bench's own streams once, so the counted loop can process it
  // again and again without preparing any signal.
  for (int channel = 0; channel < bench.GetInputs(); ++channel)
    std::copy(program[channel].begin(), program[channel].end(), bench.GetInputStreams().GetItem(channel).GetWriteData());
  // Must stay below the set-up: the check reads this counter after 50 blocks of 256 samples, and
  // only the allocations of the current thread are compared with zero.
  Korva::Testing::CAllocationCounter counter;
  for (int block = 0; block < 50; ++block)
  {
    bench.ProcessPrepared(256);
    // The output updates are held to the same rule as the processing, so they run inside the
    // counted loop.
    filter->UpdateOutputParams();
    filter->UpdateOutputData();
  }
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}

TEST_P(EffectContract, CloneContinuesAsTheOriginal)
{
  std::unique_ptr<IFilter> filter(GetParam().make());
  CEffectBench bench(*filter, 48000.0, 256);
  Configure(bench, GetParam());
  // Gives the effect some history before it is cloned. The 7000 samples cover a loud and a quiet
  // stretch and stop in the second loud one, so a clone that copied only the parameters would be
  // likely to differ.
  bench.Run(MakeProgram(bench.GetInputs(), 7000));
  std::unique_ptr<IFilter> clone(filter->Clone());
  CEffectBench cloneBench(*clone, bench);
  const Signal program = MakeProgram(bench.GetInputs(), 30000);
  // C++ leaves open which of the two runs comes first. The comparison therefore also needs the
  // clone and the original to be independent: a buffer shared between them would let one run
  // disturb the other.
  ExpectSameSignal(cloneBench.Run(program), bench.Run(program));
}

TEST_P(EffectContract, SavedParametersGiveTheSameOutput)
{
  std::unique_ptr<IFilter> original(GetParam().make());
  CEffectBench bench(*original, 48000.0, 256);
  Configure(bench, GetParam());
  // Drops whatever state the configuration left behind, so that this run starts from rest just as
  // the restored one does below.
  original->Reset();
  const Signal program = MakeProgram(bench.GetInputs(), 20000);
  const Signal expected = bench.Run(program);

  // The saved state is the parameter set; a new instance restored from it
  // and started from rest gives the same output.
  CFilterProperties saved(bench.GetProperties());
  // Marks every value as changed, so the restore does not depend on which flags the original's
  // properties still carried.
  saved.SetAllDirty();
  std::unique_ptr<IFilter> restored(GetParam().make());
  CEffectBench restoredBench(*restored, 48000.0, 256);
  restored->SetProperties(saved);
  // Same order as for the original: parameters first, then the reset, then the program.
  restored->Reset();
  ExpectSameSignal(restoredBench.Run(program), expected);
}

TEST_P(EffectContract, RejectedBlockLeavesSilence)
{
  std::unique_ptr<IFilter> filter(GetParam().make());
  CEffectBench bench(*filter, 48000.0, 64);
  Configure(bench, GetParam());
  // Ones are written beforehand so that an output the filter never touched cannot pass for
  // silence.
  for (int channel = 0; channel < bench.GetOutputs(); ++channel)
    std::fill_n(bench.GetOutputStreams().GetItem(channel).GetWriteData(), 64, 1.0f);
  CDynamicAudioStreams tooFew;
  tooFew.SetSize(1);
  // The length agrees with samplesCount, which leaves the number of channels as the only thing
  // wrong with the block.
  tooFew.GetItem(0).SetSize(64);
  FilterProcessRecord record;
  record.inputs = &tooFew;
  record.outputs = &bench.GetOutputStreams();
  record.samplesCount = 64;
  filter->Process(record);
  for (int channel = 0; channel < bench.GetOutputs(); ++channel)
  {
    const IAudioStream& stream = bench.GetOutputStreams().GetItem(channel);
    // A stream can be flagged silent while its buffer still holds old data, so the flag is
    // accepted before the samples are looked at.
    EXPECT_TRUE(stream.IsSilent() || stream.GetReadData()[0] == 0.0f) << "channel " << channel;
  }
}

// Here the clone is taken before either filter has been initialised or given parameters, so both
// get their own bench and the same settings afterwards.
TEST_P(EffectContract, CloneBeforeInitializeIsUsable)
{
  std::unique_ptr<IFilter> filter(GetParam().make());
  std::unique_ptr<IFilter> clone(filter->Clone());
  CEffectBench originalBench(*filter, 48000.0, 256);
  CEffectBench cloneBench(*clone, 48000.0, 256);
  Configure(originalBench, GetParam());
  Configure(cloneBench, GetParam());
  const Signal program = MakeProgram(originalBench.GetInputs(), 5000);
  ExpectSameSignal(cloneBench.Run(program), originalBench.Run(program));
}

// The generator replaces GoogleTest's numeric suffix with the row's name, so a failure reads like
// Effects/EffectContract.CloneContinuesAsTheOriginal/Echo.
INSTANTIATE_TEST_SUITE_P(Effects, EffectContract, testing::ValuesIn(AllEffects()),
                         [](const testing::TestParamInfo<EffectCase>& info) { return info.param.name; });

} // namespace
