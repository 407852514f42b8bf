// Writes the seed corpus of Fuzz/Audio/NetworkDeviceSettingsFuzzer.cpp with the
// device's own writer. Run with KORVA_WRITE_FUZZ_SEEDS set to the corpus
// folder (Fuzz/Corpus/NetworkDeviceSettings).

#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace Korva::Audio::IO {
namespace {

// Sizes the buffer by GetBinarySize, but saves only the bytes WriteBinary reports in written. The
// folder must exist, as ofstream creates files but no folders. A failed ASSERT leaves this helper
// only, so the caller goes on to its next seed.
void WriteSeed(const std::string& folder, const char* name, const Serialization::CMemDataObject& object)
{
  std::vector<uint8_t> bytes(static_cast<size_t>(object.GetBinarySize()));
  uint64_t written = 0;
  ASSERT_TRUE(object.WriteBinary(bytes.data(), written));
  // The temporary stream closes at the end of this statement, which flushes the file.
  std::ofstream(folder + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(written));
}

TEST(NetworkDeviceFuzzSeedsTest, WritesTheSettingsSeeds)
{
  const char* corpus = std::getenv("KORVA_WRITE_FUZZ_SEEDS");
  if (corpus == nullptr)
    GTEST_SKIP() << "set KORVA_WRITE_FUZZ_SEEDS to the corpus folder to write the seeds";
  CNetworkAudioDevice device(nullptr);
  Serialization::CMemDataObject fresh;
  ASSERT_TRUE(device.SerializeTo(fresh));
  WriteSeed(corpus, "new-device", fresh);

  // The same device goes on, so settings not touched here keep their values from the first seed.
  device.SetDisplayName("Studio B");
  device.SetLocalServer(false);
  device.SetServerPort(9000);
  device.SetServerUpnpEnabled(true);
  device.SetClientHostName("studio-a.local");
  device.SetClientAudioCompression(4);
  Serialization::CMemDataObject edited;
  ASSERT_TRUE(device.SerializeTo(edited));
  WriteSeed(corpus, "edited", edited);

  // Filled key by key, past the device's setters, to hold values such as port 1073741824 (1 <<
  // 30), far above the highest port, 65535.
  Serialization::CMemDataObject hostile;
  hostile.WriteInt("serverPort", -1);
  hostile.WriteInt("clientPort", 1 << 30);
  hostile.WriteInt("clientAudioCompression", -7);
  hostile.WriteInt("serverResamplingQuality", 99);
  hostile.WriteString("displayName", "");
  WriteSeed(corpus, "out-of-range", hostile);
  // No keys at all: a reader finds every setting missing.
  WriteSeed(corpus, "empty", Serialization::CMemDataObject());
}

} // namespace
} // namespace Korva::Audio::IO
