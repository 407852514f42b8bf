/*
 * Turns the user's parameters into sample-based settings and drives a feedback delay network with
 * them. A parameter change fills record 0, works out the tail size, sets the line count and
 * modulation rate, and refreshes the network. A block with ramps also fills the records after it
 * with increments, which are added up after each frame and refresh the network again.
 * OnInitializeProcessing must have set the channels and the radians-per-hertz factor before values
 * are converted.
 */
#include "Korva/Audio/DSP/Filters/Spatial/CSimpleFDNReverb.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectBlockFunctions.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Korva::Audio::DSP::Filters {

namespace {

using namespace DataModel::Objects;
using R = CSimpleFDNReverb;

template <class Converter>
Converter* MakeFrequencyText(const char* offText, double limit)
{
  auto* converter = new Converter("%.2f", offText, true, "{value}", limit);
  converter->SetSignificantDigits(3);
  converter->SetDropTrailingZeros(true);
  converter->SetAddSpaceAfterValue(true);
  return converter;
}

// Built once on first use and shared by all instances. The text limits 60.01 s, 10.01 Hz and
// 21999.99 Hz are the same ones CFDNNetwork::Refresh uses for endless decay and for switching off
// the cuts, so each pair must change together.
const CBaseCoreDSPFilter::CParamInfos& GetReverbParamInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(R::kParamsCount);
    auto percent = [](const char* name, double defaultValue) {
      return CParamInfo(kReal, name, "%", "", new CParamValueToText("%.0f", false, "{value}"), 0.0, 100.0,
                        defaultValue);
    };
    table.GetItem(R::kDensity) = CParamInfo(kInteger, "Density", "", "",
                                            new CEnumToText("Very Low;Low;High;Very High", 0, false), 0.0, 3.0, 2.0);
    table.GetItem(R::kPreDelay) =
        CParamInfo(kReal, "Pre-Delay", "ms", "", new CParamValueToText("%.0f", false, "{value}"), 0.0, 200.0, 0.0);
    auto* lengthText = new CParamValueToTextWithOffCeiling("%.2f", "oo", false, "{value}", 60.01);
    lengthText->SetSignificantDigits(2);
    lengthText->SetDropTrailingZeros(true);
    table.GetItem(R::kLength) =
        CParamInfo(kReal, "Length", "s", "", lengthText, 0.5, 61.0, 1.0, new CLogPositionMapper(kReal, 0.5, 61.0));
    table.GetItem(R::kReflectivity) = percent("Reflectivity", 0.0);
    table.GetItem(R::kLoCut) =
        CParamInfo(kReal, "Lo-Cut", "Hz", "", MakeFrequencyText<CParamValueToTextWithOffThreshold>("--", 10.01),
                   10.0, 1000.0, 10.0, new CLogPositionMapper(kReal, 10.0, 1000.0));
    table.GetItem(R::kHiCut) =
        CParamInfo(kReal, "Hi-Cut", "Hz", "", MakeFrequencyText<CParamValueToTextWithOffCeiling>("--", 21999.99),
                   500.0, 22000.0, 22000.0, new CLogPositionMapper(kReal, 500.0, 22000.0));
    table.GetItem(R::kDry) = percent("Dry", 100.0);
    table.GetItem(R::kWet) = percent("Wet", 100.0);
    table.GetItem(R::kSpillover) =
        CParamInfo(kBoolean, "Spillover", "", "", new CEnumToText("Off;On", 0, false), 0.0, 1.0, 0.0);
    return table;
  }();
  return infos;
}

} // namespace

CSimpleFDNReverb::CSimpleFDNReverb(int channels)
    : m_io(PerSampleIOConfig{channels, channels, 0}), m_processInfo(channels)
{
  SetInputParamsInfo(GetReverbParamInfos());
  CMTSharedMetadata locked;
  locked.AddLockedParam();
  m_inputParams.GetItem(kSpillover).SetMetadata(&locked);
}

const IConstFilterProductInfo& CSimpleFDNReverb::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Reverb", "1.2", "(c) Vantrel Audio", "", 13, nullptr);
  return info;
}

// Only scales and adds no offsets, so it converts per-sample increments as correctly as parameter
// values. At 48 kHz, a pre-delay of 20 ms becomes 960 samples, and an increment of 0.1 ms becomes
// 4.8. A wrong value count returns false and leaves the record untouched.
bool CSimpleFDNReverb::TakeRecord(const Containers::IConstValueVector<double>& values, Record& record) const
{
  if (values.GetCount() != kParamsCount)
    return false;
  record.density = values.GetValue(kDensity);
  CFDNNetwork::Settings& settings = record.settings;
  settings.preDelay = values.GetValue(kPreDelay) * m_sampleRate * 0.001;
  settings.length = values.GetValue(kLength) * m_sampleRate;
  settings.reflectivity = values.GetValue(kReflectivity) * 0.01;
  settings.loCut = values.GetValue(kLoCut) * m_radiansPerHertz;
  settings.hiCut = values.GetValue(kHiCut) * m_radiansPerHertz;
  settings.dry = values.GetValue(kDry) * 0.01;
  settings.wet = values.GetValue(kWet) * 0.01;
  return true;
}

void CSimpleFDNReverb::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  // Without a sample rate the lengths would become 0 and the modulation rate below would divide by
  // zero.
  if (m_sampleRate == 0.0 || !TakeRecord(values, m_records[0]))
    return;
  m_spillover = values.GetValue(kSpillover) > 0.5;
  const Record& current = m_records[0];
  const int previousTail = m_tailSize;
  // The tail is three decay times plus the pre-delay: 2 s and 100 ms at 48 kHz give 288000 + 4800
  // = 292800 samples. Above 60 s, -1 stands for a tail without a fixed end.
  m_tailSize = values.GetValue(kLength) > 60.0
                   ? -1
                   : static_cast<int>(std::round(3.0 * current.settings.length + current.settings.preDelay));
  if (m_tailSize >= 0 && m_tailSize < previousTail)
    ResetIdleState();
  const int density = std::clamp(static_cast<int>(current.density), 0, 3);
  // Density 0 to 3 gives 4, 8, 16 or 32 lines, always a power of two as the Hadamard transform
  // needs. The count has to be set before the refresh, which derives line lengths and
  // normalisation from it.
  m_network.SetLineCount(1 << (density + 2));
  // The sine runs at 0.01 Hz for density 0 and 0.02 Hz for density 3. The factor 256 is the size
  // of the network's sine table, so 0.02 Hz at 48 kHz is about 0.000107 table positions per
  // sample.
  m_network.SetModulationRate((0.01 + density / 300.0) * 256.0 / m_sampleRate);
  RefreshNetwork();
}

void CSimpleFDNReverb::RefreshNetwork()
{
  m_network.Refresh(m_records[0].settings, m_sampleRate);
}

void CSimpleFDNReverb::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  const int inputs = GetInputsInUse();
  const int outputs = GetOutputsInUse();
  m_io.SetChannels(inputs, outputs);
  // The fallback of 1 avoids a division by zero while no sample rate is known.
  m_radiansPerHertz = m_sampleRate > 0.0 ? 2.0 * std::numbers::pi / m_sampleRate : 1.0;
  // This puts the network back at 32 lines; the count for the chosen density returns with the next
  // OnInputParamsChanged.
  m_network.Prepare(outputs, m_sampleRate);
}

// The frame is heard with the current settings, and only then does the ramp step on. Without a
// ramp the costly refresh, with its powers per line, is skipped.
void CSimpleFDNReverb::ProcessFrame(double* frame)
{
  m_network.ProcessFrame(frame);
  if (m_orders == 0)
    return;
  // Higher orders go first, so an increment is updated before it is added to the value. Value 1,
  // increment 0.1 and second increment 0.02 give 1.12, then 1.26.
  for (int order = m_orders - 1; order >= 0; --order)
  {
    Record& record = m_records[order];
    const Record& next = m_records[order + 1];
    // A density ramp only moves this number. The line count stays fixed within the block, since
    // changing it would clear the network.
    record.density += next.density;
    record.settings.preDelay += next.settings.preDelay;
    record.settings.length += next.settings.length;
    record.settings.reflectivity += next.settings.reflectivity;
    record.settings.loCut += next.settings.loCut;
    record.settings.hiCut += next.settings.hiCut;
    record.settings.dry += next.settings.dry;
    record.settings.wet += next.settings.wet;
  }
  RefreshNetwork();
}

void CSimpleFDNReverb::DoProcess(const FilterProcessRecord& record)
{
  if (!m_io.BeginBlock(*this, record))
  {
    RejectBlock(*this, record);
    return;
  }
  // Record 0 keeps the current values, and the rows fill the records after it through the same
  // conversion as the parameters.
  m_orders = TakeVariationRows(record, m_records, kMaxOrders, [this](const auto& row, Record& increments) {
    return TakeRecord(row, increments);
  });
  m_io.ProcessBlock(record.samplesCount, [this](double* frame) { ProcessFrame(frame); });
  // Record 0 keeps the value the ramp reached, so the next block goes on from there unless new
  // parameters replace it.
  m_orders = 0;
  ApplyBlockEnd(*this, record);
}

} // namespace Korva::Audio::DSP::Filters
