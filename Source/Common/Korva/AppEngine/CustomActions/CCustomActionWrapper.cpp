#include "Korva/AppEngine/CustomActions/CCustomActionWrapper.h"

#include "Korva/AppEngine/CustomActions/ICustomAction.h"
#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::AppEngine {
CCustomActionWrapper::CCustomActionWrapper(ICustomAction* action) : m_action(action)
{
  SetCommand(&m_run, /*owned=*/false);
}

CCustomActionWrapper::~CCustomActionWrapper()
{
  // An action that notifies while it is destroyed must not reach a deleted
  // listener.
  StopListening();
  m_action.reset();
}

void CCustomActionWrapper::Run()
{
  Core::IEventProvider* finished = m_action->GetFinishedEvent();
  if (finished != nullptr && m_finishedListener == nullptr)
  {
    m_finishedListener = std::make_unique<Core::TCommand<CCustomActionWrapper>>(this, &CCustomActionWrapper::OnFinished);
    m_finishedEvent = finished;
    finished->AddListener(m_finishedListener.get());
  }
  m_action->Execute();
  // Counted after Execute, so a finished event that comes from inside
  // Execute (a run stopped by the next one) ends only a run counted before.
  if (m_finishedListener != nullptr && m_action->HasRunInProgress())
  {
    ++m_runsInProgress;
    AddRunning();
  }
}

void CCustomActionWrapper::OnFinished()
{
  // A finished run that was never counted (it ended inside Execute) changes
  // nothing.
  if (m_runsInProgress == 0)
    return;
  --m_runsInProgress;
  RemoveRunning();
}

void CCustomActionWrapper::Disconnect()
{
  StopListening();
  m_action->Disconnect();
  while (m_runsInProgress > 0)
  {
    --m_runsInProgress;
    RemoveRunning();
  }
}

void CCustomActionWrapper::StopListening()
{
  if (m_finishedListener == nullptr)
    return;
  m_finishedEvent->RemoveListener(m_finishedListener.get());
  m_finishedListener.reset();
  m_finishedEvent = nullptr;
}
} // namespace Korva::AppEngine
