// The load-plug-in action's undo tracking: a gesture on the hosted plug-in's
// own parameters (in its editor, say) becomes one undo step of the skin and
// a change notification of the plug-in editor. The gesture and value events
// come on any thread and only touch three atomic counters; what touches the
// model runs on its thread, at once when the event came there, else through
// the cancellable posts or the 100 ms timer.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Core/Values/ICapture.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/System/Invokers/CCancellableThreadInvoker.h"
#include "Korva/System/Invokers/ITimerProvider.h"

namespace Korva::AppEngine::HostingActions {
namespace {

constexpr int kUndoTimerPeriodMs = 100;

bool CompareExchange(std::atomic<int32_t>& value, int32_t from, int32_t to)
{
  return value.compare_exchange_strong(from, to);
}

} // namespace

void CLoadAudioPluginAction::HookUndoTracking()
{
  Audio::Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  if (plugin == nullptr || !m_undoSources.empty())
    return;
  Core::IEventProvider* notification = plugin->GetNotificationEvent();
  Core::ICapture* gestures = plugin->GetStatusCapture();
  if (notification != nullptr && gestures != nullptr)
  {
    m_undoSources = {{&gestures->GetBeginCaptureEvent(), &m_onGestureBegin},
                     {notification, &m_onHostedValueChanged},
                     {&gestures->GetEndCaptureEvent(), &m_onGestureEnd}};
  }
  else
  {
    auto& params = plugin->GetAudioProcessor().GetParameters();
    for (int i = 0; i < params.GetCount(); ++i)
    {
      DataModel::ICaptureParam* param = params.GetAt(i);
      if (param == nullptr)
        continue;
      m_undoSources.emplace_back(&param->GetBeginCaptureEvent(), &m_onGestureBegin);
      if (DataModel::IsPersistentObject(param->GetObjectInfo()))
        m_undoSources.emplace_back(&param->GetValueChangedEvent(), &m_onHostedValueChanged);
      m_undoSources.emplace_back(&param->GetEndCaptureEvent(), &m_onGestureEnd);
    }
  }
  for (auto& [event, command] : m_undoSources)
    event->AddListener(command);
  if (m_timers != nullptr && !m_undoTimerAdded)
  {
    m_timers->AddTimer(kUndoTimerPeriodMs, &m_onUndoTimer);
    m_undoTimerAdded = true;
  }
}

void CLoadAudioPluginAction::UnhookUndoTracking()
{
  for (auto& [event, command] : m_undoSources)
    event->RemoveListener(command);
  m_undoSources.clear();
  if (m_timers != nullptr && m_undoTimerAdded)
    m_timers->RemoveTimer(&m_onUndoTimer, false);
  m_undoTimerAdded = false;
  m_gestureDepth.store(0);
  m_changePending.store(0);
}

void CLoadAudioPluginAction::OnGestureBegin()
{
  if (m_gestureDepth.fetch_add(1) + 1 == 1)
    m_gestureChanged.store(0);
}

void CLoadAudioPluginAction::OnHostedValueChanged()
{
  (void)CompareExchange(m_gestureChanged, 0, 1);
  if (!CompareExchange(m_changePending, 0, 1))
    return;
  if (m_invoker != nullptr && m_invoker->IsCurrentThread() && CompareExchange(m_changePending, 1, 0))
    RunChangeCommand();
  // Elsewhere the timer takes the pending change.
}

void CLoadAudioPluginAction::OnUndoTimer()
{
  if (CompareExchange(m_changePending, 1, 0))
    RunChangeCommand();
}

void CLoadAudioPluginAction::OnGestureEnd()
{
  const int32_t depth = m_gestureDepth.fetch_sub(1) - 1;
  if (depth < 0)
  {
    // An end without its begin: the depth stays 0.
    m_gestureDepth.fetch_add(1);
  }
  else if (depth > 0)
    return;
  if (m_invoker != nullptr && m_undoTrackingOn && m_invoker->IsCurrentThread())
    GestureEndStep();
  else if (m_posts != nullptr)
    m_posts->InvokeAsync(&m_gestureEndStep, false);
}

void CLoadAudioPluginAction::GestureEndStep()
{
  if (!CompareExchange(m_gestureChanged, 1, 0) || !m_undoTrackingOn)
    return;
  if (m_skinCapture != nullptr)
    m_skinCapture->BeginCapture();
  RunChangeCommand();
  if (m_skinCapture != nullptr)
    m_skinCapture->EndCapture();
}

void CLoadAudioPluginAction::RunChangeCommand()
{
  if (m_changeCommand != nullptr)
    m_changeCommand->Execute();
}

void CLoadAudioPluginAction::SetUndoTracking(bool on)
{
  m_undoTrackingOn = on;
  SetCaptured(m_trackUndo, on ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::OnTrackUndoParamChanged()
{
  if (m_trackUndo != nullptr)
    m_undoTrackingOn = m_trackUndo->GetValue() != 0.0;
}

} // namespace Korva::AppEngine::HostingActions
