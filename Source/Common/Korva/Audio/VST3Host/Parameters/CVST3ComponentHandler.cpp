/*
 * Passes a hosted controller's reports on to two targets, the host parameters and the edit
 * notifications. Each report loads the target pointers afresh and tests them, so after Disconnect
 * it still answers kResultOk but reaches nothing. Single edits go to both targets, group edits and
 * the dirty state to the notifications alone.
 */
#include "Korva/Audio/VST3Host/Parameters/CVST3ComponentHandler.h"

#include "Korva/Audio/VST3Host/Parameters/CVST3HostParamsAdapter.h"
#include "Korva/Audio/VST3Host/Editor/IVST3EditNotifications.h"

namespace Korva::Audio::VST3Host {
using Steinberg::kResultOk;

CVST3ComponentHandler::CVST3ComponentHandler(CVST3HostParamsAdapter* parameters, IVST3EditNotifications* adapter)
    : m_parameters(parameters), m_adapter(adapter)
{}

void CVST3ComponentHandler::Disconnect()
{
  m_parameters.store(nullptr);
  m_adapter.store(nullptr);
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::beginEdit(Steinberg::Vst::ParamID id)
{
  // An id without an automatable parameter gives a negative index and starts no capture. The
  // adapter is told all the same, here and in endEdit, so its begin and end calls stay paired.
  if (CVST3HostParamsAdapter* parameters = m_parameters.load())
    if (const int index = parameters->FindAutomatableIndex(id); index >= 0)
      parameters->GetParam(index).BeginCapture();
  if (IVST3EditNotifications* adapter = m_adapter.load())
    adapter->BeginEdit();
  return kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::performEdit(Steinberg::Vst::ParamID id,
                                                                Steinberg::Vst::ParamValue value)
{
  // The parameters take the value before the adapter announces a change, so a listener that reads
  // it back finds the new one.
  if (CVST3HostParamsAdapter* parameters = m_parameters.load())
    parameters->OnPerformEdit(id, value);
  if (IVST3EditNotifications* adapter = m_adapter.load())
    adapter->NotifyChanged();
  return kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::endEdit(Steinberg::Vst::ParamID id)
{
  if (CVST3HostParamsAdapter* parameters = m_parameters.load())
    if (const int index = parameters->FindAutomatableIndex(id); index >= 0)
      parameters->GetParam(index).EndCapture();
  if (IVST3EditNotifications* adapter = m_adapter.load())
    adapter->EndEdit();
  return kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::restartComponent(Steinberg::int32 flags)
{
  // The flags are bits and one call may carry several, so each is tested on its own. Values are
  // only requested here, not read, because this call may come on a thread where the controller
  // must not be asked.
  if ((flags & Steinberg::Vst::kParamValuesChanged) != 0)
  {
    if (CVST3HostParamsAdapter* parameters = m_parameters.load())
      parameters->RequestValuesRefresh();
    if (IVST3EditNotifications* adapter = m_adapter.load())
      adapter->NotifyChanged();
  }
  if ((flags & Steinberg::Vst::kParamTitlesChanged) != 0)
    if (CVST3HostParamsAdapter* parameters = m_parameters.load())
      parameters->RefreshAllDisplays();
  if ((flags & Steinberg::Vst::kLatencyChanged) != 0)
    if (IVST3EditNotifications* adapter = m_adapter.load())
      adapter->NotifyLatencyChanged();
  return kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::setDirty(Steinberg::TBool state)
{
  // Only a change to dirty is passed on; a cleared state is ignored.
  if (state)
    if (IVST3EditNotifications* adapter = m_adapter.load())
      adapter->NotifyChanged();
  return kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::startGroupEdit()
{
  if (IVST3EditNotifications* adapter = m_adapter.load())
    adapter->BeginEdit();
  return kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3ComponentHandler::finishGroupEdit()
{
  if (IVST3EditNotifications* adapter = m_adapter.load())
    adapter->EndEdit();
  return kResultOk;
}
} // namespace Korva::Audio::VST3Host
