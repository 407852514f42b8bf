/*
 * Filters each channel through one biquad whose coefficients are designed anew for every sample
 * from that channel's LFO value. TakeRecord turns parameter values into the units the audio loop
 * works in, UpdateModulation derives the mode, shape and output gain common to the channels, and
 * ProcessFrame combines these with m_records[0]. OnInitializeProcessing has to size the channels
 * and prepare the LFOs before frames run, since ProcessFrame indexes both by channel.
 */
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleAutoFilter.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Filters/EQ/BiquadFilterEffects.h"
#include "Korva/Audio/DSP/Filters/Delays/DelayParamInfos.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/Audio/DSP/Filters/Modulation/LFOParamInfos.h"
#include "Korva/Audio/DSP/Algorithm/TempoSync.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Korva::Audio::DSP::Filters {

namespace {

using S = CSimpleAutoFilter;
using namespace DataModel::Objects;

const CBaseCoreDSPFilter::CParamInfos& GetSweepParamInfos()
{
  // Built on the first call and then shared by every instance, so nothing specific to one Config
  // may go into the table.
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(S::kParamsCount);
    table.GetItem(S::kType) =
        CParamInfo(kInteger, "Type", "", "", new CEnumToText("LP;HP;BP;Notch", 0, false), 0.0, 3.0, 0.0);
    table.GetItem(S::kFreq) = CParamInfo(kReal, "Freq", "Hz", "", NewFrequencyDisplay(), 20.0, 10000.0, 1000.0,
                                         new CLogPositionMapper(kReal, 20.0, 10000.0));
    table.GetItem(S::kResonance) = MakePercentInfo("Resonance", 50.0);
    table.GetItem(S::kDepth) = MakePercentInfo("Depth", 50.0);
    // The default passes through float, so the stored double is about 0.400000006 and not 0.4.
    table.GetItem(S::kRate) = MakeLFORateInfo(20.0, static_cast<float>(0.4));
    table.GetItem(S::kSyncRate) = MakeFastTopSyncRateInfo("Sync Rate", Algorithm::kSyncQuarterNoteIndex);
    table.GetItem(S::kSpread) = MakePercentInfo("Spread", 0.0);
    table.GetItem(S::kSync) = MakeLFOSyncInfo();
    table.GetItem(S::kDephase) = MakePercentInfo("Dephase", 0.0);
    table.GetItem(S::kGain) = MakeSignedGainInfo("Gain");
    return table;
  }();
  return infos;
}

} // namespace

CSimpleAutoFilter::CSimpleAutoFilter(const Config& config) : TLFOEffect(config.channels, 0.0, 1.0)
{
  SetInputParamsInfo(GetSweepParamInfos());
  LockParam(m_inputParams.GetItem(kGain));
  AddLFOOutput(m_privateOutputParams);
}

const IConstFilterProductInfo& CSimpleAutoFilter::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Sweep Filter", "1.1", "(c) Vantrel Audio", nullptr, 13,
                                       nullptr);
  return info;
}

bool CSimpleAutoFilter::TakeRecord(const Containers::IConstValueVector<double>& values,
                                   SweepFilterValues& record) const
{
  if (!TakeLFOValues(values, record, 0.01))
    return false;
  record.type = values.GetValue(kType);
  // Hz to radians per sample: 1000 Hz at 48 kHz gives about 0.131. The result depends on
  // m_sampleRate, so a record taken at one rate is wrong at another.
  record.omega = values.GetValue(kFreq) * 2.0 * std::numbers::pi / m_sampleRate;
  record.resonance = values.GetValue(kResonance) * 0.01;
  return true;
}

void CSimpleAutoFilter::UpdateModulation()
{
  const SweepFilterValues& current = m_records[0];
  // The type is carried as a double, so it is rounded to the nearest mode: 1.6 becomes 2. The
  // clamp keeps the mode within the four listed types.
  m_mode = std::clamp(static_cast<int>(current.type + 0.5), 0, 3);
  const BiquadDesigns::ResonantShape shape = BiquadDesigns::ResonantShapeOf(m_mode, current.resonance);
  m_shape = shape.shape;
  m_outputGain = current.gain * shape.outputGain;
  UpdateLFOs();
}

void CSimpleAutoFilter::OnSkipSamples(int samples)
{
  // Only the LFOs are told of the gap; the biquad states stay as they were.
  m_lfos.Skip(samples);
}

void CSimpleAutoFilter::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  const int channels = PrepareChannels();
  m_channels.resize(static_cast<size_t>(channels));
  m_lfos.Prepare(channels, m_sampleRate);
  UpdateModulation();
}

void CSimpleAutoFilter::OnReset()
{
  // The coefficients can stay, because ProcessFrame designs them again before each use.
  for (Channel& channel : m_channels)
    channel.state = {};
  m_lfos.Reset();
}

void CSimpleAutoFilter::ProcessFrame(double* frame)
{
  const SweepFilterValues& current = m_records[0];
  const int channels = static_cast<int>(m_channels.size());
  for (int index = 0; index < channels; ++index)
  {
    Channel& channel = m_channels[static_cast<size_t>(index)];
    // With a depth of 0.5, an LFO at +1 gives v = 0.5 and a factor of 1.25; at -1 it gives v =
    // -0.5 and a factor of about 0.707.
    const double v = m_lfos.ReadAndAdvance(index, current.modulation) * current.depth;
    // Up to twice the frequency above the centre line, down to 0 below it.
    const double factor = v >= 0.0 ? 1.0 + v * v : std::sqrt(std::max(1.0 + v, 0.0));
    // The upper limit does come into play: 10000 Hz doubled at 44.1 kHz asks for about 2.85
    // radians, and kMaxOmega is about 2.83.
    const double omega = std::clamp(factor * current.omega, 0.0, kMaxOmega);
    Algorithm::BiquadCoefficients<double>& c = channel.coefficients;
    BiquadDesigns::Resonant(m_mode, omega, m_shape, c);
    frame[index] = Algorithm::RunBiquadSection(c, channel.state, frame[index]) * m_outputGain;
  }
  // Called once per frame, outside the loop, so the smoothing does not run faster with more
  // channels.
  m_lfos.Smooth();
}

} // namespace Korva::Audio::DSP::Filters
