// The load-plug-in action's watch over its plug-in's failures in a block: a
// plug-in that throws out of its processing is taken out of the grid on the
// thread that ran it, which can only mark the value. Inside a host no
// process log is shown, so the cell itself says it, as a cell whose plug-in
// did not load does, and so do the editor's messages.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/PluginHost/Values/CProcessingFailureMark.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/System/Invokers/ITimerProvider.h"

#include <string>

namespace Korva::AppEngine::HostingActions {
namespace {

constexpr int kFailureTimerPeriodMs = 250;

} // namespace

void CLoadAudioPluginAction::WatchFailure(bool watch)
{
  m_failureShown = false;
  if (m_timers == nullptr || watch == m_failureTimerAdded)
    return;
  if (watch)
    m_timers->AddTimer(kFailureTimerPeriodMs, &m_onFailureTimer);
  else
    m_timers->RemoveTimer(&m_onFailureTimer, false);
  m_failureTimerAdded = watch;
}

void CLoadAudioPluginAction::OnFailureTimer()
{
  const Audio::PluginHost::IAudioPluginPropertyValue* value = GetCellValue();
  const auto* mark = value != nullptr ? static_cast<const Audio::PluginHost::CProcessingFailureMark*>(
                                            value->GetInterface(Audio::PluginHost::CProcessingFailureMark::GetInterfaceId()))
                                      : nullptr;
  const bool failed = mark != nullptr && mark->IsMarked();
  if (failed == m_failureShown || GetHeldPlugin() == nullptr)
    return;
  m_failureShown = failed;
  SetCaptured(m_error, failed ? 1.0 : 0.0);
  if (!failed)
    return;
  if (Core::IMessageLog* log = GetMessageLog())
  {
    const char* name = GetHeldPlugin()->GetProductInfo().GetName();
    const std::string line = std::string("The plug-in \"") + (name != nullptr && *name != '\0' ? name : "(no name)") +
                             "\" failed while processing audio: its cell passes the sound through until it is "
                             "loaded again";
    log->AddMessage(Core::IMessageLog::kError, line.c_str(), 0);
  }
}

} // namespace Korva::AppEngine::HostingActions
