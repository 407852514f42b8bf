#pragma once

namespace Korva::System {

// Work that runs on another thread each time it is woken.
class IWorkerTask
{
public:
  virtual void Wake() = 0;
  virtual ~IWorkerTask() = default;
};

// A task of a worker pool. The waker may run a task that no pool thread has
// claimed yet itself, instead of idling.
class IPoolWorkerTask : public virtual IWorkerTask
{
public:
  // Runs the task on the calling thread when it is woken and still unclaimed
  // and no other thread is running it; true when it ran.
  virtual bool RunIfPending() = 0;
};

// A pool task whose completion can be waited for.
class IWaitablePoolWorkerTask : public virtual IPoolWorkerTask
{
public:
  // Waits until the task has run since the previous Wait.
  virtual void Wait() = 0;
};

} // namespace Korva::System
