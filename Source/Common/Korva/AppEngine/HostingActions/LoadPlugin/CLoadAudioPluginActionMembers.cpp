// The load-plug-in action's member actions: the scan of the installed
// plug-ins and the capture of the cell's plug-in as an impulse response.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Korva/AppEngine/HostingActions/CCapturePluginAsImpulseAction.h"
#include "Korva/AppEngine/HostingActions/CScanPluginsAction.h"

namespace Korva::AppEngine::HostingActions {

void CLoadAudioPluginAction::ScanPlugins()
{
  if (m_scanAction != nullptr)
    m_scanAction->Execute();
}

std::string CLoadAudioPluginAction::CaptureAsImpulse()
{
  return m_captureAction->Capture();
}

} // namespace Korva::AppEngine::HostingActions
