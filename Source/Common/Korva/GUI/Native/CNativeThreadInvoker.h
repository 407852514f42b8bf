#pragma once

#include "Korva/System/Invokers/IThreadInvoker.h"

#include <memory>

namespace Korva::Platform::NativeGUI {
class CRunLoop;
}

namespace Korva::GUI {

// Runs commands on the thread of one run loop (Platform::NativeGUI::CRunLoop),
// waited for or queued, from any thread. Every native widget and window
// embeds one, bound to the loop of the thread that made its native object
// (SetThread); CMainThreadInvoker is bound to the GUI thread's loop for life.
//
// Threads and locks:
// - InvokeAndWait and InvokeAsync come from any thread. The pending set is
//   touched only under the set lock; the bound loop is an atomic pointer that
//   a request reads again after inserting its entry, backing out when it was
//   cleared meanwhile.
// - A command runs on the loop's thread holding only the execution lock,
//   which FlushPending and CancelPending also take (before the set lock), so
//   they wait for a running command and no command starts while they work.
//   Both locks are recursive: a command may post or wait on this invoker.
// - Flushed commands run with the set lock released, so that a thread
//   blocked inserting into the set cannot deadlock with a flushed command
//   that waits for that thread.
// - The queued tasks in the loop hold the shared state, not the invoker: an
//   invoker may go (cancelling what is pending) while its tasks are queued;
//   they find nothing and do nothing.
// - InvokeAndWait answers false when its command did not run: cancelled,
//   refused, or dropped by a loop that went away.
class CNativeThreadInvoker : public virtual System::IThreadInvoker
{
public:
  explicit CNativeThreadInvoker(Platform::NativeGUI::CRunLoop* loop = nullptr);
  CNativeThreadInvoker(const CNativeThreadInvoker&) = delete;
  CNativeThreadInvoker& operator=(const CNativeThreadInvoker&) = delete;
  // Cancels what is pending.
  ~CNativeThreadInvoker() override;

  bool InvokeAndWait(Core::ICommand& command, bool deleteAfter) override;
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override;
  bool IsCurrentThread() override;

  // The loop the commands run on from now on; null detaches (requests fail).
  void SetThread(Platform::NativeGUI::CRunLoop* loop);
  Platform::NativeGUI::CRunLoop* GetThread() const;
  // Detaches, then runs every pending command at once, in the order posted.
  void FlushPending();
  // Drops every pending command without running it; stays bound.
  void CancelPending();
  // Commands posted and not yet run, flushed or cancelled.
  int GetPendingCount() const;

  class CShared;

private:
  std::shared_ptr<CShared> m_shared;
};

// The invoker of the GUI thread's loop, for objects that are not widgets
// (the audio engine, the plug-in internals) to get work done on the GUI
// thread.
class CMainThreadInvoker : public CNativeThreadInvoker
{
public:
  CMainThreadInvoker();
};

} // namespace Korva::GUI
