#pragma once

// The few AAX records, ids and result codes that our AAX wrapper uses,
// declared from their published descriptions: the result codes, the MIDI
// packet and node, the layout of a plug-in state chunk, four-character
// codes. Linux has no AAX host; these stand in for the SDK's so the
// wrapper's platform-neutral logic is real code that our own fake hosts
// drive. Only what the wrapper uses is declared.

#include <cstddef>
#include <cstdint>

namespace AAX {

using Result = int32_t;
constexpr Result AAX_SUCCESS = 0;
constexpr Result AAX_ERROR_NULL_OBJECT = -20004;
constexpr Result AAX_ERROR_UNIMPLEMENTED = -20009;
// What an export answers when an exception leaves the SDK's entry.
constexpr uint32_t kACFUnexpected = 0x8000FFFF;

// Four-character codes, first character in the most significant byte.
constexpr uint32_t FourCC(const char (&code)[5])
{
  return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

// Plug-in categories (bits).
enum ECategory : uint32_t
{
  kCategory_None = 0,
  kCategory_EQ = 0x1,
  kCategory_Dynamics = 0x2,
  kCategory_Reverb = 0x8,
  kCategory_Delay = 0x10,
  kCategory_Modulation = 0x20,
  kCategory_Harmonic = 0x40,
  kCategory_SWGenerators = 0x800,
  kCategory_Effect = 0x2000,
  kCategory_MIDIEffect = 0x10000,
};

// A stem format: the layout index above bit 16, the channel count below.
using StemFormat = int32_t;
// No stem of that channel count (0 channels: the SDK's "no stem").
constexpr StemFormat kStemFormat_None = static_cast<StemFormat>(0xFF9C0000u);
constexpr StemFormat kStemFormat_INT32_MAX = 0x7FFFFFFF;
constexpr int StemChannelCount(StemFormat format) { return static_cast<int>(static_cast<uint32_t>(format) & 0xFFFF); }

// A MIDI packet of a node's buffer (16 bytes).
struct AAX_CMidiPacket
{
  uint32_t mTimestamp = 0;
  uint32_t mLength = 0;
  uint8_t mData[4] = {};
  bool mIsImmediate = false;
};

struct AAX_CMidiStream
{
  uint32_t mBufferSize = 0;
  AAX_CMidiPacket* mBuffer = nullptr;
};

// A host MIDI node of the algorithm context.
class AAX_IMIDINode
{
public:
  virtual AAX_CMidiStream* GetNodeBuffer() = 0;
  virtual Result PostMIDIPacket(AAX_CMidiPacket* packet) = 0;
  virtual ~AAX_IMIDINode() = default;
};

// A plug-in state chunk as the host hands it: a header of fixed fields,
// then the data. The plug-in writes the size, the name and the data; the
// host writes the rest.
struct AAX_SPlugInChunkHeader
{
  int32_t fSize;
  int32_t fVersion;
  uint32_t fManufacturerID;
  uint32_t fProductID;
  uint32_t fPlugInID;
  uint32_t fChunkID;
  uint8_t fName[32];
};
static_assert(sizeof(AAX_SPlugInChunkHeader) == 56);
static_assert(offsetof(AAX_SPlugInChunkHeader, fName) == 24);
constexpr size_t kChunkDataOffset = sizeof(AAX_SPlugInChunkHeader);

} // namespace AAX
