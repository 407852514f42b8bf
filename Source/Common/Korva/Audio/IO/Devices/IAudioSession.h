#pragma once

#include "Korva/System/Threads/CWorkGroupRef.h"
#include "Korva/System/Clocks/ITimeProvider.h"

namespace Korva::Audio::IO {
class IAudioIOCallback;
class IAudioSessionEventsCallback;

// One open connection between the engine and an input and an output device.
// Its clock (GetTime) may be read from any thread; everything else is called
// on the main thread.
class IAudioSession : public virtual System::ITimeProvider
{
public:
  ~IAudioSession() override = default;
  virtual int GetInputsCount() const = 0;
  virtual int GetOutputsCount() const = 0;
  // May be null; the session waits for a block in progress before it
  // answers, so the old callback is not called any more afterwards.
  virtual void SetIOCallback(IAudioIOCallback* callback) = 0;
  virtual void SetEventsCallback(IAudioSessionEventsCallback* callback) = 0;
  virtual bool Start() = 0;
  // Stopping a stopped session succeeds.
  virtual bool Stop() = 0;
  virtual bool Abort() = 0;
  virtual bool IsRunning() const = 0;
  virtual double GetSampleRate() const = 0;
  // Seconds.
  virtual double GetInputLatency() const = 0;
  virtual double GetOutputLatency() const = 0;
  // The most frames handed to the I/O callback in one call.
  virtual int GetBufferSize() const = 0;
  // The operating-system work group realtime threads may join; empty when
  // there is none (always on Linux).
  virtual const System::CWorkGroupRef* GetWorkGroup() const = 0;
};
} // namespace Korva::Audio::IO
