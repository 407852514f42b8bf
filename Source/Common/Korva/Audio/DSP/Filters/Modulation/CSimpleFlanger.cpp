/*
 * Runs each channel through a delay line that is fed its own delayed output, with an LFO moving
 * the delay. ProcessFrame reads, writes and mixes in one pass over the channels, and PrepareSweep
 * has to run before it. Because the feedback keeps old input circulating, a skip empties the lines
 * as well as passing the gap on to the LFOs.
 */
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleFlanger.h"

#include "Korva/Audio/DSP/Buffers/CDelayLineBank.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Streams/FlushTiny.h"

#include <algorithm>

namespace Korva::Audio::DSP::Filters {

namespace {

using F = CSimpleFlanger;

const CBaseCoreDSPFilter::CParamInfos& GetFlangerParamInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(F::kParamsCount);
    F::SetSweepParamInfos(table, "flanger", 10.0, 5.0);
    table.GetItem(F::kFeedback) = MakePercentInfo("Feedback", 0.0);
    return table;
  }();
  return infos;
}

} // namespace

CSimpleFlanger::CSimpleFlanger(const Config& config)
    : TSweptDelayEffect(config.channels, -0.25, -1.0, GetFlangerParamInfos())
{}

const IConstFilterProductInfo& CSimpleFlanger::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Flanger", "1.1", "(c) Vantrel Audio", nullptr, 13, nullptr);
  return info;
}

bool CSimpleFlanger::TakeRecord(const Containers::IConstValueVector<double>& values, FlangerValues& record) const
{
  if (!TakeSweep(values, record))
    return false;
  record.feedback = values.GetValue(kFeedback) * 0.01;
  return true;
}

void CSimpleFlanger::OnSkipSamples(int samples)
{
  m_started = false;
  m_lfos.Skip(samples);
  // Left in place, the samples from before the gap would be read back afterwards and recirculated
  // by the feedback.
  m_lines.Clear();
}

void CSimpleFlanger::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  PrepareSweep(false);
  UpdateModulation();
}

void CSimpleFlanger::ProcessFrame(double* frame)
{
  const FlangerValues& current = m_records[0];
  const double center = m_lines.Glide(current.delay);
  // At 100 % the delayed signal would return at unity gain and a steady
  // input would integrate; the loop gain is held just below.
  const double feedback = std::clamp(current.feedback, 0.0, CDelayLineBank::kMaxLoopGain);
  const double half = 0.5 * current.gain;
  const int channels = m_lines.GetCount();
  for (int channel = 0; channel < channels; ++channel)
  {
    // Read before the write: the loop is one sample longer than the delay.
    const double returned = FlushTiny(feedback * m_lines.Read(channel, SweptDelay(channel, center)));
    const double x = frame[channel];
    // The line stores the sum before the output gain, so "Gain" does not change the loop gain.
    m_lines.Write(channel, x + returned);
    // The returned signal already carries the feedback factor, so at a feedback of 0 only the
    // input remains. With a gain of 1, an input of 0.4 and 0.2 returned, the line takes 0.6 and
    // the output is 0.3.
    frame[channel] = FlushTiny(half * x + half * returned);
  }
  m_lfos.Smooth();
}

} // namespace Korva::Audio::DSP::Filters
