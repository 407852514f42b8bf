#pragma once

#include "Korva/Containers/IVector.h"

namespace Korva::Audio::IO {
class IAudioDevice;
class IAudioSession;

// One driver type and its devices. Main thread.
class IAudioSubSystem
{
public:
  // Null without driver information.
  virtual const char* GetName() const = 0;
  virtual Containers::IVector<IAudioDevice>& GetDevices() = 0;
  // False when one device carries both directions: the caller then uses its
  // input device for output too.
  virtual bool SupportsSeparateDevices() const = 0;
  // Checked against every channel of the devices; either may be null.
  virtual bool IsSampleRateSupported(IAudioDevice* input, IAudioDevice* output, double sampleRate) const = 0;
  // A channel count of -1 opens every channel of the device, 0 or below
  // (other than -1) leaves that direction out. The caller owns the session;
  // null on failure.
  virtual IAudioSession* OpenSession(IAudioDevice* input, IAudioDevice* output, int bufferSize, int inputChannels,
                                     int outputChannels, double sampleRate) = 0;
  virtual ~IAudioSubSystem() = default;
};
} // namespace Korva::Audio::IO
