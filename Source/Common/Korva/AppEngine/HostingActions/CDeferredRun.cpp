/*
 * An atomic pending flag lets one notification of a burst post the command.
 */
#include "Korva/AppEngine/HostingActions/CDeferredRun.h"

#include "Korva/System/Invokers/CCancellableThreadInvoker.h"

namespace Korva::AppEngine::HostingActions {

CDeferredRun::CDeferredRun(Core::ICommand& command) : m_command(command) {}

CDeferredRun::~CDeferredRun() = default;

void CDeferredRun::Start(System::IThreadInvoker* invoker)
{
  Stop();
  if (invoker != nullptr)
    m_posts = std::make_unique<System::CCancellableThreadInvoker>(invoker);
}

void CDeferredRun::Stop()
{
  m_posts.reset();
  // A discarded post never runs to clear the flag; left set, it would block every notification
  // after the next Start.
  m_pending.store(false);
}

void CDeferredRun::Notify()
{
  if (m_posts != nullptr && !m_pending.exchange(true))
    m_posts->InvokeAsync(&m_command, false);
}

} // namespace Korva::AppEngine::HostingActions
