/*
 * Keeps a value of its own in front of a target and lets an embedded link, with this object as its
 * source, carry that value over. Changes flow both ways: StoreValue notifies listeners of a new
 * value, and OnTargetChanged brings the target's outside changes back. The flag m_ownSet, raised
 * while a value is being stored, keeps the two directions from chasing each other.
 */
#include "Korva/DataModel/Objects/Params/CCaptureParamAnimation.h"

#include "Korva/DataModel/Capture/ValueText.h"

#include <cmath>

namespace Korva::DataModel::Objects {

CCaptureParamAnimation::CCaptureParamAnimation(System::ITimerProvider* timers, ICaptureParam* target)
    : m_link(timers)
{
  m_link.SetDuration(m_duration);
  m_link.SetEnabled(true);
  if (target != nullptr)
    Connect(*target);
}

CCaptureParamAnimation::~CCaptureParamAnimation()
{
  Disconnect();
}

void CCaptureParamAnimation::Connect(ICaptureParam& target)
{
  Disconnect();
  m_target = &target;
  Describe();
  // The link has no source yet, so pointing it at the target copies nothing.
  m_link.SetDestination(&target);
  m_ownSet = true;
  StoreValue(target.GetValue());
  m_ownSet = false;
  // Re-enables the link; start and target agree, so nothing glides.
  m_link.SetSource(this);
  target.GetValueChangedEvent().AddListener(m_follow);
  target.GetInfo().GetChangeEvent().AddListener(m_redescribe);
}

void CCaptureParamAnimation::Disconnect()
{
  if (m_target != nullptr)
  {
    // The target is used here, so it must live until Disconnect has run, which the destructor does
    // at the latest.
    m_target->GetValueChangedEvent().RemoveListener(&m_follow);
    m_target->GetInfo().GetChangeEvent().RemoveListener(&m_redescribe);
  }
  m_link.SetDestination(nullptr);
  m_link.SetSource(nullptr);
  m_target = nullptr;
}

void CCaptureParamAnimation::SetValue(double value)
{
  m_ownSet = true;
  StoreValue(value);
  m_ownSet = false;
}

void CCaptureParamAnimation::StoreValue(double value)
{
  // NaN never equals itself, so it always counts as a change.
  if (value == m_value)
    return;
  // Stored before the event fires, so a listener that calls GetValue reads the new value.
  m_value = value;
  m_valueChanged.Notify();
}

char* CCaptureParamAnimation::GetValueAsText() const
{
  return GetParamValueText(m_info, m_value);
}

void CCaptureParamAnimation::SetValueFromText(const char* text)
{
  (void)SetParamValueFromText(*this, text);
}

void CCaptureParamAnimation::BeginCapture()
{
  if (m_capturing)
    return;
  m_capturing = true;
  m_beginCapture.Notify();
}

void CCaptureParamAnimation::EndCapture()
{
  if (!m_capturing)
    return;
  m_capturing = false;
  m_endCapture.Notify();
}

void CCaptureParamAnimation::SetEnabled(bool enabled)
{
  if (enabled == m_enabled)
    return;
  m_enabled = enabled;
  // The link jumps a running glide to its end when its duration drops to 0.
  m_link.SetDuration(enabled ? m_duration : 0);
  m_enabledChanged.Notify();
}

void CCaptureParamAnimation::SetDuration(int ms)
{
  m_duration = ms;
  // While disabled the link stays at 0; the duration kept here reaches it in SetEnabled(true).
  if (m_enabled)
    m_link.SetDuration(ms);
}

void CCaptureParamAnimation::SetTypeOverride(int type)
{
  m_typeOverride = type;
  // Copies the whole description again, so going from a forced type back to -1 restores the
  // target's own type.
  if (m_target != nullptr)
    Describe();
}

void CCaptureParamAnimation::Describe()
{
  if (m_target == nullptr)
    return;
  m_info.CopyFromWithoutMetadata(m_target->GetInfo());
  if (m_typeOverride >= kBoolean && m_typeOverride <= kTrigger)
    m_info.SetType(static_cast<EParamType>(m_typeOverride));
}

void CCaptureParamAnimation::OnTargetChanged()
{
  // Without these tests a value halfway through a glide would be taken for an outside change and
  // replace the end value.
  if (m_target == nullptr || m_ownSet || m_link.IsInStep())
    return;
  // SetValue raises m_ownSet, so a write back to the target during the notification ends at the
  // test above instead of recursing.
  SetValue(m_target->GetValue());
}

} // namespace Korva::DataModel::Objects
