#pragma once

#include <Korva/Containers/IVector.h>

#include <cstdint>

namespace Korva::Audio::DSP {

class IAudioStream;

// A block of decoded audio: a sample rate, a number of samples per channel
// and one stream of 32-bit float samples per channel. Destroying it frees its
// channels and the samples they own. The container that implements it comes
// with the audio file layer; the streams save it through this interface.
class IAudioData
{
public:
  static const char* GetInterfaceId() { return "{629F8BB5-C3C2-4F6E-8C12-F93F8A275F4F}"; }
  static const char* GetInterfaceName() { return "IAudioData"; }

  // Hz; 0 means unknown.
  virtual double GetSampleRate() const = 0;
  virtual uint64_t GetSamplesCount() const = 0;
  // One stream per channel; both forms return the same vector.
  virtual const Containers::IVector<IAudioStream>& GetStreams() const = 0;
  virtual Containers::IVector<IAudioStream>& GetStreams() = 0;
  virtual ~IAudioData() = default;
};

} // namespace Korva::Audio::DSP

namespace Korva::Audio {
using DSP::IAudioData;
} // namespace Korva::Audio
