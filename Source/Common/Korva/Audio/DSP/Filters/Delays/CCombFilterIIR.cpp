/*
 * Runs a feedback comb on a bank of delay lines and ramps its parameters within a block. Current
 * values live in record 0 as normalised frequency and feedback fraction, with their per-sample
 * differences in the records above; ApplyRecord turns record 0 into a target delay and the bank's
 * feedback. Each frame is processed first and the records are advanced after it. The lines get
 * their capacity in OnInitializeProcessing, and that capacity bounds the target.
 */
#include "Korva/Audio/DSP/Filters/Delays/CCombFilterIIR.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectBlockFunctions.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

namespace {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kReal;

// These indices serve the info table, the parameter values and the rows of differences alike, so
// all three must keep the same order.
enum EParam
{
  kFrequency = 0,
  kFeedback = 1,
};

const CBaseCoreDSPFilter::CParamInfos& GetCombParamInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    using namespace DataModel::Objects;
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(2);
    auto* frequencyText = new CParamValueToText("%.2f", true, "{value}");
    frequencyText->SetSignificantDigits(3);
    frequencyText->SetDropTrailingZeros(true);
    frequencyText->SetAddSpaceAfterValue(true);
    table.GetItem(kFrequency) = CParamInfo(kReal, "Freq", "Hz", "", frequencyText, 20.0, 22000.0, 20.0,
                                           new CLogPositionMapper(kReal, 20.0, 22000.0));
    table.GetItem(kFeedback) =
        CParamInfo(kReal, "Feedback", "%", "", new CParamValueToText("%+.0f", false, "{value}"), -100.0, 100.0, 0.0);
    return table;
  }();
  return infos;
}

} // namespace

CCombFilterIIR::CCombFilterIIR(const Config& config)
    : m_processInfo(config.channels), m_io(PerSampleIOConfig{config.channels, config.channels, 0})
{
  m_bank.SetLineCount(config.channels);
  m_bank.SetGains(1.0, 1.0);
  SetInputParamsInfo(GetCombParamInfos());
  BindCurves();
}

// The curves hold pointers to the response functions, so they are bound to this object's own
// members after the copy and would otherwise refer to the source.
CCombFilterIIR::CCombFilterIIR(const CCombFilterIIR& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_processInfo(source.m_processInfo), m_bank(source.m_bank),
      m_io(source.m_io), m_orders(source.m_orders), m_glide(source.m_glide), m_currentDelay(source.m_currentDelay),
      m_targetDelay(source.m_targetDelay), m_response(source.m_response), m_shownDelay(source.m_shownDelay),
      m_shownFeedback(source.m_shownFeedback)
{
  std::copy(std::begin(source.m_records), std::end(source.m_records), std::begin(m_records));
  BindCurves();
}

void CCombFilterIIR::BindCurves()
{
  // The dB curve is a chain: function 0 gives the linear magnitude and function 1 converts it, so
  // the order matters.
  m_responsedB.SetFunction(0, &m_response);
  m_responsedB.SetFunction(1, const_cast<Math::IFunction*>(&Math::FunctionsLibrary::TodBInstance()));
  m_curves.Bind(0, m_response);
  m_curves.Bind(1, m_responsedB);
}

const IConstFilterProductInfo& CCombFilterIIR::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Comb Filter IIR", "1.0", "(c) Vantrel Audio", nullptr, 13,
                                       nullptr);
  return info;
}

const CBaseCoreDSPFilter::Infos<DataModel::Objects::IConstCurveInfo>& CCombFilterIIR::GetOutputCurvesInfo() const
{
  static const CCurveInfos infos = [] {
    using namespace DataModel::Objects;
    const CParamInfo frequency(kReal, "Frequency", "Hz", "", nullptr, 20.0, 22000.0, 20.0);
    const CParamInfo gain(kReal, "Gain", "", "", nullptr, 0.0, 2.0, 1.0);
    const CParamInfo gaindB(kReal, "Gain", "dB", "", nullptr, -40.0, 40.0, 0.0);
    CCurveInfos table;
    table.SetSize(2);
    table.GetItem(0) = CCurveInfo("Frequency Response (Gain)", "", frequency, gain);
    table.GetItem(1) = CCurveInfo("Frequency Response (Gain dB)", "", frequency, gaindB);
    return table;
  }();
  return infos;
}

void CCombFilterIIR::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  if (m_sampleRate == 0.0 || values.GetCount() < 2)
    return;
  // Kept as a fraction of the sample rate, the unit the differences are also stored in: 100 Hz at
  // 48000 Hz is 0.00208333.
  m_records[0].frequency = values.GetValue(kFrequency) / m_sampleRate;
  m_records[0].feedback = values.GetValue(kFeedback) * 0.01;
  ApplyRecord();
}

void CCombFilterIIR::ApplyRecord()
{
  // A frequency of 0 or less, which has no period, keeps the last target. The minimum keeps the
  // delay within what the lines can hold.
  if (m_records[0].frequency > 0.0)
    m_targetDelay = std::min(1.0 / m_records[0].frequency, m_bank.GetMaxDelay());
  m_bank.SetFeedback(m_records[0].feedback);
}

void CCombFilterIIR::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  const int inputs = GetInputsInUse();
  const int outputs = GetOutputsInUse();
  m_io.SetChannels(inputs, outputs);
  // Channels without both an input and an output get no line.
  m_bank.SetLineCount(std::min(inputs, outputs));
  m_bank.SetGains(1.0, 1.0);
  // 50 ms, the period of the lowest frequency.
  m_bank.SetLineCapacity(static_cast<int>(std::lround(0.05 * m_sampleRate)) + 1);
  m_response.SetSampleRate(m_sampleRate);
  // With ln 10 over 2400 samples at 48000 Hz, a tenth of the distance is left after those 2400
  // frames. Without a sample rate the factor is 1 and the delay jumps.
  m_glide = m_sampleRate > 0.0 ? 1.0 - std::exp(-2.3025851249694824 / (0.05 * m_sampleRate)) : 1.0;
  // Parameters taken before the lines existed are bounded again.
  m_targetDelay = std::min(m_targetDelay, m_bank.GetMaxDelay());
}

void CCombFilterIIR::OnReset()
{
  m_bank.Clear();
  // Old samples are gone, so there is nothing to glide from and the delay starts on its target.
  m_currentDelay = m_targetDelay;
  m_bank.SetDelay(m_currentDelay);
}

void CCombFilterIIR::ProcessFrame(double* frame)
{
  m_currentDelay = FlushTiny(m_currentDelay + (m_targetDelay - m_currentDelay) * m_glide);
  m_bank.SetDelay(m_currentDelay);
  m_bank.ProcessFrame(frame);
  if (m_orders == 0)
    return;
  // Runs from the highest order down, so each difference is updated before it is added to the one
  // below. With a value of 0 and both differences 1, the first frame gives a difference of 2 and a
  // value of 2, the second 3 and 5.
  for (int order = m_orders - 1; order >= 0; --order)
  {
    m_records[order].frequency += m_records[order + 1].frequency;
    m_records[order].feedback += m_records[order + 1].feedback;
  }
  // Ramps the feedback directly but only moves the target of the delay, so a ramped frequency is
  // still smoothed by the glide.
  ApplyRecord();
}

void CCombFilterIIR::DoProcess(const FilterProcessRecord& record)
{
  if (!m_io.BeginBlock(*this, record))
  {
    RejectBlock(*this, record);
    return;
  }
  m_orders = 0;
  if (record.variations != nullptr && m_sampleRate > 0.0)
  {
    const auto& rows = record.variations->GetVariations(kInputParamsGroup);
    // Rows beyond kMaxOrders are ignored, and a row too short for both parameters ends the list,
    // since a higher order is of no use without the ones below it.
    for (int row = 0; row < rows.GetCount() && m_orders < kMaxOrders; ++row)
    {
      const Containers::IConstValueVector<double>& differences = *rows.GetAt(row);
      if (differences.GetCount() < 2)
        break;
      // Row 0 goes to record 1, because record 0 holds the current values. The scaling matches
      // OnInputParamsChanged so that the sums need no conversion.
      m_records[m_orders + 1] = Record{differences.GetValue(kFrequency) / m_sampleRate,
                                       differences.GetValue(kFeedback) * 0.01};
      ++m_orders;
    }
  }
  m_io.ProcessBlock(record.samplesCount, [this](double* frame) { ProcessFrame(frame); });
  // Ends the ramp with the block; the differences describe this block alone.
  m_orders = 0;
  ApplyBlockEnd(*this, record);
}

bool CCombFilterIIR::UpdateOutputData()
{
  // The loop delay is one sample longer than the target (the line is read
  // before it is written), and the feedback shapes the peaks.
  const double loopDelay = m_targetDelay + 1.0;
  // m_shownDelay starts at -1, which a target of 0 or more can never match, so the first call sets
  // up the response.
  if (loopDelay == m_shownDelay && m_bank.GetFeedback() == m_shownFeedback)
    return false;
  m_shownDelay = loopDelay;
  m_shownFeedback = m_bank.GetFeedback();
  m_response.SetUp(m_bank.GetDryGain(), m_bank.GetWetGain(), m_shownFeedback, loopDelay);
  m_curves.SetAllDirty();
  return true;
}

} // namespace Korva::Audio::DSP::Filters
