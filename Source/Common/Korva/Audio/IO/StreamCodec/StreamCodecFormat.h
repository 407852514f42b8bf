#pragma once

#include <cstddef>
#include <cstdint>

// The bytes of a stream-codec block: a 12-byte header, then sub-blocks to the
// end of the block. Everything here reads or writes memory the caller bounds;
// a block is network input, so every reader checks each length against the
// block before it touches the data.
namespace Korva::Audio::DSP {

constexpr size_t kStreamHeaderBytes = 12;
constexpr uint32_t kStreamMaxBlockSize = 0x3FFF;     // blockSize, bytes after offset 6
constexpr uint32_t kStreamMaxBlockSamples = 0x1FFF;  // per channel
constexpr size_t kStreamBlockBufferLimit = 16384;
constexpr size_t kStreamMaxHeaderSkip = 10240;

struct StreamBlockHeader
{
  char magic[4];          // "wpsb"
  uint16_t blockSize;     // block length minus 6
  uint16_t blockSamples;  // per channel; 0 for a metadata-only block
  uint32_t flags;
};

enum EStreamBlockFlags : uint32_t
{
  BytesStoredMask = 0x3,
  MonoFlag = 0x4,
  HybridFlag = 0x8,
  JointStereo = 0x10,
  CrossDecorr = 0x20,
  HybridShape = 0x40,
  FloatData = 0x80,
  Int32Data = 0x100,
  HybridBitrate = 0x200,
  HybridBalance = 0x400,
  InitialBlock = 0x800,
  FinalBlock = 0x1000,
  ShiftMask = 0x3E000,
  MagnitudeMask = 0x7C0000,
  RateMask = 0x7800000,
  HasChecksum = 0x10000000,
  NewShaping = 0x20000000,
  FalseStereo = 0x40000000,
  DsdFlag = 0x80000000,
};
constexpr int kShiftLsb = 13;
constexpr int kMagnitudeLsb = 18;
constexpr int kRateLsb = 23;
constexpr uint32_t kMonoData = MonoFlag | FalseStereo;

enum EStreamSubBlockId : uint8_t
{
  IdDummy = 0x00,
  IdShapingWeights = 0x07,
  IdFloatInfo = 0x08,
  IdInt32Info = 0x09,
  IdMainBitstream = 0x0A,
  IdCorrectionBitstream = 0x0B,
  IdExtensionBitstream = 0x0C,
  IdChannelInfo = 0x0D,
  IdDsdBlock = 0x0E,
  IdDecorrelation = 0x10,
  IdEntropy = 0x11,
  IdOptional = 0x20,
  IdConfigBlock = 0x25,
  IdMd5 = 0x26,
  IdSampleRate = 0x27,
  IdExtensionText = 0x28,
  IdMd5Alternate = 0x29,
  IdNewConfigBlock = 0x2A,
  IdChannelIdentities = 0x2B,
  IdBlockChecksum = 0x2F,
  IdTotalSamples = 0x30,
  IdSampleCrc = 0x31,
  IdExtensionCrc = 0x32,
  // Optional (readers that do not know it pass over it): the CRC-32 of the
  // block's bytes, this sub-block left out. The arithmetic checks above can
  // miss two changes that cancel and see nothing outside the samples.
  IdBlockCrc32 = 0x33,
  // Optional, in a correction block: the CRC-32 (0x33) of the main block it
  // corrects. Correction blocks have no index; this says which block is
  // theirs when one of either stream went missing.
  IdMainBlockCrc32 = 0x34,
  IdMask = 0x3F,
  IdOddSize = 0x40,
  IdLarge = 0x80,
};

constexpr int kStreamRateTableSize = 15;
extern const int32_t kStreamSampleRates[kStreamRateTableSize];
// The header's rate index for a rate: 15 for a rate outside the table.
uint32_t StreamRateIndex(int32_t sampleRate);

inline int StreamMagnitude(uint32_t flags) { return int((flags & MagnitudeMask) >> kMagnitudeLsb); }
inline int StreamShift(uint32_t flags) { return int((flags & ShiftMask) >> kShiftLsb); }
inline bool IsMonoData(uint32_t flags) { return (flags & kMonoData) != 0; }

// Header bytes in the block's little-endian order, whatever the host order.
void StoreStreamHeader(const StreamBlockHeader& header, uint8_t* bytes);
StreamBlockHeader LoadStreamHeader(const uint8_t* bytes);
// Magic "wpsb", blockSize even, at least 6 and within 14 bits, blockSamples
// within 13 bits.
bool IsValidStreamHeader(const uint8_t* bytes);

// Numeric functions of the compact forms and the entropy coder.
// Inline: the search and the coder take one per sample.
// Significant bits, 0 for 0. Without a test for 0: the widened value always
// has a bit set, so the count is one bit scan (the search takes one for
// every residual it prices).
inline int StreamBitCount(uint32_t value)
{
  return 63 - __builtin_clzll((uint64_t(value) << 1) | 1);
}
extern const uint8_t kStreamLogTable[256];
// 256 x log2 with an 8-bit mantissa from the table: the bit count, and the
// next 8 bits below the leading one. The mantissa is one shift of a widened
// copy: the search's magnitudes sit either side of 9 bits, so choosing
// between a left and a right shift was a branch it mispredicted constantly.
inline int32_t Log2Unsigned(uint32_t value)
{
  const uint32_t a = value + (value >> 9);
  const int d = StreamBitCount(a);
  const uint32_t mantissa = uint32_t((uint64_t(a) << 9) >> d);
  return 256 * d + kStreamLogTable[mantissa & 255];
}
int32_t Log2Signed(int32_t value);
int32_t Exp2Signed(int32_t log);

uint8_t CompactUnsignedEncode(uint32_t value);
uint32_t CompactUnsignedDecode(uint8_t byte);
int8_t CompactSignedEncode(int32_t value);
int32_t CompactSignedDecode(int8_t byte);
int8_t Weight4Encode(int32_t weight);  // a signed nibble, -8..7
int32_t Weight4Decode(int8_t nibble);

// One sub-block as found in a block.
struct StreamSubBlock
{
  uint8_t id;  // without IdOddSize and IdLarge
  const uint8_t* data;
  uint32_t length;  // without the pad byte
};

// Walks the sub-blocks of a block of `length` bytes (header included).
struct StreamSubBlockWalker
{
  const uint8_t* block;
  size_t length;
  size_t position;  // next sub-block, from kStreamHeaderBytes

  enum class EStep : uint8_t { Found, End, Truncated };
  EStep Next(StreamSubBlock& subBlock);
};

// Appends one sub-block (id byte, 1 or 3-byte size, data, pad) at *position
// of a buffer of `capacity` bytes; false, writing nothing, when it does not
// fit or the data exceeds the 24-bit word count.
bool AppendStreamSubBlock(uint8_t* buffer, size_t capacity, size_t* position, uint8_t id, const void* data,
                          size_t length);
// The size of a sub-block with `length` data bytes.
size_t StreamSubBlockBytes(size_t length);

// The block checksum over the 16-bit words before `end` (a byte offset).
uint32_t StreamBlockChecksum(const uint8_t* block, size_t end);
// The block's structure: magic, size, sub-blocks that parse exactly to the
// end and, with checkChecksum, every 0x2F sub-block matching (and one present
// when HasChecksum is set). `length` is the whole block, header included.
bool ValidateStreamBlock(const uint8_t* block, size_t length, bool checkChecksum);
// The CRC-32 a 0x33 sub-block holds: over the block's `length` bytes except
// the sub-block from `subBlockAt` to `subBlockEnd`.
uint32_t StreamBlockCrc32(const uint8_t* block, size_t length, size_t subBlockAt, size_t subBlockEnd);
// False when a 0x33 sub-block of a block whose structure is valid does not
// hold 4 bytes or does not match; true for a block without one.
bool CheckStreamBlockCrc32(const uint8_t* block, size_t length);
// The 4-byte value of the block's first sub-block of that id, when it has
// one of 4 bytes.
bool FindStreamWord32(const uint8_t* block, size_t length, uint8_t id, uint32_t& value);
// Appends a 4-byte block checksum sub-block at *position and sets
// HasChecksum in the header bytes; false when it does not fit.
bool AppendStreamBlockChecksum(uint8_t* block, size_t capacity, size_t* position);

} // namespace Korva::Audio::DSP
