// The network audio device's settings as the setup file stores them: a
// binary data object read by the device. Whatever it reads leaves every
// setting in its range, and the settings it then saves read back to the
// same settings and save to the same bytes.

#include "FuzzCheck.h"

#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <cstdint>
#include <vector>

namespace {

using Korva::Audio::IO::CNetworkAudioDevice;
using Korva::Serialization::CMemDataObject;

std::vector<uint8_t> Saved(const CNetworkAudioDevice& device)
{
  CMemDataObject object;
  KORVA_FUZZ_CHECK(device.SerializeTo(object));
  std::vector<uint8_t> bytes(static_cast<size_t>(object.GetBinarySize()));
  uint64_t written = 0;
  KORVA_FUZZ_CHECK(object.WriteBinary(bytes.data(), written));
  return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CMemDataObject document;
  uint64_t consumed = size;
  if (!document.ReadBinary(static_cast<const void*>(data), consumed))
    return 0;
  CNetworkAudioDevice device(nullptr);
  (void)device.DeSerializeFrom(document);
  KORVA_FUZZ_CHECK(device.GetServerPort() >= 0 && device.GetServerPort() <= 65535);
  KORVA_FUZZ_CHECK(device.GetClientPort() >= 0 && device.GetClientPort() <= 65535);
  KORVA_FUZZ_CHECK(device.GetClientAudioCompression() >= 0 && device.GetClientAudioCompression() <= 5);
  KORVA_FUZZ_CHECK(device.GetServerResamplingQuality() >= 0 && device.GetServerResamplingQuality() <= 2);

  const std::vector<uint8_t> first = Saved(device);
  CMemDataObject reread;
  uint64_t length = first.size();
  KORVA_FUZZ_CHECK(reread.ReadBinary(static_cast<const void*>(first.data()), length));
  CNetworkAudioDevice copy(nullptr);
  KORVA_FUZZ_CHECK(copy.DeSerializeFrom(reread));
  KORVA_FUZZ_CHECK(copy.GetDisplayName() == device.GetDisplayName());
  KORVA_FUZZ_CHECK(copy.GetClientHostName() == device.GetClientHostName());
  KORVA_FUZZ_CHECK(Saved(copy) == first);
  return 0;
}
