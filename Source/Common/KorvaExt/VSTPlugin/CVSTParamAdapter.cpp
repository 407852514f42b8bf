/*
 * Converts one parameter between the host's 0 to 1 range and its plain value, and passes the
 * plug-in's gestures on as host edits. The listeners only set atomic flags and request a flush;
 * the flush passes later take the flags and call the host, with m_editOpen pairing each begin with
 * one end.
 */
#include "KorvaExt/VSTPlugin/CVSTParamAdapter.h"

#include "Korva/Audio/Plugin/IMIDICCSetting.h"
#include "Korva/Audio/Plugin/MIDIParamMapping.h"
#include "Korva/Core/IEventProvider.h"

#include <algorithm>
#include <cmath>

namespace KorvaExt::VSTPlugin {

CVSTParamAdapter::CVSTParamAdapter(int index, CParam& param, const Korva::Audio::Plugin::IMIDICCSetting* setting,
                                   IVSTHostEdits& edits, bool automates)
    : m_index(index), m_param(param), m_setting(setting), m_edits(edits), m_automates(automates)
{
  m_param.GetValueChangedEvent().AddListener(&m_valueChanged);
  m_param.GetBeginCaptureEvent().AddListener(&m_beginCapture);
  m_param.GetEndCaptureEvent().AddListener(&m_endCapture);
}

CVSTParamAdapter::~CVSTParamAdapter()
{
  m_param.GetValueChangedEvent().RemoveListener(&m_valueChanged);
  m_param.GetBeginCaptureEvent().RemoveListener(&m_beginCapture);
  m_param.GetEndCaptureEvent().RemoveListener(&m_endCapture);
}

double CVSTParamAdapter::ToPlain(float normalized) const
{
  const auto& info = m_param.GetInfo();
  const double n = std::clamp(static_cast<double>(normalized), 0.0, 1.0);
  if (m_setting != nullptr)
    return Korva::Audio::Plugin::NormalizedToParamValue(info, *m_setting, n);
  // With a range of -12 to 12, 0.75 gives -12 + 0.75 * 24 = 6.
  return info.GetMin() + n * (info.GetMax() - info.GetMin());
}

float CVSTParamAdapter::ToNormalized(double plain) const
{
  const auto& info = m_param.GetInfo();
  double n = 0.0;
  if (m_setting != nullptr)
    n = Korva::Audio::Plugin::ParamValueToNormalized(info, *m_setting, plain);
  else if (info.GetMax() != info.GetMin())
    n = (plain - info.GetMin()) / (info.GetMax() - info.GetMin());
  // std::clamp would let a NaN through, so it becomes 0 first.
  return static_cast<float>(std::isnan(n) ? 0.0 : std::clamp(n, 0.0, 1.0));
}

float CVSTParamAdapter::GetNormalized() const
{
  return ToNormalized(m_param.GetValue());
}

void CVSTParamAdapter::OnValueChanged()
{
  // A change outside a capture, such as a host set, is not sent back.
  if (!m_automates || !m_notifications.load() || !m_param.IsCapturing())
    return;
  m_automationPending.store(true);
  m_edits.RequestFlush();
}

void CVSTParamAdapter::OnBeginCapture()
{
  if (!m_automates || !m_notifications.load())
    return;
  m_beginPending.store(true);
  m_edits.RequestFlush();
}

void CVSTParamAdapter::OnEndCapture()
{
  if (!m_automates || !m_notifications.load())
    return;
  m_endPending.store(true);
  m_edits.RequestFlush();
}

void CVSTParamAdapter::FlushBegin()
{
  const bool begun = m_beginPending.exchange(false);
  // Also opens without a begin mark if a value is owed during a capture, so the automation has an
  // open edit.
  if (!m_editOpen && (begun || m_param.IsCapturing()) && (begun || m_automationPending.load()))
  {
    m_editOpen = true;
    m_edits.BeginEdit(m_index);
  }
}

void CVSTParamAdapter::FlushAutomation()
{
  // Reads the value now, so several changes since the last flush go out as one.
  if (m_automationPending.exchange(false))
    m_edits.Automate(m_index, GetNormalized());
}

void CVSTParamAdapter::FlushEnd()
{
  const bool ended = m_endPending.exchange(false);
  // A finished capture closes the edit even if its end was never marked.
  if (m_editOpen && (ended || !m_param.IsCapturing()))
  {
    m_editOpen = false;
    m_edits.EndEdit(m_index);
  }
}

} // namespace KorvaExt::VSTPlugin
