#pragma once

#include "Korva/Containers/IVector.h"

namespace Korva::Audio::MIDIIO {
class IMIDIDevice;

// The machine's MIDI ports. One object per process (GetMIDISystem); main
// thread. The lists are fixed from Initialize to Terminate.
class IMIDISystem
{
public:
  virtual bool Initialize() = 0;
  virtual bool Terminate() = 0;
  virtual bool IsInitialized() const = 0;
  virtual Containers::IVector<IMIDIDevice>& GetDevices() = 0;
  virtual Containers::IVector<IMIDIDevice>& GetInputDevices() = 0;
  virtual Containers::IVector<IMIDIDevice>& GetOutputDevices() = 0;
  virtual ~IMIDISystem() = default;
};

IMIDISystem& GetMIDISystem();
} // namespace Korva::Audio::MIDIIO
