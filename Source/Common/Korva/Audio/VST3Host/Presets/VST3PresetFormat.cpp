/*
 * Turns preset bytes into an SVST3Preset and back. Reading goes through the header, the chunk list
 * and then the chunks, checking each range against the file size before touching its bytes; the
 * first fault ends it with an error code that DescribeVST3PresetError puts into words. Writing
 * appends the chunks first, noting where each starts, and then the list that points at them.
 */
#include "Korva/Audio/VST3Host/Presets/VST3PresetFormat.h"

#include <cctype>
#include <cstring>

namespace Korva::Audio::VST3Host {
namespace {
constexpr size_t kChunkIdSize = 4;
constexpr size_t kListHeaderSize = 8;
constexpr size_t kListEntrySize = kChunkIdSize + 8 + 8;
constexpr size_t kClassIdOffset = 8;
// 8 + 32 = 40, so the 8-byte list offset ends exactly at the 48-byte header size.
constexpr size_t kListOffsetOffset = kClassIdOffset + kVST3PresetClassIdSize;

uint64_t ReadLittle(const unsigned char* bytes, size_t count)
{
  uint64_t value = 0;
  // Starts at the last byte, the most significant one: 30 01 gives 0x0130. Testing before the
  // decrement lets the unsigned index end at 0.
  for (size_t i = count; i-- > 0;)
    value = (value << 8) | bytes[i];
  return value;
}

void WriteLittle(std::vector<unsigned char>& out, uint64_t value, size_t count)
{
  for (size_t i = 0; i < count; ++i)
    out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Overwrites in place, so position + count must already lie within out.
void WriteAt(std::vector<unsigned char>& out, size_t position, uint64_t value, size_t count)
{
  for (size_t i = 0; i < count; ++i)
    out[position + i] = static_cast<unsigned char>(value >> (8 * i));
}

void WriteFixed(std::vector<unsigned char>& out, const std::string& text, size_t count, char pad)
{
  for (size_t i = 0; i < count; ++i)
    out.push_back(static_cast<unsigned char>(i < text.size() ? text[i] : pad));
}

bool IsHexText(const unsigned char* text, size_t count)
{
  // The bytes must stay unsigned: isxdigit is undefined for negative char values.
  for (size_t i = 0; i < count; ++i)
    if (std::isxdigit(text[i]) == 0)
      return false;
  return true;
}

// A range given by the file as signed 64-bit numbers, inside [first, size).
bool RangeInside(uint64_t offset, uint64_t length, size_t first, size_t size)
{
  // Testing length against size - offset avoids the sum offset + length, which could wrap; the
  // offset test before it keeps the subtraction from going below zero. A negative number in the
  // file arrives as a huge unsigned one and fails. With size 100, offset 90 allows a length of up
  // to 10.
  return offset >= first && offset <= size && length <= size - offset;
}
} // namespace

const SVST3PresetChunk* SVST3Preset::Find(const char* id) const
{
  for (const SVST3PresetChunk& chunk : chunks)
    if (chunk.id == id)
      return &chunk;
  return nullptr;
}

const char* DescribeVST3PresetError(EVST3PresetError error)
{
  switch (error)
  {
  case EVST3PresetError::kNone:
    return "no error";
  case EVST3PresetError::kTooShort:
    return "the file is too short to be a VST3 preset";
  case EVST3PresetError::kBadMagic:
    return "the file is not a VST3 preset";
  case EVST3PresetError::kBadClassId:
    return "the preset's class id is damaged";
  case EVST3PresetError::kBadChunkList:
    return "the preset's chunk list lies outside the file";
  case EVST3PresetError::kChunkOutsideFile:
    return "a chunk of the preset lies outside the file";
  }
  return "unknown error";
}

EVST3PresetError ReadVST3Preset(const unsigned char* bytes, size_t size, SVST3Preset& preset)
{
  if (bytes == nullptr || size < kVST3PresetHeaderSize)
    return EVST3PresetError::kTooShort;
  if (std::memcmp(bytes, "VST3", 4) != 0)
    return EVST3PresetError::kBadMagic;
  preset.version = static_cast<int32_t>(ReadLittle(bytes + 4, 4));
  if (!IsHexText(bytes + kClassIdOffset, kVST3PresetClassIdSize))
    return EVST3PresetError::kBadClassId;
  preset.classId.assign(reinterpret_cast<const char*>(bytes + kClassIdOffset), kVST3PresetClassIdSize);

  const uint64_t listOffset = ReadLittle(bytes + kListOffsetOffset, 8);
  // The range test comes first so that memcmp reads only bytes inside the file.
  if (!RangeInside(listOffset, kListHeaderSize, kVST3PresetHeaderSize, size) ||
      std::memcmp(bytes + listOffset, "List", 4) != 0)
    return EVST3PresetError::kBadChunkList;
  const auto count = static_cast<int32_t>(ReadLittle(bytes + listOffset + 4, 4));
  const size_t entries = listOffset + kListHeaderSize;
  // A non-negative int32 times 20 cannot overflow 64 bits. Passing this also bounds the reserve
  // below by the file's size.
  if (count < 0 || !RangeInside(entries, static_cast<uint64_t>(count) * kListEntrySize, 0, size))
    return EVST3PresetError::kBadChunkList;

  preset.chunks.clear();
  preset.chunks.reserve(static_cast<size_t>(count));
  for (size_t i = 0; i < static_cast<size_t>(count); ++i)
  {
    const unsigned char* entry = bytes + entries + i * kListEntrySize;
    const uint64_t offset = ReadLittle(entry + kChunkIdSize, 8);
    const uint64_t length = ReadLittle(entry + kChunkIdSize + 8, 8);
    // An empty chunk may start right at the end of the file.
    if (!RangeInside(offset, length, kVST3PresetHeaderSize, size))
      return EVST3PresetError::kChunkOutsideFile;
    SVST3PresetChunk& chunk = preset.chunks.emplace_back();
    chunk.id.assign(reinterpret_cast<const char*>(entry), kChunkIdSize);
    chunk.data.assign(bytes + offset, bytes + offset + length);
  }
  return EVST3PresetError::kNone;
}

std::vector<unsigned char> WriteVST3Preset(const SVST3Preset& preset)
{
  std::vector<unsigned char> out;
  out.insert(out.end(), {'V', 'S', 'T', '3'});
  WriteLittle(out, static_cast<uint32_t>(preset.version), 4);
  WriteFixed(out, preset.classId, kVST3PresetClassIdSize, '0');
  WriteLittle(out, 0, 8); // the list offset, known at the end

  std::vector<uint64_t> offsets;
  offsets.reserve(preset.chunks.size());
  for (const SVST3PresetChunk& chunk : preset.chunks)
  {
    offsets.push_back(out.size());
    out.insert(out.end(), chunk.data.begin(), chunk.data.end());
  }
  // Must run before "List" is appended, while out.size() is still the list's start: one 10-byte
  // chunk gives 48 + 10 = 58.
  WriteAt(out, kListOffsetOffset, out.size(), 8);
  out.insert(out.end(), {'L', 'i', 's', 't'});
  WriteLittle(out, preset.chunks.size(), 4);
  for (size_t i = 0; i < preset.chunks.size(); ++i)
  {
    WriteFixed(out, preset.chunks[i].id, kChunkIdSize, ' ');
    WriteLittle(out, offsets[i], 8);
    WriteLittle(out, preset.chunks[i].data.size(), 8);
  }
  return out;
}
} // namespace Korva::Audio::VST3Host
