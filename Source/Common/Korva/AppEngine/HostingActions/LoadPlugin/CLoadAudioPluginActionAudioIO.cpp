// The load-plug-in action's "Audio I/O...": the cell's channel map edited in
// the I/O window and applied to a fresh copy of the value.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Korva/AppEngine/HostingActions/CAudioPluginIOWindow.h"
#include "Korva/Audio/DSP/Composites/CProcessorIOMap.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Korva::AppEngine::HostingActions {

using Audio::PluginHost::IAudioPluginPropertyValue;

// Worked example: inputs at 2 and outputs at 6 give 6. EditAudioIO passes this one number as both
// channel counts of the window.
int CLoadAudioPluginAction::GetCellChannelCount() const
{
  // One bound count is enough to decide here; the other then counts as 0. Bound counts that both
  // read 0 give 0 and do not fall back to the plug-in.
  if (m_connectedInputs != nullptr || m_connectedOutputs != nullptr)
  {
    // Parameter values are floating point, so they are rounded rather than truncated: 1.9999 gives
    // 2, where a plain cast would give 1.
    const auto rounded = [](const DataModel::IConstCaptureParam* param) {
      return param != nullptr ? static_cast<int>(std::lround(param->GetValue())) : 0;
    };
    return std::max(rounded(m_connectedInputs), rounded(m_connectedOutputs));
  }
  // A model without channel counts: the plug-in's current channels.
  Audio::Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  if (plugin == nullptr)
    return 0;
  const Audio::DSP::IIOConfiguration& io = plugin->GetAudioProcessor().GetCurrentIOConfiguration();
  return std::max(io.GetInputsInfo().GetCount(), io.GetOutputsInfo().GetCount());
}

std::string CLoadAudioPluginAction::GetAudioIOTitle() const
{
  const char* custom = m_customName != nullptr ? m_customName->GetValue() : nullptr;
  const IAudioPluginPropertyValue* value = GetCellValue();
  // An empty custom name counts as none, so the plug-in's own name is used.
  const std::string name = custom != nullptr && *custom != '\0' ? custom
                           : value != nullptr                    ? value->GetPluginName()
                                                                 : "";
  return name + " Audio I/O";
}

void CLoadAudioPluginAction::EditAudioIO()
{
  const IAudioPluginPropertyValue* value = GetCellValue();
  Audio::Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  if (m_cell == nullptr || value == nullptr || plugin == nullptr)
    return;
  // A local copy, so cancelling the window leaves the cell's value as it was.
  Audio::DSP::CProcessorIOMap map = value->GetIOMap();
  const int channels = GetCellChannelCount();
  CAudioPluginIOWindow window(map, plugin->GetAudioProcessor(), channels, channels);
  window.SetTitle(GetAudioIOTitle().c_str());
  bool confirmed = false;
  if (m_runIOWindow)
    confirmed = m_runIOWindow(window);
  else
  {
    confirmed = window.RunModal(m_widget != nullptr ? m_widget->GetParentWindow() : nullptr);
  }
  // Confirming an unedited map ends here, which spares the plug-in a reload.
  if (confirmed && !(map == value->GetIOMap()))
    (void)ApplyIOMap(map);
}

// The cell is written only at the end, so each early return leaves it unchanged.
bool CLoadAudioPluginAction::ApplyIOMap(const Audio::DSP::CProcessorIOMap& map)
{
  const IAudioPluginPropertyValue* value = GetCellValue();
  if (m_cell == nullptr || value == nullptr)
    return false;
  Serialization::CMemDataObject state;
  if (!value->SerializeTo(state))
    return false;
  // Created by the value's own type id, so the copy can read the state just written. The
  // unique_ptr owns the object; fresh is only another interface of it.
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> created(
      static_cast<DataModel::Objects::IDynamicPropertyValue*>(Runtime::CreateObject(
          value->GetTypeId(), DataModel::Objects::IDynamicPropertyValue::GetInterfaceId())));
  auto* fresh = created != nullptr ? static_cast<IAudioPluginPropertyValue*>(
                                         created->GetInterface(IAudioPluginPropertyValue::GetInterfaceId()))
                                   : nullptr;
  if (fresh == nullptr)
    return false;
  // Before the state is read, so that the sample rate and block size are already there when the
  // plug-in is made from it.
  fresh->InitAudio(MakeAudioInitConfig());
  if (!fresh->DeSerializeFrom(state))
    return false;
  // After the state is read, so that a map carried in it cannot replace the edited one.
  fresh->SetIOMap(map);
  (void)WatchDelayedLoad(*fresh);
  m_cell->BeginCapture();
  m_cell->SetValue(*fresh);
  m_cell->EndCapture();
  // True means the copy was set; its plug-in may still be loading in the background.
  return true;
}

} // namespace Korva::AppEngine::HostingActions
