#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Platform/AudioUnit/AudioComponents.h"

#include <memory>
#include <string>

namespace Korva::Audio::AUHost {
class CAUPluginAdapter;

// An instantiation that completes later, on a thread of the system's
// choosing: the names and description the unit's adapter is made with, and
// the command that receives it (an adapter, or null when none came; the
// command owns it).
//
// The pending load and the instantiation's completion share a link; its
// lock makes the hand-over exact: a unit that arrives while a command is
// attached goes to the command, inside the completion; one that arrives
// before a command is attached waits in the pending load and goes to the
// command as it is attached; one that arrives after the pending load is
// destroyed is disposed of. The link is freed by whichever side goes last.
//
// Threads: made, given its command and destroyed on the owner's thread; the
// completion runs on any thread.
class CAUPendingLoad
{
public:
  using Command = Core::TIArgCommand<CAUPluginAdapter*>;

  CAUPendingLoad(std::string name, std::string maker, const AU::AudioComponentDescription& description);
  CAUPendingLoad(const CAUPendingLoad&) = delete;
  CAUPendingLoad& operator=(const CAUPendingLoad&) = delete;
  ~CAUPendingLoad();

  // Attaches the command (not owned; it must outlive this object or the
  // delivery). A unit that came already is delivered at once, on this
  // thread.
  void SetCommand(Command* command);
  const AU::AudioComponentDescription& GetDescription() const { return m_description; }

  // What the instantiation calls when it completes; it holds the link, not
  // this object.
  AU::AudioComponentInstantiateCompletion MakeCompletion() const;

private:
  struct SLink
  {
    System::CCriticalSection lock;
    CAUPendingLoad* pending KORVA_GUARDED_BY(lock) = nullptr;
    // The completion ran; a command received what it brought.
    bool done KORVA_GUARDED_BY(lock) = false;
    bool delivered KORVA_GUARDED_BY(lock) = false;
    // A unit that came before a command was attached.
    std::unique_ptr<CAUPluginAdapter> arrived KORVA_GUARDED_BY(lock);
    // Set on the owner's thread, read by the completion.
    Command* command KORVA_GUARDED_BY(lock) = nullptr;
  };
  static void Deliver(const std::shared_ptr<SLink>& link, AU::AudioComponentPlugInInterface* instance,
                      AU::OSStatus status);

  const std::string m_name;
  const std::string m_maker;
  const AU::AudioComponentDescription m_description;
  const std::shared_ptr<SLink> m_link;
};

// Opens the registered component of that description, or null. With
// pending given, an instantiation that cannot finish at once leaves a
// pending load there (owned by the caller) and answers null; one refused in
// process is tried out of process, also as a pending load. Without it the
// unit is opened on the calling thread.
std::unique_ptr<CAUPluginAdapter> InstantiateAudioUnit(const AU::AudioComponentDescription& description,
                                                       std::unique_ptr<CAUPendingLoad>* pending = nullptr);
} // namespace Korva::Audio::AUHost
