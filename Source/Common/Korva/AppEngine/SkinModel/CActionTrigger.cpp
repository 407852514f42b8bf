/*
 * Turns a fired event into a run of the action. Execute passes it through the pause and the
 * condition, joins a gesture that is on, and then calls RunAction or posts it to the invoker.
 * m_captureDepth counts the captures begun here and not yet ended, so that Disconnect can end
 * those whose run never came.
 */
#include "Korva/AppEngine/SkinModel/CActionTrigger.h"

#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/Core/Events/TTokenCommand.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

namespace Korva::AppEngine {
CActionTrigger::CActionTrigger(System::IThreadInvoker* invoker, Core::ICapture* guiCapture, bool async,
                               const DataModel::IConstCaptureParam* condition, Core::ICommand* action)
    : m_action(action), m_async(async), m_invoker(invoker), m_condition(condition), m_guiCapture(guiCapture),
      m_self(std::make_shared<CActionTrigger*>(this))
{}

CActionTrigger::~CActionTrigger()
{
  *m_self = nullptr;
  Disconnect();
}

void CActionTrigger::SetEvent(Core::IEventProvider* event)
{
  if (m_event != nullptr)
    m_event->RemoveListener(static_cast<Core::ICommand*>(this));
  m_event = event;
  if (m_event != nullptr)
    m_event->AddListener(static_cast<Core::ICommand&>(*this));
}

void CActionTrigger::Execute()
{
  if (m_paused)
  {
    m_pending = true;
    return;
  }
  if (m_condition != nullptr && m_condition->GetValue() == 0.0)
    return;
  // With no capture already on, none is begun.
  if (m_guiCapture != nullptr && m_guiCapture->IsCapturing())
  {
    ++m_captureDepth;
    m_guiCapture->BeginCapture();
  }
  if (m_async && m_invoker != nullptr)
  {
    // The invoker takes the run, also when it refuses it.
    if (!m_invoker->InvokeAsync(new Core::TTokenCommand<CActionTrigger>(m_self, &CActionTrigger::RunAction),
                                /*deleteAfter=*/true))
      EndOneCapture();
    return;
  }
  RunAction();
}

void CActionTrigger::RunAction()
{
  // Asked again, since a pause may begin between the posting and the run.
  if (m_paused)
  {
    m_pending = true;
    return;
  }
  if (m_action != nullptr)
    m_action->Execute();
  EndOneCapture();
}

void CActionTrigger::EndOneCapture()
{
  if (m_guiCapture == nullptr || m_captureDepth <= 0)
    return;
  --m_captureDepth;
  m_guiCapture->EndCapture();
}

void CActionTrigger::Pause(bool pause)
{
  if (pause == m_paused)
    return;
  m_paused = pause;
  if (!m_paused && m_pending)
  {
    m_pending = false;
    // Goes through Execute, so the condition is judged by its value now.
    Execute();
  }
}

void CActionTrigger::Disconnect()
{
  SetEvent(nullptr);
  // A run still posted then finds no action, and no capture left to end.
  m_action = nullptr;
  while (m_captureDepth > 0)
    EndOneCapture();
  m_captureDepth = 0;
}
} // namespace Korva::AppEngine
