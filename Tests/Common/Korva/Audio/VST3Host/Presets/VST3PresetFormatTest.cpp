/*
 * Pins the bytes WriteVST3Preset produces and what ReadVST3Preset accepts or refuses. The tests
 * work in memory: they write a small preset, compare it whole or overwrite fields at computed
 * offsets, and read it back. The offsets follow from a 48-byte header, the chunk data behind it
 * and a closing list with an 8-byte head and 20 bytes per entry, so changing the sample chunks
 * moves them.
 */
#include "Korva/Audio/VST3Host/Presets/VST3PresetFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Korva::Audio::VST3Host {
namespace {
using Bytes = std::vector<unsigned char>;

// 32 hex characters, which fill bytes 8 to 39 of the header.
const std::string kClassId = "4B6F727661543301436F6D706F6E656E";

// Holds 3 + 2 data bytes, so the list starts at 53 and the written file is 53 + 8 + 2 * 20 = 101
// bytes long.
SVST3Preset TwoChunks()
{
  SVST3Preset preset;
  preset.classId = kClassId;
  preset.chunks.push_back({kVST3ComponentChunk, {1, 2, 3}});
  preset.chunks.push_back({kVST3ControllerChunk, {9, 8}});
  return preset;
}

// Overwrites eight bytes, lowest first, as the format stores its offsets and sizes. There is no
// bounds check: the caller keeps at + 8 within the vector.
void Put64(Bytes& bytes, size_t at, uint64_t value)
{
  for (size_t i = 0; i < 8; ++i)
    bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

TEST(VST3PresetFormatTest, WritesThePublishedLayout)
{
  const Bytes bytes = WriteVST3Preset(TwoChunks());
  std::string expected = "VST3";
  // The length is passed because the zero bytes would otherwise end the literal.
  expected += std::string("\x01\x00\x00\x00", 4) + kClassId;
  expected += std::string("\x35\0\0\0\0\0\0\0", 8); // the list at 48 + 5
  expected += std::string("\x01\x02\x03\x09\x08", 5);
  expected += std::string("List\x02\0\0\0", 8);
  // An entry is a 4-byte id, an 8-byte offset from the file's start and an 8-byte size. Comp lies
  // at 0x30 = 48 with 3 bytes, so Cont follows at 0x33 = 51 with 2.
  expected += std::string("Comp\x30\0\0\0\0\0\0\0\x03\0\0\0\0\0\0\0", 20);
  expected += std::string("Cont\x33\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0", 20);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

  SVST3Preset read;
  ASSERT_EQ(ReadVST3Preset(bytes.data(), bytes.size(), read), EVST3PresetError::kNone);
  EXPECT_EQ(read.classId, kClassId);
  ASSERT_NE(read.Find("Cont"), nullptr);
  EXPECT_EQ(read.Find("Cont")->data, (Bytes{9, 8}));
  EXPECT_EQ(read.Find("Comp")->data, (Bytes{1, 2, 3}));
  EXPECT_EQ(read.Find("Info"), nullptr);
}

// Files as a damaged disk or a hostile sender gives them: each is refused
// with its reason and reads nothing outside the bytes given (run under ASan).
TEST(VST3PresetFormatTest, RefusesHostileFiles)
{
  const Bytes good = WriteVST3Preset(TwoChunks());
  const size_t list = 53;
  struct SCase
  {
    const char* name;
    std::function<void(Bytes&)> damage;
    EVST3PresetError expected;
  };
  // Byte 40 holds the list offset. The first entry starts at list + 8, with its offset 4 and its
  // size 12 bytes further on; the second starts at list + 28. In "chunk size wraps" the size is
  // 2^64 - 41, and added to the offset 48 it overflows to 7, which would look like an end inside
  // the file.
  const SCase cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, EVST3PresetError::kTooShort},
      {"header cut", [](Bytes& b) { b.resize(47); }, EVST3PresetError::kTooShort},
      {"wrong magic", [](Bytes& b) { b[3] = '2'; }, EVST3PresetError::kBadMagic},
      {"class id not hex", [](Bytes& b) { b[20] = 'g'; }, EVST3PresetError::kBadClassId},
      {"class id with a zero byte", [](Bytes& b) { b[39] = 0; }, EVST3PresetError::kBadClassId},
      {"list offset past the end", [](Bytes& b) { Put64(b, 40, b.size()); }, EVST3PresetError::kBadChunkList},
      {"list offset inside the header", [](Bytes& b) { Put64(b, 40, 8); }, EVST3PresetError::kBadChunkList},
      {"list offset negative", [](Bytes& b) { Put64(b, 40, ~uint64_t{0}); }, EVST3PresetError::kBadChunkList},
      {"list header cut", [](Bytes& b) { b.resize(list + 6); }, EVST3PresetError::kBadChunkList},
      {"list magic wrong", [](Bytes& b) { b[list] = 'l'; }, EVST3PresetError::kBadChunkList},
      {"entry count negative", [](Bytes& b) { b[list + 7] = 0x80; }, EVST3PresetError::kBadChunkList},
      {"entry count too large", [](Bytes& b) { b[list + 4] = 3; }, EVST3PresetError::kBadChunkList},
      {"entries cut", [](Bytes& b) { b.pop_back(); }, EVST3PresetError::kBadChunkList},
      {"chunk past the end", [](Bytes& b) { Put64(b, list + 8 + 12, b.size()); }, EVST3PresetError::kChunkOutsideFile},
      {"chunk size wraps", [](Bytes& b) { Put64(b, list + 8 + 12, ~uint64_t{0} - 40); },
       EVST3PresetError::kChunkOutsideFile},
      {"chunk offset in the header", [](Bytes& b) { Put64(b, list + 8 + 4, 4); }, EVST3PresetError::kChunkOutsideFile},
      {"chunk offset past the end", [](Bytes& b) { Put64(b, list + 28 + 4, b.size() + 1); },
       EVST3PresetError::kChunkOutsideFile},
  };
  for (const SCase& test : cases)
  {
    // Each case damages a fresh copy, so the offsets hold and no damage carries over.
    Bytes bytes = good;
    test.damage(bytes);
    // An exact copy, so ASan sees a read beyond what the file holds.
    std::vector<unsigned char> exact(bytes);
    SVST3Preset read;
    // The empty case passes a null pointer with size zero, which the reader has to refuse without
    // touching it.
    EXPECT_EQ(ReadVST3Preset(exact.empty() ? nullptr : exact.data(), exact.size(), read), test.expected) << test.name;
  }
}

TEST(VST3PresetFormatTest, AcceptsWhatTheFormatAllows)
{
  // An empty chunk list, a chunk ending exactly at the file's end, lower
  // case hex digits and chunks of unknown ids: all read.
  SVST3Preset empty;
  empty.classId = "4b6f727661543301436f6d706f6e656e";
  Bytes bytes = WriteVST3Preset(empty);
  SVST3Preset read;
  ASSERT_EQ(ReadVST3Preset(bytes.data(), bytes.size(), read), EVST3PresetError::kNone);
  EXPECT_TRUE(read.chunks.empty());
  // The id comes back in the case it was written in, not converted to upper case.
  EXPECT_EQ(read.classId, empty.classId);

  SVST3Preset other = TwoChunks();
  other.chunks.insert(other.chunks.begin(), SVST3PresetChunk{"Info", {'<', '/', '>'}});
  // The data is now 3 + 3 + 2 bytes, so the list starts at 56 and the file is 56 + 8 + 3 * 20 =
  // 124 bytes long. The component is the second entry, with its data at 51 and its size field at
  // 56 + 8 + 20 + 12 = 96.
  bytes = WriteVST3Preset(other);
  // The component chunk is made to cover the whole list too.
  Put64(bytes, 48 + 8 + 8 + 20 + 12, bytes.size() - (48 + 3));
  ASSERT_EQ(ReadVST3Preset(bytes.data(), bytes.size(), read), EVST3PresetError::kNone);
  ASSERT_EQ(read.chunks.size(), 3u);
  EXPECT_EQ(read.chunks[0].id, "Info");
  // 124 - 51 = 73 bytes, up to the very end: a chunk may overlap other chunks and the list as long
  // as it stays within the file.
  EXPECT_EQ(read.Find("Comp")->data.size(), bytes.size() - 51);
}
} // namespace
} // namespace Korva::Audio::VST3Host
