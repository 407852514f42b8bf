/*
 * Carries a source parameter's gesture over to a target parameter in two stages. The event
 * handlers run where the source raises its events, and the atomic m_capturing flag decides there
 * whether a change is passed to the base class for queuing. The deferred handlers do the work on
 * the target on the invoker's thread. ForgetTarget closes a target capture that is still open.
 */
#include "Korva/Audio/PluginHost/Macros/CMappedParameter.h"

#include "Korva/Audio/PluginHost/Macros/MappingCurves.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"

namespace Korva::Audio::PluginHost {

namespace {
double PositionOf(const DataModel::ICaptureParam& param)
{
  return param.GetInfo().GetPositionMapper()->ValueToPosition(param.GetValue());
}
} // namespace

CMappedParameter::CMappedParameter(System::IThreadInvoker* invoker, DataModel::ICaptureParam* source,
                                   DataModel::ICaptureParam* target, int32_t curve, double min, double max)
    : CParameterListener(source, invoker), m_target(target), m_min(min), m_max(max), m_curve(curve)
{
  if (source != nullptr && source->IsCapturing())
    DoBeginCapture();
}

CMappedParameter::~CMappedParameter()
{
  ForgetTarget();
}

void CMappedParameter::Disconnect()
{
  CParameterListener::Disconnect();
  ForgetTarget();
}

void CMappedParameter::ForgetTarget()
{
  if (m_target == nullptr)
    return;
  // The capture is closed while m_target is still set, since DoEndCapture does nothing on null.
  if (m_target->IsCapturing())
    DoEndCapture();
  m_target = nullptr;
}

void CMappedParameter::OnBeginCapture()
{
  m_capturing.store(true, std::memory_order_release);
  CParameterListener::OnBeginCapture();
}

void CMappedParameter::OnValueChanged()
{
  if (IsCapturing())
    CParameterListener::OnValueChanged();
}

void CMappedParameter::OnEndCapture()
{
  m_capturing.store(false, std::memory_order_release);
  CParameterListener::OnEndCapture();
}

void CMappedParameter::DoBeginCapture()
{
  if (m_target != nullptr)
    m_target->BeginCapture();
}

void CMappedParameter::DoValueChanged()
{
  DataModel::ICaptureParam* source = GetSource();
  if (m_target == nullptr || source == nullptr)
    return;
  // The source is read when this command runs, not when the change was raised, so changes queued
  // together write its latest value.
  const double position = MacroPositionFromHosted(m_min, m_max, m_curve, PositionOf(*source), PositionOf(*m_target));
  m_target->SetValue(m_target->GetInfo().GetPositionMapper()->PositionToValue(position));
}

void CMappedParameter::DoEndCapture()
{
  if (m_target != nullptr)
    m_target->EndCapture();
}

} // namespace Korva::Audio::PluginHost
