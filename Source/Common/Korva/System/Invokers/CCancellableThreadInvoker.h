#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

namespace Korva::System {
// Forwards commands to a target invoker and keeps the ones it has passed on
// until they have run, so that their owner can run them early and neutralise
// them before it goes away: disable the invoker, then CancelAll.
//
// The pending records share one list (and its lock) with the invoker, kept
// alive by whoever still holds a record: a record the target runs after the
// invoker is gone finds itself cancelled instead of touching a dead object.
// A command runs at most once, whether the target or CancelAll gets to it
// first.
class CCancellableThreadInvoker : public virtual IThreadInvoker
{
  struct CPendingList;

public:
  class CCancellableCommand : public virtual Core::ICommand
  {
  public:
    CCancellableCommand(Core::ICommand* command, bool owned, std::shared_ptr<CPendingList> list);

    // Runs the user's command unless it was cancelled or has run already,
    // then leaves the pending list.
    void Execute() override;
    void AddRef();
    // Deletes the record (and the user's command when owned) at zero.
    void Release();
    bool IsCancelled() const;

  private:
    friend class CCancellableThreadInvoker;
    friend class CCancellableCommandWrapper;
    ~CCancellableCommand() override = default;

    // Takes the record off the pending list; the list's reference is then
    // the caller's to release. False when it was no longer listed.
    bool Unlist();
    // For the invoker, which holds its own list's lock: the record's list
    // is that list, which the analysis cannot see through the two pointers.
    void MarkUnlisted() KORVA_NO_THREAD_SAFETY_ANALYSIS { m_listed = false; }
    void MarkCancelled() KORVA_NO_THREAD_SAFETY_ANALYSIS { m_cancelled = true; }

    Core::TOwnership<Core::ICommand> m_command;
    bool m_cancelled KORVA_GUARDED_BY(m_list->lock) = false;
    bool m_claimed KORVA_GUARDED_BY(m_list->lock) = false;
    bool m_listed KORVA_GUARDED_BY(m_list->lock) = true;
    std::atomic<int32_t> m_refCount{1};
    std::shared_ptr<CPendingList> m_list;
  };

  // What the target receives: one counted reference to a record. Destroyed
  // without having run (a target refusing it), it takes the record off the
  // pending list, since it can no longer run through the target.
  class CCancellableCommandWrapper : public virtual Core::ICommand
  {
  public:
    explicit CCancellableCommandWrapper(CCancellableCommand* record);
    ~CCancellableCommandWrapper() override;
    void Execute() override;

  private:
    CCancellableCommand* m_record;
  };

  explicit CCancellableThreadInvoker(IThreadInvoker* target);
  // Disables the invoker and cancels what is still pending without running
  // it; records still queued on the target then do nothing.
  ~CCancellableThreadInvoker() override;

  CCancellableThreadInvoker(const CCancellableThreadInvoker&) = delete;
  CCancellableThreadInvoker& operator=(const CCancellableThreadInvoker&) = delete;

  // While disabled new commands are refused: deleted when deleteAfter, and
  // the result is false.
  void SetEnabled(bool enabled);
  bool IsEnabled() const;

  bool InvokeAndWait(Core::ICommand& command, bool deleteAfter) override;
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override;
  bool IsCurrentThread() override;

  // Runs every pending command now on the calling thread, in the order they
  // were passed on, and neutralises the records so that the target's later
  // runs do nothing. The commands run under the invoker's lock; they may post
  // again through this invoker (those stay pending). A command that the
  // target is running at this very moment is not run a second time.
  void CancelAll();

  int GetPendingCount() const;

private:
  struct CPendingList
  {
    mutable CCriticalSection lock;
    std::list<CCancellableCommand*> records KORVA_GUARDED_BY(lock);
    bool enabled KORVA_GUARDED_BY(lock) = true;
  };

  CCancellableCommand* AddPending(Core::ICommand* command, bool deleteAfter);

  IThreadInvoker* m_target;
  std::shared_ptr<CPendingList> m_pending;
};
} // namespace Korva::System
