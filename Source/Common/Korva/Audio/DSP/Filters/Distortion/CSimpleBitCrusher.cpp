/*
 * Rounds each sample to a grid, then runs it through a per-channel cascade that halves the rate
 * and restores it. Apply is the point where parameter values become state: the grid, the stage
 * count, the filter sets and the reported latency. During a parameter ramp only the grid is
 * updated, directly through StepsFor. CChannel::Process takes and returns one sample per call,
 * holding the samples of an upsampled group until their turn comes.
 */
#include "Korva/Audio/DSP/Filters/Distortion/CSimpleBitCrusher.h"

#include "Korva/Audio/DSP/Filters/Frames/CDenormalsGuard.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::kInteger;

namespace {

// Built once on first use and shared by all instances. The order of the entries is the order in
// which Apply reads its values: bit depth, decimation, anti-alias.
const CBaseCoreDSPFilter::CParamInfos& CrusherParams()
{
  static const auto* const table = NewParamTable(
      {new CParamInfo(kInteger, "Bit Depth", "", "",
                      new CEnumToText("1 bit;2 bits;3 bits;4 bits;5 bits;6 bits;7 bits;8 bits;9 bits;10 bits;11 bits;"
                                      "12 bits;13 bits;14 bits;15 bits;16 bits;17 bits;18 bits;19 bits;20 bits;21 bits;"
                                      "22 bits;23 bits;24 bits;25 bits;26 bits;27 bits;28 bits;29 bits;30 bits;31 bits;Off",
                                      1, false),
                      1.0, 32.0, 32.0),
       new CParamInfo(kInteger, "Decimation", "", "",
                      new CEnumToText("None;~20kHz;~10kHz;~5kHz;~3kHz;~1.5kHz;~700Hz;~300Hz", 0, false), 0.0, 7.0, 0.0,
                      new DataModel::Objects::CLinearPositionMapper(kInteger, 7.0, 0.0)),
       new CParamInfo(kInteger, "Anti Alias", "", "",
                      new CEnumToText("None;Weak;Light;Normal;Medium;Strong;Full", 0, false), 0.0, 6.0, 0.0)});
  return *table;
}

// The group delay at DC of a half-band filter of the given set, in samples
// of its own rate: each all-pass section in z^-2 delays 2(1 - a)/(1 + a),
// and the two chains (one a sample later) are averaged.
double HalfBandDelay(const Algorithm::CHalfBandFilter& filter)
{
  double chain0 = 0.0;
  double chain1 = 1.0;
  for (int index = 0; index < filter.GetCoefficientsCount(); ++index)
  {
    chain0 += 2.0 * (1.0 - filter.GetChain0()[index]) / (1.0 + filter.GetChain0()[index]);
    chain1 += 2.0 * (1.0 - filter.GetChain1()[index]) / (1.0 + filter.GetChain1()[index]);
  }
  return (chain0 + chain1) / 2.0;
}

} // namespace

// Clears the running state but leaves stages, antiAlias and filtersOrder, which belong to Apply.
void CSimpleBitCrusher::CChannel::Reset()
{
  for (int k = 0; k < kMaxStages; ++k)
  {
    filters[k].Reset();
    decimation[k].SetCount(2);
    // With S stages, one emission puts 2^(S - k) samples into stage k. At the maximum of 10 stages
    // that is 1024 for stage 0 and 2 for stage 9, so a larger kMaxStages needs a larger number
    // here.
    interpolation[k].SetCount(1024 >> k);
    pairs[k] = 0;
    pending[k] = 0;
  }
}

// Going down, a stage passes on one value per two it receives; when the last stage delivers, the
// value is expanded back up to the host rate. With two stages, no filters and inputs a, b, c, d,
// the call for d emits d, fills stage 0 with four copies and returns the first; the next three
// calls return the others.
double CSimpleBitCrusher::CChannel::Process(double v)
{
  const double input = v;
  bool emitted = true;
  for (int k = 0; k < stages; ++k)
  {
    Core::TCircularBuffer<double>& buffer = decimation[k];
    const int position = (buffer.GetPosition() + 1) & buffer.GetMask();
    buffer.SetPosition(position);
    buffer.GetData()[position] = v;
    // Half a pair ends the descent here, and the deeper stages see nothing in this call.
    if (++pairs[k] != 2)
    {
      emitted = false;
      break;
    }
    pairs[k] = 0;
    double older = buffer.At(position - 1);
    double newest = buffer.GetData()[position];
    if (antiAlias)
    {
      // Both samples must run through the decimator in time order to advance its state, although
      // only the output for the older one goes on.
      filters[k].GetDecimator().ProcessSample(0, older);
      filters[k].GetDecimator().ProcessSample(0, newest);
      v = older;
    }
    else
      v = newest;
  }
  auto push = [](Core::TCircularBuffer<double>& buffer, double value) {
    const int position = (buffer.GetPosition() + 1) & buffer.GetMask();
    buffer.SetPosition(position);
    buffer.GetData()[position] = value;
  };
  auto upsample = [&](int g, double w) {
    double first = w;
    // The interpolator gets the value followed by a zero and fills the gap itself; without filters
    // the value is simply repeated.
    double second = antiAlias ? 0.0 : w;
    if (antiAlias)
    {
      filters[g].GetInterpolator().ProcessSample(0, first);
      filters[g].GetInterpolator().ProcessSample(0, second);
    }
    push(interpolation[g], first);
    push(interpolation[g], second);
    pending[g] += 2;
  };
  if (emitted && stages > 0)
  {
    upsample(stages - 1, v);
    // Works from the coarsest stage to the finest, emptying stage h completely into g before g is
    // read in turn.
    for (int g = stages - 2; g >= 0; --g)
    {
      const int h = g + 1;
      while (pending[h] > 0)
      {
        // The oldest waiting sample: with position 5 and two pending, this reads 4 and then 5.
        const double w = interpolation[h].At(interpolation[h].GetPosition() - pending[h] + 1);
        --pending[h];
        upsample(g, w);
      }
    }
  }
  if (pending[0] > 0)
  {
    const double out = interpolation[0].At(interpolation[0].GetPosition() - pending[0] + 1);
    --pending[0];
    return out;
  }
  // Reached with no stages, and also before the first group is complete, when the input passes
  // through undecimated.
  return input;
}

CSimpleBitCrusher::CSimpleBitCrusher(int channelsCount)
    : m_io(PerSampleIOConfig{channelsCount, channelsCount, 0}), m_processInfo(channelsCount)
{
  m_channels.SetSize(std::max(channelsCount, 0));
  for (CChannel& channel : m_channels)
    channel.Reset();
  SetInputParamsInfo(CrusherParams());
}

// The members are listed by hand, so a new one has to be added here or clones start with its
// default.
CSimpleBitCrusher::CSimpleBitCrusher(const CSimpleBitCrusher& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_io(source.m_io), m_processInfo(source.m_processInfo),
      m_steps(source.m_steps), m_channels(source.m_channels), m_extraStages(source.m_extraStages),
      m_values{source.m_values[0], source.m_values[1], source.m_values[2]}, m_ramp(source.m_ramp)
{}

const IConstFilterProductInfo& CSimpleBitCrusher::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Bit Crusher", "1.0", kCopyright, "", 13);
  return info;
}

double CSimpleBitCrusher::StepsFor(double bitDepth)
{
  // Rounds to a whole bit count: 8 bits give 128 steps and 1 bit gives 1, while 32 gives 0, which
  // Quantize takes as pass-through.
  const int bits = static_cast<int>(std::clamp(bitDepth + 0.5, 1.0, 32.0));
  return bits >= 32 ? 0.0 : std::ldexp(1.0, bits - 1);
}

// With 128 steps, 0.3 becomes trunc(38.9) / 128 = 0.296875, and -0.3 gives the same magnitude with
// a minus sign.
double CSimpleBitCrusher::Quantize(double value, double steps)
{
  if (steps == 0.0)
    return value;
  // In double precision: no integer conversion that could overflow.
  return (value >= 0.0 ? std::trunc(value * steps + 0.5) : std::trunc(value * steps - 0.5)) / steps;
}

int CSimpleBitCrusher::DecimationLatency(int stages, int antiAliasOrder)
{
  if (stages <= 0)
    return 0;
  // The sum of 2^k over all stages. Two stages without filters give 3: the held sample is 0, 1, 2
  // and 3 samples old in turn, 1.5 on average, reported as 2.
  const double groups = (1 << stages) - 1;
  if (antiAliasOrder <= 0)
  {
    // Each held sample is the newest of its group of 2^S: on average half a
    // group old.
    return static_cast<int>(groups / 2.0 + 0.5);
  }
  // With the filters, stage k keeps the older sample of each pair (2^k host
  // samples) and its decimator and interpolator each delay by their own
  // group delay at that stage's rate. The delays of the sets are worked out
  // once, so a parameter change on the audio thread allocates nothing.
  static const std::array<double, 7> delays = [] {
    std::array<double, 7> table{};
    Algorithm::CHalfBandFilter filter(1, 0);
    for (int order = 1; order <= 6; ++order)
    {
      filter.SetCoefficients(order, false);
      table[order] = HalfBandDelay(filter);
    }
    return table;
  }();
  return static_cast<int>(groups * (1.0 + 2.0 * delays[std::min(antiAliasOrder, 6)]) + 0.5);
}

void CSimpleBitCrusher::Apply(const double* values)
{
  m_steps = StepsFor(values[0]);
  int stages = static_cast<int>(values[1] + 0.5);
  // No decimation has to stay none at any sample rate, so the extra stages are added only to a
  // nonzero choice. They can be negative at low rates, hence the lower clamp.
  if (stages != 0)
    stages += m_extraStages;
  stages = std::clamp(stages, 0, kMaxStages);
  const int order = static_cast<int>(values[2] + 0.5);
  for (CChannel& channel : m_channels)
  {
    // Stages that drop out forget their half pairs and waiting samples, so they start empty if
    // they are switched on again.
    for (int k = stages; k < channel.stages; ++k)
    {
      channel.pairs[k] = 0;
      channel.pending[k] = 0;
    }
    channel.stages = stages;
    channel.antiAlias = order > 0;
    // Coefficients are set only when the order really changes; at order 0 the filters keep their
    // old set, unused.
    if (order > 0 && channel.filtersOrder != std::min(order, 6))
    {
      channel.filtersOrder = std::min(order, 6);
      for (Algorithm::COversamplingStage& filters : channel.filters)
        filters.SetCoefficients(channel.filtersOrder, false);
    }
  }
  m_latency = DecimationLatency(stages, order);
}

void CSimpleBitCrusher::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  if (m_sampleRate == 0.0)
    return;
  // With any other count the last values stay, but Apply still runs and so picks up a changed
  // m_extraStages.
  if (values.GetCount() == 3)
    for (int index = 0; index < 3; ++index)
      m_values[index] = values.GetValue(index);
  Apply(m_values);
}

void CSimpleBitCrusher::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  m_io.SetChannels(m_inputsInUse, m_outputsInUse);
  const int before = m_channels.GetSize();
  const int count = std::max(m_outputsInUse, 0);
  m_channels.SetSize(count);
  for (int index = before; index < count; ++index)
    m_channels[index].Reset();
  // The rounded base-2 logarithm of the rate over 44100, which keeps the decimated rate similar
  // across host rates: 96000 Hz gives 1.12 + 0.5, cut to 1, so decimation 3 runs four stages.
  m_extraStages = m_sampleRate > 0.0
                      ? static_cast<int>(std::log(m_sampleRate * (1.0 / 44100.0)) * 1.4426950408889634 + 0.5)
                      : 0;
  m_ramp.Prepare(3, 2);
}

void CSimpleBitCrusher::OnReset()
{
  for (CChannel& channel : m_channels)
    channel.Reset();
}

void CSimpleBitCrusher::DoProcess(const FilterProcessRecord& record)
{
  const CDenormalsGuard denormals;
  if (!m_io.BeginBlock(*this, record))
  {
    ClearBlockOutputs(record);
    return;
  }
  CChannel* channels = m_channels.GetData();
  // Bounds the loop by both the channel states and the frame, whichever is smaller.
  const int count = std::min(m_channels.GetSize(), m_io.GetFrameSize());
  auto transform = [&](double* frame) {
    for (int index = 0; index < count; ++index)
      frame[index] = FlushState(channels[index].Process(Quantize(frame[index], m_steps)));
  };
  // Only the grid follows the ramp; stages and filters follow at the end.
  RunSampleLoop(m_io, m_ramp, record, transform,
                [&](const CParamsRamp& ramp) { m_steps = StepsFor(ramp.GetValue(0)); });
  m_io.EndBlock(*this, record);
}

} // namespace Korva::Audio::DSP::Filters
