#pragma once

namespace Korva::System {
class ITimeProvider;
} // namespace Korva::System

namespace Korva::Audio::MIDIIO {
class IMIDIInputSession;
class IMIDIOutputSession;

// A MIDI port as the standalone program lists and opens it. Main thread.
class IMIDIDevice
{
public:
  // Valid UTF-8; null without device information.
  virtual const char* GetName() const = 0;
  virtual const char* GetInterfaceName() const = 0;
  virtual int GetIndex() const = 0;
  virtual bool IsInput() const = 0;
  virtual bool IsOutput() const = 0;
  // The caller owns the session; null when the port refuses. A null clock
  // reads and writes times in the library's own clock.
  virtual IMIDIInputSession* OpenInput(int bufferSize, System::ITimeProvider* clock) = 0;
  virtual IMIDIOutputSession* OpenOutput(int bufferSize, System::ITimeProvider* clock, double latencyMs) = 0;
  virtual ~IMIDIDevice() = default;
};
} // namespace Korva::Audio::MIDIIO
