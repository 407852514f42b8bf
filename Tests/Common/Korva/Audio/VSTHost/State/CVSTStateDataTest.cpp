/*
 * Checks that a state object can be read into repeatedly without mixing records. Record builds the
 * input, a reused CVSTStateData reads two records in turn, and a fresh one reads just the second;
 * both are then serialized and compared byte for byte through Binary.
 */
#include "Korva/Audio/VSTHost/State/CVSTStateData.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Korva::Audio::VSTHost {
namespace {

// The buffer is sized by GetBinarySize, then cut to the count WriteBinary reports, so unused tail
// bytes cannot affect a comparison.
std::vector<uint8_t> Binary(const Serialization::CMemDataObject& data)
{
  std::vector<uint8_t> bytes(data.GetBinarySize());
  uint64_t written = 0;
  EXPECT_TRUE(data.WriteBinary(bytes.data(), written));
  bytes.resize(written);
  return bytes;
}

Serialization::CMemDataObject Record(int version, int parameters, bool chunk)
{
  Serialization::CMemDataObject record;
  (void)record.WriteInt("version", version);
  (void)record.WriteBool("bypassed", false);
  (void)record.WriteInt("uniqueID", 1234);
  // Version 1 records carry no program keys, which lets a case check that an earlier program
  // number and name are dropped.
  if (version > 1)
  {
    (void)record.WriteInt("programNumber", 3);
    (void)record.WriteString("programName", "Init");
  }
  if (chunk)
    (void)record.WriteData("chunk", "\x01\x02", 2);
  for (int i = 0; i < parameters; ++i)
    (void)record.WriteDouble(("p" + std::to_string(i)).c_str(), 0.25 * i);
  return record;
}

// A complete record read after another leaves what it leaves read alone,
// its own keys: none of the first one's parameters or program stays behind.
TEST(CVSTStateData, ACompleteRecordReplacesWhatAnEarlierReadKept)
{
  // In each pair the second record lacks keys that the first one had, so a leftover would show in
  // the output.
  const struct
  {
    const char* name;
    Serialization::CMemDataObject first, second;
  } cases[] = {
      {"fewer parameters", Record(2, 4, false), Record(2, 1, false)},
      {"version 1 after version 2", Record(2, 2, false), Record(1, 0, false)},
      {"chunk after parameters", Record(2, 3, false), Record(2, 0, true)},
  };
  for (const auto& c : cases)
  {
    CVSTStateData state;
    EXPECT_TRUE(state.DeSerializeFrom(c.first)) << c.name;
    EXPECT_TRUE(state.DeSerializeFrom(c.second)) << c.name;
    Serialization::CMemDataObject written;
    ASSERT_TRUE(state.SerializeTo(written));
    CVSTStateData fresh;
    EXPECT_TRUE(fresh.DeSerializeFrom(c.second)) << c.name;
    Serialization::CMemDataObject expected;
    ASSERT_TRUE(fresh.SerializeTo(expected));
    EXPECT_EQ(Binary(written), Binary(expected)) << c.name;
    // Catches what the byte comparison cannot: a key added or lost by both objects alike. In the
    // first case the second record has five fixed keys and p0, so six must come back, not the nine
    // of the first.
    EXPECT_EQ(written.GetCount(), c.second.GetCount()) << c.name;
  }
}

} // namespace
} // namespace Korva::Audio::VSTHost
