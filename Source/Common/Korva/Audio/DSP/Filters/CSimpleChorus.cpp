/*
 * Turns parameter values into a chorus. TakeRecord converts host units to samples, fractions and a
 * linear gain, UpdateModulation derives the LFO shape and the dry and wet gains from record 0, and
 * ProcessFrame sweeps the delay lines with them. The private methods are hooks for the effect
 * template this class derives from. While m_started is false, BeginSamples moves the lines
 * straight to the target delay instead of letting them glide there.
 */
#include "Korva/Audio/DSP/Filters/CSimpleChorus.h"

#include "Korva/Audio/DSP/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Filters/DelayParamInfos.h"
#include "Korva/Audio/DSP/Filters/LFOParamInfos.h"
#include "Korva/DataModel/Objects/CEnumToText.h"
#include "Korva/DataModel/Objects/CParamValueToText.h"
#include "Korva/Math/FunctionsLibrary.h"

#include <algorithm>

namespace Korva::Audio::DSP::Filters {

namespace {

using C = CSimpleChorus;
using namespace DataModel::Objects;

// The table is built once, on first use, and shared by all instances. Items sit at their enum
// index, which TakeRecord also reads by, so enum and table must change together.
const CBaseCoreDSPFilter::CParamInfos& GetChorusParamInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(C::kParametersCount);
    // The 30 ms limit determines the line length: a sweep at full depth reads up to 60 ms back,
    // the length prepared in OnInitializeProcessing. Raising one means raising the other.
    table.GetItem(C::kDelay) = CParamInfo(kReal, "Delay", "ms", "Average delay applied to the input signal.",
                                          new CParamValueToText("%.2f", false, "{value}"), 0.0, 30.0, 20.0);
    table.GetItem(C::kDepth) = MakePercentInfo("Depth", 50.0);
    table.GetItem(C::kDepth).SetDescription(
        "Depth of the chorus effect: amount of delay variation around the average delay.");
    table.GetItem(C::kRate) = MakeLFORateInfo(20.0, static_cast<float>(0.4));
    table.GetItem(C::kRate).SetDescription("Rate of the LFO.");
    table.GetItem(C::kSyncRate) = MakeLFOSyncRateInfo();
    table.GetItem(C::kShape) =
        CParamInfo(kInteger, "Shape", "",
                   "Selects one of the two available shapes for the LFO: sine (0) or triangle (1) waveform.",
                   new CEnumToText("Sine;Triangle", 0, false), 0.0, 1.0, 0.0);
    table.GetItem(C::kSpread) = MakePercentInfo("Spread", 0.0);
    table.GetItem(C::kSpread).SetDescription("Stereo spread of the chorus effect");
    table.GetItem(C::kDryWet) = MakePercentInfo("Dry-Wet", 50.0);
    table.GetItem(C::kSync) = MakeLFOSyncInfo();
    table.GetItem(C::kDephase) = MakePercentInfo("Dephase", 0.0);
    table.GetItem(C::kGain) = MakeSignedGainInfo("Gain");
    return table;
  }();
  return infos;
}

} // namespace

CSimpleChorus::CSimpleChorus(const Config& config) : TLFOEffect(config.channels, 0.25, 1.0)
{
  SetInputParamsInfo(GetChorusParamInfos());
  LockParam(m_inputParams.GetItem(kGain));
  AddLFOOutput(m_privateOutputParams);
}

const IConstFilterProductInfo& CSimpleChorus::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Chorus", "1.1", "(c) Vantrel Audio", nullptr, 13, nullptr);
  return info;
}

bool CSimpleChorus::TakeRecord(const Containers::IConstValueVector<double>& values, ChorusValues& record) const
{
  if (values.GetCount() < kParametersCount)
    return false;
  // At 48000 Hz the default 20 ms becomes 960 samples.
  record.delay = values.GetValue(kDelay) * m_sampleRate / 1000.0;
  record.depth = values.GetValue(kDepth) * 0.01;
  record.shape = values.GetValue(kShape);
  record.dryWet = values.GetValue(kDryWet) * 0.01;
  // Zero dB becomes a factor of 1, so an increment row without a gain change leaves the gain as it
  // is when Advance multiplies by it.
  record.gain = Math::FunctionsLibrary::FromdB(values.GetValue(kGain));
  record.modulation = CModulationLFOs::FromValues(values, {kRate, kSyncRate, kSync, kSpread, kDephase});
  return true;
}

void CSimpleChorus::UpdateModulation()
{
  const ChorusValues& current = m_records[0];
  // The oscillators keep their phases across a shape switch, so the sweep
  // goes on from where it was.
  m_lfos.SetShape(current.shape + 0.5 >= 1.0 ? CModulationLFOs::EShape::kTriangle : CModulationLFOs::EShape::kSine);
  UpdateLFOs();
  // The two gains add up to the output gain: 25 % wet at a gain of 2 gives 0.5 wet and 1.5 dry.
  m_wet = current.dryWet * current.gain;
  m_dry = current.gain - m_wet;
}

void CSimpleChorus::OnSkipSamples(int samples)
{
  m_started = false;
  m_lfos.Skip(samples);
}

void CSimpleChorus::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  const int channels = PrepareChannels();
  // Twice the longest "Delay": 60 ms.
  m_lines.Prepare(channels, static_cast<int>(m_sampleRate * 0.06 + 0.5), m_sampleRate);
  m_lfos.Prepare(channels, m_sampleRate, true);
  UpdateModulation();
}

void CSimpleChorus::OnReset()
{
  m_lines.SetDelay(m_records[0].delay);
  m_started = false;
  m_lines.Clear();
  m_lfos.Reset();
}

// The first block after a reset or a skip starts at the target delay.
void CSimpleChorus::BeginSamples()
{
  if (!m_started)
  {
    m_lines.SetDelay(m_records[0].delay);
    m_started = true;
  }
}

void CSimpleChorus::ProcessFrame(double* frame)
{
  const ChorusValues& current = m_records[0];
  // Glide runs once per frame, outside the channel loop, so the channels share one center and
  // their read positions differ only through their LFO values.
  const double center = m_lines.Glide(current.delay);
  const int channels = m_lines.GetCount();
  for (int channel = 0; channel < channels; ++channel)
  {
    const float value = m_lfos.ReadAndAdvance(channel, current.modulation);
    const double x = frame[channel];
    // Written before the read: a delay of d reads exactly d samples back.
    m_lines.Write(channel, x);
    // With a center of 960 samples and a depth of 0.5, LFO values from -1 to 1 read 480 to 1440
    // samples back.
    frame[channel] = m_wet * m_lines.Read(channel, (value * current.depth + 1.0) * center) + m_dry * x;
  }
  m_lfos.Smooth();
}

} // namespace Korva::Audio::DSP::Filters
