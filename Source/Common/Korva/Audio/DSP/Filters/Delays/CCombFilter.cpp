/*
 * Runs a feed-forward comb per channel and keeps its response curves in step. Parameter values,
 * whether set directly or ramped within a block, pass through UpdateTargets, which sets the mix at
 * once but only the target of the delay; DoProcess then moves the delay toward that target frame
 * by frame. Initialisation must come before processing, since it sizes the lines and sets the
 * glide, and a reset puts the delay straight on its target. UpdateOutputData compares the targets
 * with what was last shown.
 */
#include "Korva/Audio/DSP/Filters/Delays/CCombFilter.h"

#include "Korva/Audio/DSP/Filters/Frames/CDenormalsGuard.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kReal;

namespace {

// Built on first use and shared by all instances. The order of the entries is the order in which
// OnInputParamsChanged reads the values: frequency at 0, mix at 1.
const CBaseCoreDSPFilter::CParamInfos& CombParams()
{
  static const auto* const table =
      NewParamTable({new CParamInfo(kReal, "Freq", "Hz", "", NewFrequencyDisplay(), 20.0, 22000.0, 20.0,
                                    new DataModel::Objects::CLogPositionMapper(kReal, 20.0, 22000.0)),
                     new CParamInfo(kReal, "Mix", "%", "", NewDisplay("%+.0f"), -100.0, 100.0, 0.0)});
  return *table;
}

const CBaseCoreDSPFilter::CCurveInfos& CombCurves()
{
  static const auto* const infos = [] {
    const CParamInfo frequency(kReal, "Frequency", "Hz", "", nullptr, 20.0, 22000.0, 20.0);
    auto* table = new CBaseCoreDSPFilter::CCurveInfos();
    table->SetSize(2);
    // The linear range ends at 2 because the direct signal of gain 1 and a delayed one of at most
    // 1 add up to no more than that.
    table->GetItem(0) = DataModel::Objects::CCurveInfo(
        "Frequency Response (Gain)", "", frequency,
        CParamInfo(kReal, "Gain", "", "", nullptr, 0.0, 2.0, Math::FunctionsLibrary::FromdB(0.0)));
    table->GetItem(1) = DataModel::Objects::CCurveInfo("Frequency Response (Gain dB)", "", frequency,
                                                       CParamInfo(kReal, "Gain", "dB", "", nullptr, -40.0, 40.0, 0.0));
    return table;
  }();
  return *infos;
}

} // namespace

CCombFilter::CCombFilter(const Config& config)
    : m_processInfo(config.channelsCount), m_io(PerSampleIOConfig{config.channelsCount, config.channelsCount, 0})
{
  m_lines.SetSize(std::max(config.channelsCount, 0));
  SetInputParamsInfo(CombParams());
  SetOutputCurvesInfo(CombCurves());
  m_curvesDirty.SetSize(2);
  BindOutputCurves();
  m_curvesDirty.GetItem(0).ClearDirty();
  m_curvesDirty.GetItem(1).ClearDirty();
}

// Copies the audio state but not the curve bindings: those point into the source object, so the
// copy binds its own response instead.
CCombFilter::CCombFilter(const CCombFilter& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_processInfo(source.m_processInfo), m_dry(source.m_dry),
      m_wet(source.m_wet), m_delayFraction(source.m_delayFraction), m_delayWhole(source.m_delayWhole),
      m_lines(source.m_lines), m_io(source.m_io), m_ramp(source.m_ramp), m_glide(source.m_glide),
      m_delay(source.m_delay), m_targetDelay(source.m_targetDelay), m_response(source.m_response),
      m_shownDry(source.m_shownDry), m_shownWet(source.m_shownWet), m_shownDelay(source.m_shownDelay)
{
  m_curvesDirty.SetSize(2);
  BindOutputCurves();
  m_curvesDirty.GetItem(0).ClearDirty();
  m_curvesDirty.GetItem(1).ClearDirty();
}

void CCombFilter::BindOutputCurves()
{
  BindMagnitudeCurves(m_curves, m_responseDB, m_response);
}

const IConstFilterProductInfo& CCombFilter::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Comb Filter", "1.0", kCopyright, nullptr, 13);
  return info;
}

void CCombFilter::UpdateTargets(double frequency, double mix)
{
  const double normalised = frequency / m_sampleRate;
  // A frequency of 0 has no period, so the last target stays. Otherwise 100 Hz at 48000 Hz gives 1
  // / 0.00208333, a delay of 480 samples.
  if (normalised != 0.0)
    m_targetDelay = 1.0 / normalised;
  m_wet = mix * 0.01;
  m_dry = 1.0;
}

void CCombFilter::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  // The division in UpdateTargets needs a sample rate, so values that come before one are dropped.
  if (m_sampleRate == 0.0 || values.GetCount() < 2)
    return;
  UpdateTargets(values.GetValue(0), values.GetValue(1));
}

void CCombFilter::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  m_io.SetChannels(m_inputsInUse, m_outputsInUse);
  // A channel needs both an input and an output to get a line, so 2 inputs and 1 output leave one
  // line.
  const int lines = std::max(std::min(m_inputsInUse, m_outputsInUse), 0);
  m_lines.SetSize(lines);
  // 50 ms is the period of 20 Hz, the lowest frequency: 2400 samples at 48000 Hz. The extra slot
  // is for the sample written in the same step.
  const int longest = static_cast<int>(0.05 * m_sampleRate + 0.5);
  for (Core::TCircularBuffer<double>& line : m_lines)
    line.SetCount(longest + 1);
  m_response.SetSampleRate(m_sampleRate);
  // The constant is ln 10, so 0.04 s of steps leave a tenth of the distance. At 48000 Hz that is
  // 1920 steps with a factor of about 0.0012.
  m_glide = m_sampleRate > 0.0 ? 1.0 - std::exp(-static_cast<double>(2.3025851249694824f) / (0.04 * m_sampleRate)) : 0.0;
  m_ramp.Prepare(2, 2);
}

void CCombFilter::OnReset()
{
  for (Core::TCircularBuffer<double>& line : m_lines)
  {
    if (line.GetSize() > 0)
      std::fill(line.GetData(), line.GetData() + line.GetSize(), 0.0);
    line.SetPosition(0);
  }
  // Lands on the target without a glide, so that a fresh start does not sweep up from the old
  // delay. Whole and fraction follow because GetTailSize reads them.
  m_delay = m_targetDelay;
  m_delayWhole = static_cast<int>(m_delay);
  m_delayFraction = m_delay - m_delayWhole;
}

void CCombFilter::DoProcess(const FilterProcessRecord& record)
{
  const CDenormalsGuard denormals;
  // Before the first initialisation the delay lines have no storage.
  if (m_sampleRate == 0.0 || !m_io.BeginBlock(*this, record))
  {
    ClearBlockOutputs(record);
    return;
  }
  Core::TCircularBuffer<double>* lines = m_lines.GetData();
  const int linesCount = m_lines.GetSize();
  auto transform = [&](double* frame) {
    // Moves once per frame, outside the channel loop, so that all channels read at the same delay.
    m_delay = FlushState(m_delay + (m_targetDelay - m_delay) * m_glide);
    const int whole = static_cast<int>(m_delay);
    const double fraction = m_delay - whole;
    m_delayWhole = whole;
    m_delayFraction = fraction;
    for (int channel = 0; channel < linesCount; ++channel)
    {
      Core::TCircularBuffer<double>& line = lines[channel];
      const double x = frame[channel];
      // The position advances before the write, so a delay of 0 reads back the sample just stored.
      // The mask wraps the index without a branch.
      const int position = (line.GetPosition() + 1) & line.GetMask();
      line.SetPosition(position);
      line.GetData()[position] = x;
      // For a delay of 480.25, a is the sample 480 steps back and b the one 481 back, and the
      // result is a + 0.25 (b - a).
      const double a = line.At(position - whole);
      const double b = line.At(position - whole - 1);
      frame[channel] = (a + (b - a) * fraction) * m_wet + m_dry * x;
    }
  };
  RunSampleLoop(m_io, m_ramp, record, transform,
                [&](const CParamsRamp& ramp) { UpdateTargets(ramp.GetValue(0), ramp.GetValue(1)); });
  m_io.EndBlock(*this, record);
}

bool CCombFilter::UpdateOutputData()
{
  // The curves follow the target and not the gliding delay, so they show the final response at
  // once and are not redrawn during a glide.
  if (m_shownDry == m_dry && m_shownWet == m_wet && m_shownDelay == m_targetDelay)
    return false;
  m_shownDry = m_dry;
  m_shownWet = m_wet;
  m_shownDelay = m_targetDelay;
  m_response.SetUp(m_dry, m_wet, m_targetDelay);
  m_curvesDirty.GetItem(0).SetDirty();
  m_curvesDirty.GetItem(1).SetDirty();
  return true;
}

} // namespace Korva::Audio::DSP::Filters
