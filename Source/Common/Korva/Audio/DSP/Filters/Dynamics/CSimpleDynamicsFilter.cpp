/*
 * Turns parameter values into per-sample coefficients and applies one common gain to every channel
 * of a frame. Parameter changes land in m_track[0], from which RefreshCoefficients derives what
 * the sample loop reads. When a block brings variations, the higher track entries hold per-sample
 * differences and AdvanceTrack moves the parameters on after every frame. The gain left by the
 * last frame is what ComputeOutputParams reports in dB.
 */
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleDynamicsFilter.h"

#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectBlockFunctions.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Korva::Audio::DSP::Filters {

namespace {

// An envelope covers 90 % of a step (the rest falls by 20 dB) in the given
// number of samples; 0 samples follows the input at once.
double EnvelopeCoefficient(double samples)
{
  // The coefficient raised to the power of samples is exp(-ln 10) = 0.1, the part of a step still
  // left. The test also keeps a zero time out of the division.
  return samples > 0.0 ? std::exp(-std::numbers::ln10 / samples) : 0.0;
}

} // namespace

CSimpleDynamicsFilter::CSimpleDynamicsFilter(const DynamicsConfig& config, EActingSide side, double ratioOffset,
                                             double ratioScale)
    : m_io(PerSampleIOConfig{config.channelsCount, config.channelsCount, 0}), m_processInfo(config.channelsCount),
      m_side(side), m_ratioOffset(ratioOffset), m_ratioScale(ratioScale)
{
  m_envelopes.SetSizeAndFill(std::max(config.channelsCount, 0), 0.0);
  const CParamInfos& gainReduction = GetGainReductionInfos();
  m_privateOutputParams.SetSize(gainReduction.GetCount());
  for (int index = 0; index < gainReduction.GetCount(); ++index)
    m_privateOutputParams.GetItem(index) = gainReduction.GetItem(index);
}

// Running state is copied along with the settings, so a clone carries on from the same envelopes,
// gain and track. A new member has to be added to this list by hand.
CSimpleDynamicsFilter::CSimpleDynamicsFilter(const CSimpleDynamicsFilter& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_io(source.m_io), m_processInfo(source.m_processInfo),
      m_side(source.m_side), m_ratioOffset(source.m_ratioOffset), m_ratioScale(source.m_ratioScale),
      m_trackOrders(source.m_trackOrders), m_releaseCoefficient(source.m_releaseCoefficient),
      m_attackCoefficient(source.m_attackCoefficient), m_tailLength(source.m_tailLength),
      m_envelopes(source.m_envelopes), m_exponent(source.m_exponent), m_threshold(source.m_threshold),
      m_gain(source.m_gain), m_outputValues(source.m_outputValues)
{
  std::copy(std::begin(source.m_track), std::end(source.m_track), std::begin(m_track));
}

const CBaseCoreDSPFilter::CParamInfos& CSimpleDynamicsFilter::GetGainReductionInfos()
{
  static const CParamInfos infos = [] {
    CParamInfos table;
    table.SetSize(1);
    table.GetItem(0) = DataModel::Objects::CParamInfo(DataModel::Objects::kReal, "GR", "dB", "", nullptr, -60.0,
                                                      0.0, 0.0);
    return table;
  }();
  return infos;
}

void CSimpleDynamicsFilter::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  // Times in ms cannot become sample counts before the sample rate is known, so the earlier
  // coefficients stay in force until a later call.
  if (m_sampleRate == 0.0 || values.GetCount() < 4)
    return;
  const double samplesPerMs = m_sampleRate * 0.001;
  Track& current = m_track[0];
  current.threshold = Math::FunctionsLibrary::FromdB(values.GetValue(0));
  // The offset enters here and not in LoadVariations, because a difference between two ratio
  // values has no offset.
  current.ratio = m_ratioOffset + m_ratioScale * values.GetValue(1);
  current.attack = values.GetValue(2) * samplesPerMs;
  current.release = values.GetValue(3) * samplesPerMs;
  RefreshCoefficients();
}

void CSimpleDynamicsFilter::RefreshCoefficients()
{
  const Track& current = m_track[0];
  m_tailLength = static_cast<int>(std::clamp(current.release, 0.0, 1.0e9));
  m_releaseCoefficient = EnvelopeCoefficient(current.release);
  m_attackCoefficient = EnvelopeCoefficient(current.attack);
  // The output level is e * (e / t)^(ratio - 1) = t * (e / t)^ratio, hence the minus 1. A ratio
  // slot of 1 gives exponent 0 and unity gain.
  m_exponent = current.ratio - 1.0;
  m_threshold = current.threshold;
}

void CSimpleDynamicsFilter::ComputeOutputParams()
{
  double reduction = 0.0;
  // A gain of 0.5 reads as about -6.02 dB. Zero gain has no logarithm and reads as the -60 dB
  // floor, and a gain above 1 reads as 0.
  if (m_exponent != 0.0)
    reduction = m_gain > 0.0 ? std::min(0.0, std::max(-60.0, 20.0 * std::log10(m_gain))) : -60.0;
  if (m_outputValues.GetValue(0) != reduction)
    m_outputValues.SetValue(0, reduction);
}

void CSimpleDynamicsFilter::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  const int inputs = GetInputsInUse();
  const int outputs = GetOutputsInUse();
  m_io.SetChannels(inputs, outputs);
  // ProcessFrame walks the same frame for detection and for output, so there must be an envelope
  // for the larger of the two channel counts.
  m_envelopes.SetSizeAndFill(std::max(inputs, outputs), 0.0, /*allowShrink=*/true);
}

void CSimpleDynamicsFilter::OnReset()
{
  for (int index = 0; index < m_envelopes.GetCount(); ++index)
    m_envelopes[index] = 0.0;
  m_gain = 1.0;
}

void CSimpleDynamicsFilter::LoadVariations(const IConstFilterPropertiesVariations& variations)
{
  const double samplesPerMs = m_sampleRate * 0.001;
  const auto& rows = variations.GetVariations(kInputParamsGroup);
  m_trackOrders = 0;
  for (int row = 0; row < rows.GetCount() && m_trackOrders < kMaxOrders; ++row)
  {
    const Containers::IConstValueVector<double>& differences = *rows.GetAt(row);
    if (differences.GetCount() < 4)
      break;
    // Slot 0 holds the current values, so row 0, the first difference, goes to slot 1 and row 1 to
    // slot 2. Loading stops at the first row with fewer than four values.
    Track& track = m_track[m_trackOrders + 1];
    // A difference in dB becomes a factor on the linear threshold: -6 dB per sample multiplies it
    // by about 0.5.
    track.threshold = Math::FunctionsLibrary::FromdB(differences.GetValue(0));
    track.ratio = m_ratioScale * differences.GetValue(1);
    track.attack = differences.GetValue(2) * samplesPerMs;
    track.release = differences.GetValue(3) * samplesPerMs;
    ++m_trackOrders;
  }
}

void CSimpleDynamicsFilter::AdvanceTrack()
{
  // Going from the highest order down means each difference is updated before it is applied. With
  // ratio 1, first difference 0.1 and second 0.02, the ratio becomes 1.12 and then 1.26.
  for (int order = m_trackOrders - 1; order >= 0; --order)
  {
    Track& track = m_track[order];
    const Track& next = m_track[order + 1];
    track.threshold *= next.threshold;
    track.ratio += next.ratio;
    track.attack += next.attack;
    track.release += next.release;
  }
  RefreshCoefficients();
}

template <CSimpleDynamicsFilter::EActingSide Side>
void CSimpleDynamicsFilter::ProcessFrame(double* frame)
{
  double* envelopes = m_envelopes.GetBuffer();
  const int detectors = m_envelopes.GetCount();
  double linked = 0.0;
  for (int index = 0; index < detectors; ++index)
  {
    const double magnitude = std::fabs(frame[index]);
    const double coefficient = magnitude > envelopes[index] ? m_attackCoefficient : m_releaseCoefficient;
    // The coefficient is the share of the old distance that remains. From envelope 0 with
    // magnitude 1 and coefficient 0.9 the envelope moves to 0.1; coefficient 0 jumps straight to
    // the magnitude.
    envelopes[index] = FlushTiny(magnitude + (envelopes[index] - magnitude) * coefficient);
    linked = std::max(linked, envelopes[index]);
  }
  const bool acting = Side == EActingSide::kAboveThreshold ? linked > m_threshold : linked < m_threshold;
  // A level exactly at the threshold gets gain 1. Below the threshold, silence gives a base of 0
  // and so gain 0 for a positive exponent, but still 1 for exponent 0.
  m_gain = acting ? std::pow(linked / m_threshold, m_exponent) : 1.0;
  // The gain is applied in a second pass because it depends on the loudest envelope of all
  // channels and the output overwrites the input in the frame.
  for (int index = 0; index < detectors; ++index)
    frame[index] = FlushTiny(frame[index] * m_gain);
  // Advancing after the frame lets the first sample of a block use the values the block starts
  // with.
  if (m_trackOrders > 0)
    AdvanceTrack();
}

void CSimpleDynamicsFilter::DoProcess(const FilterProcessRecord& record)
{
  if (!m_io.BeginBlock(*this, record))
  {
    RejectBlock(*this, record);
    return;
  }
  m_trackOrders = 0;
  if (record.variations != nullptr)
    LoadVariations(*record.variations);
  // The side is chosen once per block, so the loop over samples runs a version of ProcessFrame
  // with the comparison fixed at compile time.
  if (m_side == EActingSide::kAboveThreshold)
    m_io.ProcessBlock(record.samplesCount, [this](double* frame) { ProcessFrame<EActingSide::kAboveThreshold>(frame); });
  else
    m_io.ProcessBlock(record.samplesCount, [this](double* frame) { ProcessFrame<EActingSide::kBelowThreshold>(frame); });
  // The differences apply to this block alone. m_track[0] keeps the values they led to until the
  // next parameter change.
  m_trackOrders = 0;
  ApplyBlockEnd(*this, record);
}

} // namespace Korva::Audio::DSP::Filters
