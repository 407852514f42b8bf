/*
 * Turns a parameter's change and capture events into the host's begin edit, automation and end
 * edit calls, and converts between plain values and the host's 0 to 1 range. The event handlers
 * only set atomic flags and ask for a flush; the three flush passes clear the flags and make the
 * calls. Values are not queued: the automation pass reads the parameter when it runs, so several
 * changes between two flushes reach the host as one call with the latest value.
 */
#include "Korva/Audio/Plugin/Internals/CHostParamAdapter.h"

#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/Plugin/MIDI/IMIDICCSetting.h"
#include "Korva/Audio/Plugin/Internals/IThreadUpdateNotifier.h"
#include "Korva/Audio/Plugin/MIDI/MIDIParamMapping.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/DataModel/Objects/Params/MetadataReaders.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::Plugin {

CHostParamAdapter::CHostParamAdapter(int index, CParam& param, const IMIDICCSetting* setting, IHostParamEdits& edits,
                                     bool input)
    : m_index(index), m_param(param), m_setting(setting), m_edits(edits), m_input(input)
{
  m_param.GetValueChangedEvent().AddListener(&m_valueChanged);
  m_param.GetBeginCaptureEvent().AddListener(&m_beginCapture);
  m_param.GetEndCaptureEvent().AddListener(&m_endCapture);
}

CHostParamAdapter::~CHostParamAdapter()
{
  // The listeners are members of this object, so they must leave the parameter's events before
  // they are destroyed.
  m_param.GetValueChangedEvent().RemoveListener(&m_valueChanged);
  m_param.GetBeginCaptureEvent().RemoveListener(&m_beginCapture);
  m_param.GetEndCaptureEvent().RemoveListener(&m_endCapture);
}

double CHostParamAdapter::ToPlain(double normalized) const
{
  const auto& info = m_param.GetInfo();
  const double n = std::clamp(static_cast<double>(normalized), 0.0, 1.0);
  if (m_setting != nullptr)
    return NormalizedToParamValue(info, *m_setting, n);
  // With a range of -60 to 12, 0.25 gives -60 + 0.25 * 72 = -42; 1.5 was clamped to 1 above and
  // gives 12.
  return info.GetMin() + n * (info.GetMax() - info.GetMin());
}

double CHostParamAdapter::ToNormalized(double plain) const
{
  const auto& info = m_param.GetInfo();
  double n = 0.0;
  if (m_setting != nullptr)
    n = ParamValueToNormalized(info, *m_setting, plain);
  else if (info.GetMax() != info.GetMin())
    n = (plain - info.GetMin()) / (info.GetMax() - info.GetMin());
  // std::clamp would let a NaN through, so it becomes 0 here. Without a setting, a range whose
  // ends are equal also gives 0, which avoids a division by zero.
  return std::isnan(n) ? 0.0 : std::clamp(n, 0.0, 1.0);
}

std::string CHostParamAdapter::GetDisplayName() const
{
  const DataModel::Objects::CDynamicDisplayName name(m_displayInfo != nullptr ? *m_displayInfo : m_param.GetInfo());
  return name.Get();
}

void CHostParamAdapter::SetCoreDisplayInfos(const std::vector<std::unique_ptr<CHostParamAdapter>>& adapters,
                                            const DSP::IFilter& core, int inputCount)
{
  const auto& inputs = core.GetInputParamsInfo();
  const auto& outputs = core.GetOutputParamsInfo();
  for (size_t i = 1; i < adapters.size(); ++i)
  {
    // Adapter 0 gets no description, so the inputs are shifted by one: with inputCount 3, adapters
    // 1 and 2 take inputs 0 and 1, and adapter 3 takes output 0.
    const int index = static_cast<int>(i);
    if (index < inputCount && index - 1 < inputs.GetCount())
      adapters[i]->SetDisplayInfo(inputs.GetAt(index - 1));
    else if (index >= inputCount && index - inputCount < outputs.GetCount())
      adapters[i]->SetDisplayInfo(outputs.GetAt(index - inputCount));
  }
}

double CHostParamAdapter::GetNormalized() const
{
  return ToNormalized(m_param.GetValue());
}

void CHostParamAdapter::Notify()
{
  // Loaded once, so the tests and the call use the same pointer even if SetUpdateNotifier swaps it
  // meanwhile.
  IThreadUpdateNotifier* notifier = m_notifier.load();
  if (notifier != nullptr && notifier->IsUpdateThread())
    m_edits.FlushNow();
  else if (notifier != nullptr)
    notifier->RequestUpdate();
  else
    m_edits.RequestFlush();
}

bool CHostParamAdapter::AutomatesOutput() const
{
  return m_setting != nullptr && m_setting->IsAutomationEnabled();
}

void CHostParamAdapter::OnValueChanged()
{
  if (!m_notifications.load())
    return;
  if (!m_input)
  {
    if (!AutomatesOutput())
      return;
    // Only the first change since the last EndOutputEdit asks for a begin; later ones just mark a
    // new value.
    if (!m_outputEditOwed.exchange(true))
      m_beginPending.store(true);
  }
  else if (!m_param.IsCapturing())
    return;
  m_automationPending.store(true);
  Notify();
}

void CHostParamAdapter::OnBeginCapture()
{
  if (!m_input || !m_notifications.load())
    return;
  m_beginPending.store(true);
  Notify();
}

void CHostParamAdapter::OnEndCapture()
{
  if (!m_input || !m_notifications.load())
    return;
  m_endPending.store(true);
  Notify();
}

void CHostParamAdapter::EndOutputEdit()
{
  // The exchange makes a second call do nothing and lets the next change open a new edit.
  if (m_input || !m_outputEditOwed.exchange(false))
    return;
  m_endPending.store(true);
  Notify();
}

void CHostParamAdapter::FlushAll(const std::vector<std::unique_ptr<CHostParamAdapter>>& adapters)
{
  for (const auto& adapter : adapters)
    adapter->FlushBegin();
  for (const auto& adapter : adapters)
    adapter->FlushAutomation();
  for (const auto& adapter : adapters)
    adapter->FlushEnd();
}

void CHostParamAdapter::FlushBegin()
{
  const bool begun = m_beginPending.exchange(false);
  // A pending begin opens the edit even when the capture is already over, so a gesture finished
  // between two flushes still gets its begin. Without one, a running capture with a value owed
  // opens it, as when notifications were off at the capture's start.
  if (!m_editOpen && (begun || m_param.IsCapturing()) && (begun || m_automationPending.load()))
  {
    m_editOpen = true;
    m_edits.BeginEdit(m_index);
  }
}

void CHostParamAdapter::FlushAutomation()
{
  // The flag is cleared before the value is read, so a change arriving during the call marks it
  // again for the next flush.
  if (m_automationPending.exchange(false))
    m_edits.Automate(m_index, GetNormalized());
}

void CHostParamAdapter::FlushEnd()
{
  // Cleared even when no edit is open, so an old end cannot close a later edit.
  const bool ended = m_endPending.exchange(false);
  // An output's edit has no capture behind it: only its end closes it.
  if (m_editOpen && (ended || (m_input && !m_param.IsCapturing())))
  {
    m_editOpen = false;
    m_edits.EndEdit(m_index);
  }
}

} // namespace Korva::Audio::Plugin
