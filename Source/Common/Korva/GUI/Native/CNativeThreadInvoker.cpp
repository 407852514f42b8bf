#include "Korva/GUI/Native/CNativeThreadInvoker.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <atomic>
#include <future>
#include <map>
#include <vector>

namespace Korva::GUI {
using Platform::NativeGUI::CRunLoop;

namespace {
// One request: its command (owned when the caller handed it over) and, for
// InvokeAndWait, the promise its caller waits on.
struct SEntry
{
  Core::ICommand* command = nullptr;
  bool owned = false;
  std::promise<bool>* done = nullptr;

  // Ran (true) or not (false): the waiter learns it, an owned command goes.
  void Finish(bool ran)
  {
    if (owned)
      delete command;
    command = nullptr;
    if (done != nullptr)
      done->set_value(ran);
  }
};
} // namespace

class CNativeThreadInvoker::CShared
{
public:
  using EntryId = uint64_t;

  System::CCriticalSection m_executionLock;
  // Taken after the execution lock, never before it.
  System::CCriticalSection m_setLock;
  std::map<EntryId, SEntry> m_pending KORVA_GUARDED_BY(m_setLock);
  EntryId m_nextId KORVA_GUARDED_BY(m_setLock) = 1;
  std::atomic<CRunLoop*> m_loop{nullptr};

  EntryId Insert(const SEntry& entry) KORVA_EXCLUDES(m_setLock)
  {
    Core::CScopedLock lock(m_setLock);
    const EntryId id = m_nextId++;
    m_pending[id] = entry;
    return id;
  }

  // Takes the entry out; false when it is no longer pending.
  bool Extract(EntryId id, SEntry& entry) KORVA_EXCLUDES(m_setLock)
  {
    Core::CScopedLock lock(m_setLock);
    const auto found = m_pending.find(id);
    if (found == m_pending.end())
      return false;
    entry = found->second;
    m_pending.erase(found);
    return true;
  }

  std::vector<SEntry> ExtractAll() KORVA_EXCLUDES(m_setLock)
  {
    std::vector<SEntry> entries;
    Core::CScopedLock lock(m_setLock);
    for (auto& [id, entry] : m_pending)
      entries.push_back(entry);
    m_pending.clear();
    return entries;
  }

  // On the loop's thread: runs the entry when it is still pending.
  void Run(EntryId id) KORVA_EXCLUDES(m_executionLock, m_setLock)
  {
    Core::CScopedLock execution(m_executionLock);
    SEntry entry;
    if (!Extract(id, entry))
      return;
    entry.command->Execute();
    entry.Finish(true);
  }

  // The loop went away without running the entry.
  void Drop(EntryId id) KORVA_EXCLUDES(m_setLock)
  {
    SEntry entry;
    if (Extract(id, entry))
      entry.Finish(false);
  }

  int Count() KORVA_EXCLUDES(m_setLock)
  {
    Core::CScopedLock lock(m_setLock);
    return static_cast<int>(m_pending.size());
  }
};

namespace {
// What the loop holds for one request: the shared state and the entry's
// number, never the entry itself.
class CInvokeTask : public Platform::NativeGUI::IRunLoopTask
{
public:
  CInvokeTask(std::shared_ptr<CNativeThreadInvoker::CShared> shared, CNativeThreadInvoker::CShared::EntryId id)
      : m_shared(std::move(shared)), m_id(id)
  {
  }
  ~CInvokeTask() override
  {
    if (!m_ran)
      m_shared->Drop(m_id);
  }
  void Run() override
  {
    m_ran = true;
    m_shared->Run(m_id);
  }

private:
  std::shared_ptr<CNativeThreadInvoker::CShared> m_shared;
  CNativeThreadInvoker::CShared::EntryId m_id;
  bool m_ran = false;
};

// A command the main thread queues for itself waits while a gesture is
// tracked (a pop-up menu's loop); from any other thread it runs in every mode.
unsigned ModesFor(const CRunLoop& loop)
{
  if (loop.IsCurrent() && loop.IsMain())
    return Platform::NativeGUI::kRunLoopDefaultMode | Platform::NativeGUI::kRunLoopModalPanelMode;
  return Platform::NativeGUI::kRunLoopCommonModes;
}
} // namespace

CNativeThreadInvoker::CNativeThreadInvoker(CRunLoop* loop) : m_shared(std::make_shared<CShared>())
{
  m_shared->m_loop.store(loop);
}

CNativeThreadInvoker::~CNativeThreadInvoker()
{
  CancelPending();
}

bool CNativeThreadInvoker::InvokeAndWait(Core::ICommand& command, bool deleteAfter)
{
  if (m_shared->m_loop.load() == nullptr)
  {
    if (deleteAfter)
      delete &command;
    return false;
  }
  std::promise<bool> done;
  std::future<bool> ran = done.get_future();
  const CShared::EntryId id = m_shared->Insert({&command, deleteAfter, &done});
  CRunLoop* loop = m_shared->m_loop.load();
  if (loop == nullptr)
  {
    // Detached meanwhile: take the entry back, unless a flush or a cancel
    // already did (then it tells the outcome).
    SEntry entry;
    if (m_shared->Extract(id, entry))
      entry.Finish(false);
    return ran.get();
  }
  // On the loop's own thread the command runs at once, nested in the caller.
  if (loop->IsCurrent())
    m_shared->Run(id);
  else
    loop->Perform(std::make_unique<CInvokeTask>(m_shared, id), Platform::NativeGUI::kRunLoopCommonModes);
  return ran.get();
}

bool CNativeThreadInvoker::InvokeAsync(Core::ICommand* command, bool deleteAfter)
{
  if (command == nullptr)
    return false;
  if (m_shared->m_loop.load() == nullptr)
  {
    if (deleteAfter)
      delete command;
    return false;
  }
  const CShared::EntryId id = m_shared->Insert({command, deleteAfter, nullptr});
  CRunLoop* loop = m_shared->m_loop.load();
  if (loop == nullptr)
  {
    SEntry entry;
    if (!m_shared->Extract(id, entry))
      return true;
    entry.Finish(false);
    return false;
  }
  loop->Perform(std::make_unique<CInvokeTask>(m_shared, id), ModesFor(*loop));
  return true;
}

bool CNativeThreadInvoker::IsCurrentThread()
{
  const CRunLoop* loop = m_shared->m_loop.load();
  return loop != nullptr && loop->IsCurrent();
}

void CNativeThreadInvoker::SetThread(CRunLoop* loop)
{
  m_shared->m_loop.store(loop);
}

CRunLoop* CNativeThreadInvoker::GetThread() const
{
  return m_shared->m_loop.load();
}

void CNativeThreadInvoker::FlushPending()
{
  m_shared->m_loop.store(nullptr);
  Core::CScopedLock execution(m_shared->m_executionLock);
  for (SEntry& entry : m_shared->ExtractAll())
  {
    entry.command->Execute();
    entry.Finish(true);
  }
}

void CNativeThreadInvoker::CancelPending()
{
  Core::CScopedLock execution(m_shared->m_executionLock);
  for (SEntry& entry : m_shared->ExtractAll())
    entry.Finish(false);
}

int CNativeThreadInvoker::GetPendingCount() const
{
  return m_shared->Count();
}

CMainThreadInvoker::CMainThreadInvoker() : CNativeThreadInvoker(&CRunLoop::GetMain()) {}

} // namespace Korva::GUI
