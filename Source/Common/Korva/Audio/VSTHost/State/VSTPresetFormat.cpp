/*
 * Converts preset files to and from a preset struct, for single programs and banks that hold
 * either parameter values or an opaque chunk. The reader settles the byte order from the first
 * four bytes, reads the shared header, then picks a layout by the magic at offset 8. The writer
 * produces big-endian output and builds a plain bank by repeating the program block. Reading
 * resets the caller's struct once the version is accepted, so after a later error it may be partly
 * filled and should be discarded.
 */
#include "Korva/Audio/VSTHost/State/VSTPresetFormat.h"

#include <cstring>

namespace Korva::Audio::VSTHost {

namespace {

// The sizes build on one another. The 28-byte common header plus a 28-byte name makes 56, and a
// 4-byte chunk size makes that 60. A bank puts 128 reserved bytes after the common header for 156,
// or 160 with a chunk size.
constexpr size_t kCommonHeader = 28;
constexpr size_t kProgramHeader = 56;
constexpr size_t kChunkProgramHeader = 60;
constexpr size_t kBankHeader = 156;
constexpr size_t kChunkBankHeader = 160;
constexpr size_t kNameField = 28;
constexpr size_t kBankReserved = 128;

constexpr char kChunkMagic[] = "CcnK";

uint32_t FourCC(const char* text)
{
  // The first character lands in the highest byte, so "CcnK" gives 0x43636E4B. The uint8_t casts
  // keep a negative char from spreading its sign into the other bytes.
  return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
         uint32_t(uint8_t(text[3]));
}

uint32_t Reverse(uint32_t value)
{
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// A view of the file in the byte order its magic gave. Every offset is
// checked in 64 bits against the size before it is read.
class CReader
{
public:
  CReader(const unsigned char* bytes, size_t size, bool bigEndian)
      : m_bytes(bytes), m_size(size), m_bigEndian(bigEndian)
  {}

  // Subtracts rather than adds, so a huge length cannot wrap round and pass. In a 100-byte file,
  // offset 60 leaves room for 40 bytes; offset 101 already fails the first test, before the
  // subtraction could go below zero.
  bool Has(uint64_t offset, uint64_t length) const { return offset <= m_size && length <= m_size - offset; }
  // Does no check itself, so Has must have covered these four bytes. Building the word byte by
  // byte works at unaligned offsets and on hosts of either byte order.
  uint32_t Word(uint64_t offset) const
  {
    const unsigned char* p = m_bytes + offset;
    const uint32_t big = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    return m_bigEndian ? big : Reverse(big);
  }
  int32_t Int(uint64_t offset) const { return static_cast<int32_t>(Word(offset)); }
  float Float(uint64_t offset) const
  {
    const uint32_t bits = Word(offset);
    float value = 0.0f;
    // Copies the bit pattern unchanged; a cast would convert the number instead.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }
  std::string Name(uint64_t offset) const
  {
    const auto* text = reinterpret_cast<const char*>(m_bytes + offset);
    size_t length = 0;
    // A field without a terminator gives a 28-character name and is not read beyond its end.
    while (length < kNameField && text[length] != '\0')
      ++length;
    return std::string(text, length);
  }
  // The four magic bytes at offset in this file's order.
  bool IsMagic(uint64_t offset, const char* magic) const { return Word(offset) == FourCC(magic); }
  const unsigned char* At(uint64_t offset) const { return m_bytes + offset; }

private:
  const unsigned char* m_bytes;
  size_t m_size;
  bool m_bigEndian;
};

EVSTPresetError ReadProgramBlock(const CReader& reader, uint64_t start, SVSTPresetProgram& program)
{
  if (!reader.Has(start, kProgramHeader))
    return EVSTPresetError::kTruncated;
  if (!reader.IsMagic(start, kChunkMagic) || !reader.IsMagic(start + 8, "FxCk"))
    return EVSTPresetError::kBadMagic;
  const int32_t count = reader.Int(start + 24);
  // Refused before the count is widened to 64 bits, where -1 would become an enormous length.
  if (count < 0)
    return EVSTPresetError::kBadCount;
  // Comes before the resize, so a count the file cannot back allocates nothing. Ten values need 56
  // + 40 = 96 bytes from the block's start.
  if (!reader.Has(start + kProgramHeader, uint64_t(count) * 4))
    return EVSTPresetError::kTruncated;
  program.name = reader.Name(start + 28);
  program.values.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    program.values[static_cast<size_t>(i)] = reader.Float(start + kProgramHeader + uint64_t(i) * 4);
  return EVSTPresetError::kNone;
}

// The size word sits directly before the data, at 56 for a program and 156 for a bank. A size of 0
// gives an empty chunk, and bytes after the chunk are ignored.
EVSTPresetError ReadChunk(const CReader& reader, uint64_t sizeOffset, SVSTPreset& preset)
{
  if (!reader.Has(sizeOffset, 4))
    return EVSTPresetError::kTruncated;
  const int32_t size = reader.Int(sizeOffset);
  if (size < 0)
    return EVSTPresetError::kBadCount;
  if (!reader.Has(sizeOffset + 4, uint64_t(size)))
    return EVSTPresetError::kTruncated;
  preset.chunk.assign(reader.At(sizeOffset + 4), reader.At(sizeOffset + 4) + size);
  return EVSTPresetError::kNone;
}

EVSTPresetError ReadBank(const CReader& reader, SVSTPreset& preset)
{
  if (!reader.Has(0, kBankHeader))
    return EVSTPresetError::kTruncated;
  if (preset.count < 0)
    return EVSTPresetError::kBadCount;
  // An empty bank may end right after its header, so no first block is asked for.
  if (preset.count == 0)
    return EVSTPresetError::kNone;
  // Blocks follow each other at the size the first block gives.
  if (!reader.Has(kBankHeader + 24, 4))
    return EVSTPresetError::kTruncated;
  const int32_t firstCount = reader.Int(kBankHeader + 24);
  if (firstCount < 0)
    return EVSTPresetError::kBadCount;
  // With 10 parameters in the first block, each block takes 56 + 40 = 96 bytes, and the block at
  // index 2 starts at 156 + 192 = 348.
  const uint64_t blockSize = kProgramHeader + uint64_t(firstCount) * 4;
  if (!reader.Has(kBankHeader, blockSize * uint64_t(preset.count)))
    return EVSTPresetError::kTruncated;
  preset.programs.resize(static_cast<size_t>(preset.count));
  for (int32_t i = 0; i < preset.count; ++i)
  {
    SVSTPresetProgram& program = preset.programs[static_cast<size_t>(i)];
    const EVSTPresetError error = ReadProgramBlock(reader, kBankHeader + uint64_t(i) * blockSize, program);
    if (error != EVSTPresetError::kNone)
      return error;
    // Blocks are found at the first block's size: one of another size
    // would be read from the wrong place.
    if (program.values.size() != static_cast<size_t>(firstCount))
      return EVSTPresetError::kBadCount;
  }
  return EVSTPresetError::kNone;
}

class CWriter
{
public:
  void Magic(const char* magic) { m_bytes.insert(m_bytes.end(), magic, magic + 4); }
  void Int(int32_t value)
  {
    const auto word = static_cast<uint32_t>(value);
    // The shifts put the highest byte first on every host, the order ReadVSTPreset tries first.
    const unsigned char bytes[] = {uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
    m_bytes.insert(m_bytes.end(), bytes, bytes + 4);
  }
  void Float(float value)
  {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    Int(static_cast<int32_t>(bits));
  }
  void Name(const std::string& name)
  {
    unsigned char field[kNameField] = {};
    // At most 27 bytes are copied, so the zeroed field keeps a terminator; a 40-character name
    // loses its last 13.
    std::memcpy(field, name.data(), name.size() < kNameField - 1 ? name.size() : kNameField - 1);
    m_bytes.insert(m_bytes.end(), field, field + kNameField);
  }
  void Zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
  void Bytes(const std::vector<unsigned char>& bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
  std::vector<unsigned char>& Result() { return m_bytes; }

private:
  std::vector<unsigned char> m_bytes;
};

void WriteCommon(CWriter& writer, const char* magic, const SVSTPreset& preset, int32_t count)
{
  writer.Magic(kChunkMagic);
  writer.Int(0); // byte size: not written, never read
  writer.Magic(magic);
  // The format version, the highest that ReadVSTPreset accepts.
  writer.Int(1);
  writer.Int(preset.uniqueID);
  writer.Int(preset.pluginVersion);
  // Means parameters in a program file and programs in a bank.
  writer.Int(count);
}

// The same bytes serve as a whole program file and as one entry of a bank, so each entry repeats
// the plug-in's id and version.
void WriteProgramBlock(CWriter& writer, const SVSTPreset& preset, const SVSTPresetProgram& program)
{
  WriteCommon(writer, "FxCk", preset, static_cast<int32_t>(program.values.size()));
  writer.Name(program.name);
  for (float value : program.values)
    writer.Float(value);
}

} // namespace

EVSTPresetError ReadVSTPreset(const unsigned char* bytes, size_t size, SVSTPreset& preset)
{
  // From here on the header fields up to offset 27 can be read without another bounds check.
  if (bytes == nullptr || size < kCommonHeader)
    return EVSTPresetError::kTooShort;
  const CReader big(bytes, size, true);
  bool bigEndian = true;
  if (!big.IsMagic(0, kChunkMagic))
  {
    // Read as big-endian, a file in the other order begins with 0x4B6E6343, the magic reversed.
    // Anything else is not a preset.
    if (big.Word(0) != Reverse(FourCC(kChunkMagic)))
      return EVSTPresetError::kBadMagic;
    bigEndian = false;
  }
  const CReader reader(bytes, size, bigEndian);
  if (reader.Int(12) > 1)
    return EVSTPresetError::kUnsupportedVersion;
  preset = SVSTPreset();
  preset.uniqueID = reader.Int(16);
  preset.pluginVersion = reader.Int(20);
  preset.count = reader.Int(24);
  if (reader.IsMagic(8, "FxCk"))
  {
    preset.kind = EVSTPresetKind::kProgram;
    preset.programs.resize(1);
    // A program file is a single block at offset 0, so its common header is read again as the
    // block's own.
    return ReadProgramBlock(reader, 0, preset.programs[0]);
  }
  if (reader.IsMagic(8, "FPCh"))
  {
    preset.kind = EVSTPresetKind::kChunkProgram;
    if (!reader.Has(0, kChunkProgramHeader))
      return EVSTPresetError::kTruncated;
    preset.chunkName = reader.Name(28);
    return ReadChunk(reader, kProgramHeader, preset);
  }
  if (reader.IsMagic(8, "FxBk"))
  {
    preset.kind = EVSTPresetKind::kBank;
    return ReadBank(reader, preset);
  }
  if (reader.IsMagic(8, "FBCh"))
  {
    preset.kind = EVSTPresetKind::kChunkBank;
    if (!reader.Has(0, kChunkBankHeader))
      return EVSTPresetError::kTruncated;
    return ReadChunk(reader, kBankHeader, preset);
  }
  return EVSTPresetError::kBadMagic;
}

std::vector<unsigned char> WriteVSTPreset(const SVSTPreset& preset)
{
  CWriter writer;
  switch (preset.kind)
  {
  case EVSTPresetKind::kProgram:
    // Without a program the result is empty, which ReadVSTPreset refuses as too short.
    if (!preset.programs.empty())
      WriteProgramBlock(writer, preset, preset.programs[0]);
    break;
  case EVSTPresetKind::kChunkProgram:
    WriteCommon(writer, "FPCh", preset, preset.count);
    writer.Name(preset.chunkName);
    writer.Int(static_cast<int32_t>(preset.chunk.size()));
    writer.Bytes(preset.chunk);
    break;
  case EVSTPresetKind::kBank:
    // The count comes from the list itself, because Capture leaves preset.count unset for a plain
    // bank; the chunk kinds have no such list and use preset.count.
    WriteCommon(writer, "FxBk", preset, static_cast<int32_t>(preset.programs.size()));
    writer.Zeros(kBankReserved);
    for (const SVSTPresetProgram& program : preset.programs)
      WriteProgramBlock(writer, preset, program);
    break;
  case EVSTPresetKind::kChunkBank:
    WriteCommon(writer, "FBCh", preset, preset.count);
    writer.Zeros(kBankReserved);
    writer.Int(static_cast<int32_t>(preset.chunk.size()));
    writer.Bytes(preset.chunk);
    break;
  }
  // Result returns a reference, so without the move the whole file would be copied.
  return std::move(writer.Result());
}

} // namespace Korva::Audio::VSTHost
