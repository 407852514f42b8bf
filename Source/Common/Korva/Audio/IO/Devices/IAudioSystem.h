#pragma once

#include "Korva/Containers/IVector.h"

namespace Korva::Audio::IO {
class IAudioDevice;
class IAudioSubSystem;

// The machine's audio hardware: driver types and their devices. One object
// per process (GetAudioSystem). Main thread.
class IAudioSystem
{
public:
  // Enumerates the driver types and devices; repeated calls do nothing.
  virtual bool Initialize() = 0;
  // True when the system is no longer initialised. The lists stay, but refer
  // to released driver state until the next Initialize: leave them alone.
  virtual bool Terminate() = 0;
  virtual bool IsInitialized() const = 0;
  virtual Containers::IVector<IAudioSubSystem>& GetSubSystems() = 0;
  // Every device of every driver type, in global index order.
  virtual Containers::IVector<IAudioDevice>& GetDevices() = 0;
  // Looks for driver types and devices again (a JACK server started after
  // the program) when that can be done safely; true when the lists were
  // made anew, which invalidates every driver type and device of the old
  // ones. Callers close their sessions first.
  virtual bool Rescan() { return false; }
  // Whether Rescan could make the lists anew now: a device that went away
  // and came back (a JACK server restarted) is otherwise not reached again
  // in this run.
  virtual bool CanRescan() const { return false; }
  virtual ~IAudioSystem() = default;
};

// Created on first call, destroyed at process exit.
IAudioSystem& GetAudioSystem();
} // namespace Korva::Audio::IO
