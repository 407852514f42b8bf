/*
 * Implements a gain filter that records the properties, position and increments it receives, so
 * tests can inspect what a host or chain delivered. SetProperties stores values and flags before
 * passing them to the base, and OnInputParamsChanged narrows the values to the one parameter that
 * drives the gain. DoProcess notes the transport and increments, then leaves the audio to
 * CTestGainFilter. The output setters work the other way, raising change marks that a poller picks
 * up.
 */
#include "CRecordingFilter.h"

#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/MIDI/ITransportInfo.h"

namespace Korva::Audio::DSP::Testing {

// Shared by all instances and raised only in Clone, so it keeps counting from one test to the next
// unless a test resets it.
int CRecordingFilter::clones = 0;

CRecordingFilter::CRecordingFilter(int channels, const std::vector<std::string>& names, int gainIndex, int tailSize,
                                   int latency)
    : CTestGainFilter(channels, channels, tailSize, latency), m_gainIndex(gainIndex)
{
  // Replaces the single "Gain" description that the base constructor installed.
  m_inputParams.SetSize(static_cast<int>(names.size()));
  for (int index = 0; index < m_inputParams.GetCount(); ++index)
    m_inputParams.GetItem(index) = DataModel::Objects::CParamInfo(
        DataModel::Objects::kReal, names[static_cast<size_t>(index)].c_str(), "dB", "", nullptr, 0.0, 200.0, 1.0);
  m_outputParams.SetSize(1);
  m_outputParams.GetItem(0) =
      DataModel::Objects::CParamInfo(DataModel::Objects::kReal, "Level", "", "", nullptr, 0.0, 1.0, 0.0);
  m_outputStrings.SetSize(1);
  m_outputStrings.GetItem(0).SetName("Status");
  m_outputCurves.SetSize(1);
  m_outputCurves.GetItem(0).SetName("Response");
  m_outputValues.SetSize(1);
  m_outputValues.SetValue(0, 0.0);
  m_strings.SetCount(1);
  m_strings.SetValue(0, "");
  m_stringFlags.SetSize(1);
  m_curves.GetPointers().SetSizeAndFill(1, &m_response);
  m_curveFlags.SetSize(1);
  Reserve();
}

// The string and curve vectors hold pointers into their own object, so they are rebuilt here to
// point at this copy's m_status and m_response rather than the source's. The call counter, last
// position and last increments start afresh.
CRecordingFilter::CRecordingFilter(const CRecordingFilter& source)
    : IFilter(), CTestGainFilter(source), values(source.values), dirty(source.dirty), m_gainIndex(source.m_gainIndex),
      m_outputValues(source.m_outputValues), m_status(source.m_status), m_response(source.m_response)
{
  m_strings.SetCount(1);
  m_strings.SetValue(0, m_status.c_str());
  m_stringFlags.SetSize(1);
  m_curves.GetPointers().SetSizeAndFill(1, &m_response);
  m_curveFlags.SetSize(1);
  Reserve();
}

void CRecordingFilter::Reserve()
{
  // What the filter records must not allocate in the blocks it records.
  values.reserve(8);
  dirty.reserve(8);
  lastIncrements.reserve(8);
  m_gainValue.SetSize(1);
}

IFilter* CRecordingFilter::Clone() const
{
  ++clones;
  return new CRecordingFilter(*this);
}

void CRecordingFilter::SetProperties(const IConstFilterProperties& properties)
{
  ++setPropertiesCalls;
  const auto& received = properties.GetInputParamsValues();
  const auto& flags = properties.GetDirtyFlags(kInputParamsGroup);
  values.assign(static_cast<size_t>(received.GetCount()), 0.0);
  dirty.assign(static_cast<size_t>(received.GetCount()), false);
  for (int index = 0; index < received.GetCount(); ++index)
  {
    values[static_cast<size_t>(index)] = received.GetValue(index);
    // A parameter without a matching flag is recorded as clean.
    dirty[static_cast<size_t>(index)] = index < flags.GetCount() && flags.GetAt(index)->IsDirty();
  }
  CTestGainFilter::SetProperties(properties);
}

void CRecordingFilter::OnInputParamsChanged(const Containers::IConstValueVector<double>& received)
{
  if (m_gainIndex < received.GetCount())
  {
    // The base reads its gain from value 0, so the chosen parameter is handed over as a
    // one-element vector. With gain index 2 and values 1, 34, 0.5 the base sees just 0.5.
    m_gainValue.SetValue(0, received.GetValue(m_gainIndex));
    CTestGainFilter::OnInputParamsChanged(m_gainValue);
  }
}

void CRecordingFilter::DoProcess(const FilterProcessRecord& record)
{
  lastPosition = record.transport != nullptr ? record.transport->GetSamplePosition() : -1;
  lastIncrements.clear();
  if (record.variations != nullptr && record.variations->GetVariations(kInputParamsGroup).GetCount() > 0)
  {
    const auto& entry = *record.variations->GetVariations(kInputParamsGroup).GetAt(0);
    for (int index = 0; index < entry.GetCount(); ++index)
      lastIncrements.push_back(entry.GetValue(index));
  }
  // The gain of the test filter ramps on value 0 of the entry: another gain
  // parameter steps to its end value after the block instead.
  if (record.variations == nullptr || m_gainIndex == 0)
  {
    // With variations, the base calls the virtual SetProperties for the start and end values, so
    // such a block adds two recorded property sets.
    CTestGainFilter::DoProcess(record);
    return;
  }
  FilterProcessRecord stepped = record;
  // Without this the base would ramp the gain by the increment of parameter 0, which is a
  // different parameter here.
  stepped.variations = nullptr;
  // The qualified call bypasses this class's override, so values, dirty and setPropertiesCalls
  // keep what the caller last sent.
  CBaseCoreDSPFilter::SetProperties(record.variations->GetStartProperties());
  CTestGainFilter::DoProcess(stepped);
  CBaseCoreDSPFilter::SetProperties(record.variations->GetEndProperties());
}

bool CRecordingFilter::UpdateOutputParams()
{
  const bool changed = m_outputChanged;
  // Reading clears the mark, so each change is reported to one poll only.
  m_outputChanged = false;
  return changed;
}

void CRecordingFilter::SetLevel(double level)
{
  m_outputValues.SetValue(0, level);
  m_outputChanged = true;
}

void CRecordingFilter::SetStatus(const char* status)
{
  m_status = status;
  // Assigning m_status may move its buffer, so the stored pointer must be renewed.
  m_strings.SetValue(0, m_status.c_str());
  m_stringFlags.GetItem(0).SetDirty();
}

CFilterProperties CleanValues(const IFilter& filter)
{
  CFilterProperties properties;
  properties.InitFromFilter(filter);
  properties.ClearAllDirty();
  return properties;
}

void SetDirtyValue(CFilterProperties& properties, int index, double value)
{
  properties.GetInputParamsValues().SetValue(index, value);
  properties.GetFlags(kInputParamsGroup).GetItem(index).SetDirty();
}

} // namespace Korva::Audio::DSP::Testing
