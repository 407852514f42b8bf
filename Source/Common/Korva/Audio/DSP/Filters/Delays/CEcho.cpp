/*
 * Mixes each input frame with decaying repeats, which come from a bank of delay lines run inside
 * the base class's block loop. Refresh turns the parameters into two gains for m_bank and a target
 * for m_time, and ApplyDelay carries the current delay from m_time into m_bank.
 * OnInitializeProcessing has to follow a change of sample rate, since the line length and m_time
 * both depend on it.
 */
#include "Korva/Audio/DSP/Filters/Delays/CEcho.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

namespace {

using namespace DataModel::Objects;
using EUnit = CRampedParamValues::EUnit;

constexpr CBaseDelayEffect::SharedParams kSharedParams{CEcho::kDelay, CEcho::kSyncDelay, CEcho::kMix,
                                                       CEcho::kSync,  CEcho::kGain,      CEcho::kSpillover,
                                                       CEcho::kQuietMode};

// Delay (samples), sync note value, feedback and mix (fractions), sync
// switch, gain (linear; its ramps a per-sample factor).
CRampedParamValues MakeEchoParamValues()
{
  return CRampedParamValues({EUnit::kMilliseconds, EUnit::kPlain, EUnit::kPercent, EUnit::kPercent, EUnit::kPlain,
                             EUnit::kDecibels, EUnit::kNone, EUnit::kNone});
}

} // namespace

CEcho::CEcho(const Create& create)
    : CBaseDelayEffect(create.channels, create.maxDelay, kSharedParams, MakeEchoParamValues())
{
  m_bank.SetLineCount(create.channels);
  CParamInfos table;
  table.SetSize(kParamsCount);
  SetSharedParamInfos(table);
  table.GetItem(kFeedback) =
      CParamInfo(kReal, "Feedback", "%", "", new CParamValueToText("%.0f", false, "{value}"), 0.0, 100.0, 0.0);
  SetInputParamsInfo(table);
}

const IConstFilterProductInfo& CEcho::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Echo", "1.3", "(c) Vantrel Audio", nullptr, 13, nullptr);
  return info;
}

int CEcho::GetTailSize() const
{
  const double feedback = std::fabs(m_bank.GetFeedback());
  // The logarithm below nears 0 as feedback nears 1, so above 0.99 no length is computed and -1 is
  // returned. Feedback 0.5 with 8000 ms at 48000 Hz gives 384000 * 4.5 / 0.693, about 2.49 million
  // samples.
  if (feedback > 0.99)
    return -1;
  if (feedback == 0.0)
    return 0;
  // Repeats at the longest delay decay by 4.5 nepers (about 39 dB).
  return static_cast<int>(m_maxDelay * -0.001 * m_sampleRate * 4.5 / std::log(feedback) + 0.5);
}

void CEcho::Refresh()
{
  const double gain = GetParam(kGain);
  // The two gains add up to the output gain: mix 0.25 and gain 2 give wet 0.5 and dry 1.5.
  const double wet = GetParam(kMix) * gain;
  m_bank.SetGains(gain - wet, wet);
  m_time.SetTarget(GetParam(kSync) > 0.5, GetParam(kSyncDelay), GetParam(kDelay), m_bank.GetMaxDelay());
}

void CEcho::OnSkipSamples(int samples)
{
  m_bank.Skip(samples);
  m_time.SetStarted(false);
}

void CEcho::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  const int inputs = GetInputsInUse();
  const int outputs = GetOutputsInUse();
  m_io.SetChannels(inputs, outputs);
  m_bank.SetLineCount(std::min(inputs, outputs));
  m_bank.SetLineCapacity(static_cast<int>(std::lround(m_maxDelay * 0.001 * m_sampleRate)) + 1);
  m_time.Prepare(m_sampleRate);
}

void CEcho::ResetDelay(bool clearLines)
{
  if (clearLines)
    m_bank.Clear();
  // Jump comes before ApplyDelay, which hands the bank whatever delay m_time holds at that moment.
  m_time.Jump();
  ApplyDelay();
  m_time.SetStarted(false);
}

void CEcho::DoProcess(const FilterProcessRecord& record)
{
  ProcessDelayBlock(record, [this](double* frame, double fade) {
    // Set anew for each frame because fade scales the loop too: feedback 0.6 at fade 0.5
    // recirculates at 0.3.
    m_bank.SetFeedback(fade * GetParam(kFeedback));
    m_bank.ProcessFrame(frame);
  });
}

} // namespace Korva::Audio::DSP::Filters
