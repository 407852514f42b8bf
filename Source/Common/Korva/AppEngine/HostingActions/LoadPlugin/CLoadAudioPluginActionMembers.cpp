// The load-plug-in action's member actions: the scan of the installed
// plug-ins and the capture of the cell's plug-in as an impulse response.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Korva/AppEngine/HostingActions/CCapturePluginAsImpulseAction.h"
#include "Korva/AppEngine/HostingActions/CScanPluginsAction.h"

namespace Korva::AppEngine::HostingActions {

bool CLoadAudioPluginAction::CanScan() const
{
  return HasScan() && CScanPluginsAction::CanStartInThisProcess();
}

// The members are lent the cell's log for Connect only; what they report
// while they run goes where the cell's own runs report, the model's run log
// in a model, which outlives them and takes the scan's messages from its
// thread.
void CLoadAudioPluginAction::ScanPlugins()
{
  if (m_scanAction == nullptr)
    return;
  (void)m_scanAction->SetMessageLog(GetMessageLog());
  m_scanAction->Execute();
}

std::string CLoadAudioPluginAction::CaptureAsImpulse()
{
  (void)m_captureAction->SetMessageLog(GetMessageLog());
  return m_captureAction->Capture();
}

} // namespace Korva::AppEngine::HostingActions
