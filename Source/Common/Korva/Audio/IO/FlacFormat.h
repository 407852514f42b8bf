#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The records and constants of the FLAC format that the FLAC reader shares
// between its bit reader, its frame decoder, its Ogg layer and its stream
// reader. Plain records: the reader allocates them with malloc and nothing in
// them has a constructor or a destructor.
namespace Korva::Audio {

// Byte source of the readers, of the same form as the WAV codec's (so the
// file functions StdioRead and StdioSeek serve both): up to count bytes into
// buffer, the number delivered; fewer means the end of the data (or an error).
using FlacReadFunction = size_t (*)(void* user, void* buffer, size_t count);
// Moves the source by offset from origin 0 (start), 1 (current) or 2 (end).
using FlacSeekFunction = bool (*)(void* user, int64_t offset, int origin);
// Releases the source when the decoder is closed (for a file: fclose).
using FlacCloseFunction = void (*)(void* user);

enum class FlacResult : int
{
  Success = 0,
  // The frame cannot be decoded: the stream cannot go on.
  Error = -1,
  // The data ended inside the frame's padding or CRC-16.
  AtEnd = -53,
  // The frame's CRC-16 does not match: the frame is dropped, the next is read.
  CrcMismatch = -100,
};

enum class FlacContainer : uint8_t
{
  Native,
  Ogg,
};

inline constexpr int kFlacMaxChannels = 8;
inline constexpr uint32_t kFlacStreamInfoSize = 34;

// The STREAMINFO body as stored (34 bytes, big-endian bit fields).
struct FlacStreamInfo
{
  uint16_t minimumBlockSize;
  uint16_t maximumBlockSize;
  uint32_t minimumFrameSize;
  uint32_t maximumFrameSize;
  uint32_t sampleRate;    // 20 bits
  uint8_t channels;       // 1 to 8
  uint8_t bitsPerSample;  // 1 to 32
  uint64_t totalSamples;  // 36 bits; 0 means unknown
  uint8_t md5[16];
};

// What the frame decoder needs of the stream, taken from STREAMINFO.
struct FlacStreamProperties
{
  uint32_t sampleRate;
  uint8_t channels;
  uint8_t bitsPerSample;
  uint16_t maximumBlockSize;
  uint64_t totalFrames;
  bool hasMoreMetadataBlocks;
};

struct FlacFrameHeader
{
  uint64_t firstSampleNumber;  // variable block size streams, else 0
  uint32_t frameNumber;        // fixed block size streams, else 0
  uint32_t sampleRate;         // as coded; 0 defers to STREAMINFO
  uint16_t blockSize;          // 1 to 65535
  uint8_t channelAssignment;   // 0 to 10
  uint8_t bitsPerSample;
  uint8_t crc8;
  bool variableBlocking;       // numbered by first sample rather than by frame
};

enum FlacSubframeType : uint8_t
{
  kFlacSubframeConstant = 0,
  kFlacSubframeVerbatim = 1,
  kFlacSubframeFixed = 8,
  kFlacSubframeLpc = 32,
};

struct FlacSubframe
{
  uint8_t type;
  uint8_t wastedBits;
  uint8_t predictorOrder;
  // This channel's slot in the decode buffer: int32_t samples, or int64_t in
  // a 32-bit stream, whose side channel needs 33 bits.
  void* samples;
};

// Channel assignments 8, 9 and 10 carry a stereo pair with a side channel.
enum FlacChannelAssignment : uint8_t
{
  kFlacLeftSide = 8,
  kFlacSideRight = 9,
  kFlacMidSide = 10,
};

inline constexpr uint8_t kFlacChannelsByAssignment[11] = {1, 2, 3, 4, 5, 6, 7, 8, 2, 2, 2};

// CRC-8 (polynomial 0x07) and CRC-16 (polynomial 0x8005) of FLAC frames, most
// significant bit first, initial value 0, no final inversion.
constexpr std::array<uint8_t, 256> MakeFlacCrc8Table()
{
  std::array<uint8_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte)
  {
    unsigned crc = byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80) ? ((crc << 1) ^ 0x07) : (crc << 1);
    table[byte] = static_cast<uint8_t>(crc);
  }
  return table;
}

// Table k gives the CRC-16 of a byte followed by k zero bytes, so that the
// eight bytes of a word fold in with eight independent look-ups.
constexpr std::array<std::array<uint16_t, 256>, 8> MakeFlacCrc16Tables()
{
  std::array<std::array<uint16_t, 256>, 8> tables{};
  for (unsigned byte = 0; byte < 256; ++byte)
  {
    unsigned crc = byte << 8;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? ((crc << 1) ^ 0x8005) : (crc << 1);
    tables[0][byte] = static_cast<uint16_t>(crc);
  }
  for (int k = 1; k < 8; ++k)
    for (unsigned byte = 0; byte < 256; ++byte)
    {
      const unsigned previous = tables[k - 1][byte];
      tables[k][byte] = static_cast<uint16_t>((previous << 8) ^ tables[0][previous >> 8]);
    }
  return tables;
}

inline constexpr std::array<uint8_t, 256> kFlacCrc8Table = MakeFlacCrc8Table();
inline constexpr std::array<std::array<uint16_t, 256>, 8> kFlacCrc16Tables = MakeFlacCrc16Tables();

inline uint8_t UpdateFlacCrc8(uint8_t crc, uint8_t byte) { return kFlacCrc8Table[crc ^ byte]; }

inline uint16_t UpdateFlacCrc16(uint16_t crc, uint8_t byte)
{
  return static_cast<uint16_t>((crc << 8) ^ kFlacCrc16Tables[0][(crc >> 8) ^ byte]);
}

// Folds the eight bytes of a big-endian word (first byte on top) in at once.
inline uint16_t UpdateFlacCrc16Word(uint16_t crc, uint64_t word)
{
  const auto& t = kFlacCrc16Tables;
  const unsigned x0 = static_cast<unsigned>(word >> 56) ^ (crc >> 8u);
  const unsigned x1 = static_cast<unsigned>((word >> 48) & 0xFF) ^ (crc & 0xFFu);
  return static_cast<uint16_t>(t[7][x0] ^ t[6][x1] ^ t[5][(word >> 40) & 0xFF] ^ t[4][(word >> 32) & 0xFF] ^
                               t[3][(word >> 24) & 0xFF] ^ t[2][(word >> 16) & 0xFF] ^ t[1][(word >> 8) & 0xFF] ^
                               t[0][word & 0xFF]);
}

} // namespace Korva::Audio
