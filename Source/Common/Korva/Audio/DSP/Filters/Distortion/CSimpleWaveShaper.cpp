/*
 * Bends each sample through a transfer curve at a raised sample rate. Rebuild derives the curve,
 * the scale for negative output and the mix from five parameter values, and Evaluate applies them
 * to one sample. DoProcess hands Evaluate to the oversampler as a callback, so it runs on the
 * oversampled values. Both parameter changes and ramp steps go through Rebuild, which keeps
 * m_transfer consistent as a whole.
 */
#include "Korva/Audio/DSP/Filters/Distortion/CSimpleWaveShaper.h"

#include "Korva/Audio/DSP/Filters/Frames/CDenormalsGuard.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kInteger;
using DataModel::Objects::kReal;

namespace {

struct ShapePreset
{
  double xDown, yDown, xUp, yUp, yEnd;
};

// The Shape value is the row index, so the rows must stay in the order of the names in
// ShaperParams.
constexpr ShapePreset kPresets[3] = {
    {0.0, 0.0, 0.75, 0.8, 1.0},  // Saturate
    {0.0, 0.0, 0.75, 1.0, 1.0},  // Clip
    {0.25, 1.0, 0.75, 0.0, 1.0}, // Freak Out
};

constexpr double kSmallestNormal = 2.2250738585072014e-308;

const CBaseCoreDSPFilter::CParamInfos& ShaperParams()
{
  static const auto* const table = NewParamTable(
      {new CParamInfo(kInteger, "Shape", "", "", new DataModel::Objects::CEnumToText("Saturate;Clip;Freak Out", 0, false),
                      0.0, 2.0, 1.0),
       new CParamInfo(kReal, "Softness", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 100.0),
       new CParamInfo(kReal, "Rectify", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 0.0),
       new CParamInfo(kReal, "Drive", "", "", NewDisplay("%.1f"), 0.0, 11.0, 0.0),
       new CParamInfo(kReal, "Mix", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 100.0)});
  return *table;
}

} // namespace

void CSimpleWaveShaper::CTransferFunction::Rebuild(const double* values)
{
  mix = values[4] * 0.01;
  // Rectify 0 gives 1, 50 gives 0 and mutes negative output, and 100 gives -1, which flips it to
  // positive.
  negativeScale = values[2] * -0.02 + 1.0;
  // A ramp can pass fractional shapes, which are rounded to the nearest preset: 1.4 picks row 1
  // and 1.6 row 2.
  const int index = std::clamp(static_cast<int>(std::trunc(values[0] + 0.5)), 0, 2);
  const ShapePreset& preset = kPresets[index];
  curve.SetUp(preset.xDown, preset.yDown, preset.xUp, preset.yUp, values[1] * 0.01,
              Math::FunctionsLibrary::FromdB(-6.0 * values[3]), preset.yEnd);
}

double CSimpleWaveShaper::CTransferFunction::Evaluate(double x) const
{
  // The curve only sees magnitudes; the sign is put back afterwards, so the shape is symmetric
  // until negativeScale acts.
  const double f = curve.Evaluate(std::fabs(x));
  double y = std::signbit(x) ? -f : f;
  if (y < 0.0)
    y *= negativeScale;
  if (mix >= 1.0)
    return y;
  const double sx = x >= 0.0 ? 1.0 : -1.0;
  const double sy = y >= 0.0 ? 1.0 : -1.0;
  // The signs blend linearly. Where rectifying has flipped the sign, mix 0.5 gives -1 + 2 * 0.5 =
  // 0, so the output passes through silence on its way from dry to wet.
  const double sign = sx + (sy - sx) * mix;
  const double ax = std::fabs(x);
  // Magnitudes blend geometrically, as |x|^(1 - mix) * |y|^mix: x 0.25 and y 1 at mix 0.5 give
  // 0.25 * sqrt(4) = 0.5. For zero or subnormal x the quotient could overflow or be undefined, so
  // the powers are taken separately, and x = 0 yields 0.
  const double magnitude =
      ax > kSmallestNormal ? ax * std::pow(std::fabs(y / x), mix) : std::pow(std::fabs(y), mix) * std::pow(ax, 1.0 - mix);
  return sign * magnitude;
}

CSimpleWaveShaper::CSimpleWaveShaper(int channelsCount)
    : m_io(PerSampleIOConfig{channelsCount, channelsCount, 0}), m_processInfo(channelsCount),
      m_oversampler(channelsCount, 2)
{
  SetInputParamsInfo(ShaperParams());
  m_transfer.Rebuild(m_values);
}

CSimpleWaveShaper::CSimpleWaveShaper(const CSimpleWaveShaper& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_io(source.m_io), m_processInfo(source.m_processInfo),
      m_oversampler(source.m_oversampler), m_values{source.m_values[0], source.m_values[1], source.m_values[2],
                                                    source.m_values[3], source.m_values[4]},
      m_ramp(source.m_ramp), m_transfer(source.m_transfer), m_activeStages(source.m_activeStages)
{}

const IConstFilterProductInfo& CSimpleWaveShaper::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Wave Shaper", "1.0", kCopyright, "", 13);
  return info;
}

void CSimpleWaveShaper::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  if (m_sampleRate == 0.0)
    return;
  // Another count leaves the stored values as they were, and the curve is rebuilt from those.
  if (values.GetCount() == 5)
    for (int index = 0; index < 5; ++index)
      m_values[index] = values.GetValue(index);
  m_transfer.Rebuild(m_values);
}

void CSimpleWaveShaper::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  m_io.SetChannels(m_inputsInUse, m_outputsInUse);
  m_transfer.channelsCount = m_outputsInUse;
  m_oversampler.SetChannelsCount(m_outputsInUse, 2);
  m_activeStages = 0;
  if (m_sampleRate != 0.0)
  {
    // Counts the doublings needed to come near 96000 Hz: 44100 gives 1.12 + 0.5, cut to 1, and
    // 22050 gives 2. Rates already at or above 96000 give 0 but still run one stage.
    const int n = static_cast<int>(std::trunc(std::log2(std::max(96000.0 / m_sampleRate, 1.0)) + 0.5));
    m_activeStages = n < 2 ? 1 : 2;
  }
  m_oversampler.SetStages(m_activeStages, 3, true);
  m_ramp.Prepare(5, 2);
}

void CSimpleWaveShaper::OnReset()
{
  m_oversampler.Reset();
}

void CSimpleWaveShaper::DoProcess(const FilterProcessRecord& record)
{
  const CDenormalsGuard denormals;
  if (!m_io.BeginBlock(*this, record))
  {
    ClearBlockOutputs(record);
    return;
  }
  // Taken as the smaller count so that neither the frame nor the oversampler's channels are
  // overrun.
  const int channels = std::min(m_io.GetOutputsCount(), m_oversampler.GetChannelsCount());
  auto shape = [this](double* values, int count) {
    for (int channel = 0; channel < count; ++channel)
      values[channel] = m_transfer.Evaluate(values[channel]);
  };
  auto transform = [&](double* frame) { m_oversampler.ProcessFrame(frame, channels, m_activeStages, shape); };
  RunSampleLoop(m_io, m_ramp, record, transform,
                [&](const CParamsRamp& ramp) { m_transfer.Rebuild(ramp.GetValues()); });
  m_io.EndBlock(*this, record);
}

} // namespace Korva::Audio::DSP::Filters
