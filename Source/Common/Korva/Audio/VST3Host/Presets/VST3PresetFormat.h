#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Korva::Audio::VST3Host {
// The published VST3 preset file (".vstpreset") as data, so that a whole file
// is checked before any of it reaches a plug-in. Little-endian throughout:
//   header (48 bytes): "VST3", version (int32), the class id as 32 ASCII hex
//                      digits, the offset of the chunk list (int64);
//   chunks:            the bytes of each chunk, anywhere after the header;
//   chunk list:        "List", entry count (int32), then per entry its id
//                      (4 bytes: "Comp", "Cont", "Prog", "Info"...), offset
//                      and size (int64 each).
inline constexpr size_t kVST3PresetHeaderSize = 48;
inline constexpr size_t kVST3PresetClassIdSize = 32;
inline constexpr const char* kVST3ComponentChunk = "Comp";
inline constexpr const char* kVST3ControllerChunk = "Cont";

struct SVST3PresetChunk
{
  std::string id; // 4 bytes
  std::vector<unsigned char> data;
};

struct SVST3Preset
{
  int32_t version = 1;
  // The 32 hex digits of the class id, as stored.
  std::string classId;
  // In the order of the chunk list.
  std::vector<SVST3PresetChunk> chunks;

  // The first chunk of that id; null when there is none.
  const SVST3PresetChunk* Find(const char* id) const;
};

// Why a file was refused, for the message the caller shows.
enum class EVST3PresetError
{
  kNone,
  kTooShort,
  kBadMagic,
  kBadClassId,
  kBadChunkList,
  kChunkOutsideFile,
};
const char* DescribeVST3PresetError(EVST3PresetError error);

// Reads a whole file's bytes. On failure preset is left partly filled and
// must not be used.
EVST3PresetError ReadVST3Preset(const unsigned char* bytes, size_t size, SVST3Preset& preset);
// The file's bytes: the header, the chunks in order, then the chunk list.
// Ids are written as their first 4 bytes, padded with spaces; a class id
// that is not 32 characters is cut or padded with '0'.
std::vector<unsigned char> WriteVST3Preset(const SVST3Preset& preset);
} // namespace Korva::Audio::VST3Host
