// The load-plug-in action's delayed loads: a value installed while its
// plug-in is still being made is watched, and the loaded value replaces it in
// the cell when the load ends.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Korva/AppEngine/HostingActions/IPluginEditorWindow.h"
#include "Korva/DataModel/Exposure/CCustomPropertyValueTarget.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyDelayLoadHandler.h"

namespace Korva::AppEngine::HostingActions {

void CLoadAudioPluginAction::ConnectDelayedLoads()
{
  if (m_cell == nullptr)
    return;
  m_delayTarget = std::make_unique<DataModel::CCustomPropertyValueTarget>(*m_cell);
  m_delayLoad = std::make_unique<DataModel::Objects::CCustomPropertyDelayLoadHandler>(m_delayTarget.get(), m_invoker);
  m_delayLoad->GetLoadedEvent().AddListener(&m_onDelayedLoadEnded);
}

void CLoadAudioPluginAction::DisconnectDelayedLoads()
{
  if (m_delayLoad == nullptr)
    return;
  // The handler's deletion drops a delivery still posted for it.
  m_delayLoad->GetLoadedEvent().RemoveListener(&m_onDelayedLoadEnded);
  m_delayLoad->Disconnect();
  m_delayLoad.reset();
  m_delayTarget.reset();
}

bool CLoadAudioPluginAction::WatchDelayedLoad(const DataModel::Objects::IDynamicPropertyValue& value)
{
  // The handler asks the value for its load; the value is not changed.
  return m_delayLoad != nullptr &&
         m_delayLoad->WatchDelayedLoad(const_cast<DataModel::Objects::IDynamicPropertyValue*>(&value));
}

void CLoadAudioPluginAction::OnDelayedLoadEnded()
{
  if (m_window == nullptr || !m_window->IsVisible())
    ShowEditorOrLoadError(true, true);
}

} // namespace Korva::AppEngine::HostingActions
