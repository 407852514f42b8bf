/*
 * Opens an Audio Unit component, at once or through a completion that may run later on another
 * thread. InstantiateAudioUnit resolves the description, then either opens synchronously or
 * requests loading in process and, if that is refused, out of process. A request still unfinished
 * becomes a CAUPendingLoad, whose completion ends in Deliver. Deliver and SetCommand meet in the
 * shared link, and whichever finds both the result and the command present runs the command.
 */
#include "Korva/Audio/AUHost/CAUPendingLoad.h"
#include "Korva/System/Threads/CThread.h"

#include "Korva/Audio/AUHost/CAUInstance.h"
#include "Korva/Audio/AUHost/CAUPluginAdapter.h"
#include "Korva/Core/Locks/CScopedLock.h"

#include <string>
#include <cstdio>
#include <mutex>

namespace Korva::Audio::AUHost {
using namespace AU;

namespace {
void ReportError(const std::string& what, const std::string& detail)
{
  System::AddThreadLogMessage(Korva::Core::IMessageLog::kError, ("AU host: " + what + ": " + detail).c_str());
}

// Zero fields act as wildcards in a component search, so a description with all three at zero
// would match any component. The flags are not looked at.
bool IsAllZero(const AudioComponentDescription& description)
{
  return description.componentType == 0 && description.componentSubType == 0 &&
         description.componentManufacturer == 0;
}

// The in-process request's hand-over between the caller, which returns
// from the request, and the completion, which may run at that moment on
// another thread: whoever comes second decides who owns the instance.
struct SInProcessRequest
{
  // Guards all the fields below, handOver included.
  std::mutex lock;
  bool returned = false;
  bool done = false;
  AudioComponentPlugInInterface* instance = nullptr;
  OSStatus status = noErr;
  // Set by the caller when it leaves a pending load behind.
  AudioComponentInstantiateCompletion handOver;
};
} // namespace

// The link points back here with a raw pointer, which the destructor clears under the lock so that
// a late completion finds null.
CAUPendingLoad::CAUPendingLoad(std::string name, std::string maker, const AudioComponentDescription& description)
    : m_name(std::move(name)), m_maker(std::move(maker)), m_description(description),
      m_link(std::make_shared<SLink>())
{
  const Core::CScopedLock guard(m_link->lock);
  m_link->pending = this;
}

CAUPendingLoad::~CAUPendingLoad()
{
  // Declared before the guard, so it is destroyed after the guard: an adapter nobody claimed is
  // torn down with the lock already released.
  std::unique_ptr<CAUPluginAdapter> unclaimed;
  const Core::CScopedLock guard(m_link->lock);
  m_link->pending = nullptr;
  m_link->command = nullptr;
  unclaimed = std::move(m_link->arrived);
}

void CAUPendingLoad::SetCommand(Command* command)
{
  // Held here: the command may delete this pending load.
  const std::shared_ptr<SLink> link = m_link;
  const Core::CScopedLock guard(link->lock);
  link->command = command;
  // A failed load counts as done too: arrived is then null, and the command is executed with null.
  if (command != nullptr && link->done && !link->delivered)
  {
    // Marked before Execute so that a command attached later, even from inside the call, does not
    // receive a second delivery. The lock stays held during Execute; a command that deletes the
    // pending load makes its destructor take the same lock again on this thread.
    link->delivered = true;
    command->Execute(link->arrived.release());
  }
}

AudioComponentInstantiateCompletion CAUPendingLoad::MakeCompletion() const
{
  return [link = m_link](AudioComponentPlugInInterface* instance, OSStatus status) { Deliver(link, instance, status); };
}

void CAUPendingLoad::Deliver(const std::shared_ptr<SLink>& link, AudioComponentPlugInInterface* instance,
                             OSStatus status)
{
  // Held to the end, so the pending load's destructor waits on another thread while its names are
  // being read here.
  const Core::CScopedLock guard(link->lock);
  CAUPendingLoad* pending = link->pending;
  if (link->done || pending == nullptr)
  {
    // Nobody waits for it any more.
    AudioComponentInstanceDispose(instance);
    link->done = true;
    return;
  }
  link->done = true;
  std::unique_ptr<CAUPluginAdapter> adapter;
  // Both conditions are needed: an instance that comes with an error status is disposed of below,
  // not wrapped.
  if (instance != nullptr && status == noErr)
    adapter = std::make_unique<CAUPluginAdapter>(std::make_unique<CAUInstance>(instance), pending->m_name,
                                                 pending->m_maker, pending->m_description);
  else
  {
    AudioComponentInstanceDispose(instance);
    ReportError("the unit could not be loaded (status " + std::to_string(status) + ")", pending->m_name.c_str());
  }
  if (link->command != nullptr)
  {
    link->delivered = true;
    // The command may delete the pending load, so pending is not used after this.
    link->command->Execute(adapter.release());
  }
  else
    link->arrived = std::move(adapter);
}

std::unique_ptr<CAUPluginAdapter> InstantiateAudioUnit(const AudioComponentDescription& description,
                                                       std::unique_ptr<CAUPendingLoad>* pending)
{
  // Drops a load left from an earlier call, so a non-null pending afterwards means this request is
  // still running.
  if (pending != nullptr)
    pending->reset();
  if (IsAllZero(description))
    return nullptr;
  const AudioComponent component = AudioComponentFindNext(nullptr, description);
  if (component == nullptr)
    return nullptr;
  std::string text;
  std::string name;
  std::string maker;
  // Starts as the search description and is replaced by the component's own, so the adapter gets
  // actual codes where the request had zeros.
  AudioComponentDescription found = description;
  if (AudioComponentGetDescription(component, found) == noErr && AudioComponentCopyName(component, text) == noErr)
    SplitComponentName(text, name, maker);

  if (pending == nullptr)
  {
    AudioComponentPlugInInterface* instance = nullptr;
    if (AudioComponentInstanceNew(component, &instance) != noErr || instance == nullptr)
    {
      const std::string why = AudioComponentCopyLoadError(component);
      ReportError("the unit could not be opened", why.empty() ? text : text + " (" + why + ")");
      return nullptr;
    }
    return std::make_unique<CAUPluginAdapter>(std::make_unique<CAUInstance>(instance), name, maker, found);
  }

  // Shared with the completion, which may still need it after this function has returned.
  auto request = std::make_shared<SInProcessRequest>();
  AudioComponentInstantiate(component, kAudioComponentInstantiation_LoadInProcess,
                            [request](AudioComponentPlugInInterface* instance, OSStatus status) {
                              std::unique_lock<std::mutex> guard(request->lock);
                              request->done = true;
                              // The caller is still inside the request: leave the result for it to
                              // pick up below.
                              if (!request->returned)
                              {
                                request->instance = instance;
                                request->status = status;
                                return;
                              }
                              const AudioComponentInstantiateCompletion handOver = request->handOver;
                              // Unlocked first, because handOver can run the owner's command,
                              // which should not happen under the request's lock.
                              guard.unlock();
                              if (handOver)
                                handOver(instance, status);
                              else
                                AudioComponentInstanceDispose(instance);
                            });
  {
    const std::lock_guard<std::mutex> guard(request->lock);
    // Set under the same lock as handOver, so a completion that sees returned also sees the
    // hand-over.
    request->returned = true;
    if (!request->done)
    {
      *pending = std::make_unique<CAUPendingLoad>(name, maker, found);
      request->handOver = (*pending)->MakeCompletion();
      return nullptr;
    }
    // The completion ran before the request returned, so the adapter is given back directly and
    // pending stays null.
    if (request->instance != nullptr && request->status == noErr)
      return std::make_unique<CAUPluginAdapter>(std::make_unique<CAUInstance>(request->instance), name, maker, found);
    AudioComponentInstanceDispose(request->instance);
  }
  // Refused in process: another process may host it.
  const std::string why = AudioComponentCopyLoadError(component);
  ReportError("the unit could not be opened in process; trying out of process", why.empty() ? text : text + " (" + why + ")");
  *pending = std::make_unique<CAUPendingLoad>(name, maker, found);
  // The pending load exists before the request starts, so a completion that runs immediately keeps
  // its result in the link until SetCommand.
  AudioComponentInstantiate(component, kAudioComponentInstantiation_LoadOutOfProcess, (*pending)->MakeCompletion());
  return nullptr;
}
} // namespace Korva::Audio::AUHost
