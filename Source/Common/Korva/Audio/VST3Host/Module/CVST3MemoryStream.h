#pragma once

#include "Korva/Audio/VST3Host/Module/TVST3Object.h"

#include <cstdint>
#include <vector>

namespace Korva::Audio::VST3Host {
// A growable byte stream the plug-in writes its state into (getState) or
// reads it from (setState, over a copy of the bytes). Seeking beyond the end
// is allowed and reads nothing there; a write past the end fills the gap with
// zeros.
class CVST3MemoryStream final : public TVST3Object<Steinberg::IBStream>
{
public:
  CVST3MemoryStream() = default;
  CVST3MemoryStream(const void* data, size_t size);

  Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
  Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                      Steinberg::int32* numBytesWritten) override;
  Steinberg::tresult PLUGIN_API seek(Steinberg::int64 position, Steinberg::int32 mode,
                                     Steinberg::int64* result) override;
  Steinberg::tresult PLUGIN_API tell(Steinberg::int64* position) override;

  const std::vector<uint8_t>& GetData() const { return m_data; }

private:
  ~CVST3MemoryStream() override = default;

  std::vector<uint8_t> m_data;
  int64_t m_position = 0;
};
} // namespace Korva::Audio::VST3Host
