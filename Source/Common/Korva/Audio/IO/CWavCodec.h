#pragma once

#include <cstddef>
#include <cstdint>

// The WAV family codec: one plain record shared by the reader (RIFF, RIFX,
// RF64, Wave64, AIFF and AIFF-C into 32-bit float) and the writer (RIFF that
// can turn into RF64 in place, with optional broadcast-wave metadata). Byte
// sources and sinks are callbacks with one user-data pointer; nothing is
// thrown or logged; blocks handed to a caller come from the allocation
// callbacks and are released with their free function.
namespace Korva::Audio {

enum WavContainer : uint32_t
{
  WAV_CONTAINER_RIFF = 0,
  WAV_CONTAINER_RIFX = 1,
  WAV_CONTAINER_W64 = 2,
  WAV_CONTAINER_RF64 = 3,
  WAV_CONTAINER_AIFF = 4, // AIFF and AIFF-C
};

enum : uint16_t
{
  WAVE_FORMAT_PCM = 1,
  WAVE_FORMAT_ADPCM = 2,
  WAVE_FORMAT_IEEE_FLOAT = 3,
  WAVE_FORMAT_ALAW = 6,
  WAVE_FORMAT_MULAW = 7,
  WAVE_FORMAT_DVI_ADPCM = 17,
  WAVE_FORMAT_EXTENSIBLE = 0xFFFE,
};

// Result codes.
enum : int
{
  WAV_SUCCESS = 0,
  WAV_INVALID_ARGS = -2,
  WAV_INVALID_FILE = -10,
  WAV_AT_END = -53,
};

// The format chunk as read (for AIFF: built from the common chunk).
struct WavFormat
{
  uint16_t formatTag;
  uint16_t channels;
  uint32_t sampleRate;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  // Only filled for the extensible tag; otherwise 0.
  uint16_t extendedSize;
  uint16_t validBitsPerSample;
  uint32_t channelMask;
  uint8_t subFormat[16];
};

struct WavChunkHeader
{
  // 4 bytes used, or the 16-byte GUID of Wave64.
  uint8_t id[16];
  // The body size, header excluded.
  uint64_t sizeInBytes;
  // Bytes after the body before the next chunk.
  uint32_t paddingSize;
};

// The broadcast-wave extension ("bext"). The text pointers are never null.
struct WavBroadcastExtension
{
  const char* description;         // at most 256 characters written
  const char* originatorName;      // at most 32
  const char* originatorReference; // at most 32
  char originationDate[10];        // not NUL-terminated
  char originationTime[8];
  uint64_t timeReference; // samples since midnight of the first sample
  uint16_t version;
  const uint8_t* codingHistory; // written as is
  uint32_t codingHistorySize;
  const uint8_t* umid; // 64 bytes, never null
  uint16_t loudnessValue;
  uint16_t loudnessRange;
  uint16_t maxTruePeakLevel;
  uint16_t maxMomentaryLoudness;
  uint16_t maxShortTermLoudness;
};

enum : uint32_t
{
  WAV_METADATA_TYPE_BEXT = 32,
};

struct WavMetadata
{
  uint32_t type;
  WavBroadcastExtension bext; // the payload of type 32
};

// The format a writer is opened with.
struct WavDataFormat
{
  uint32_t container; // WavContainer: RIFF or RF64
  uint32_t formatTag;
  uint32_t channels;
  uint32_t sampleRate;
  uint32_t bitsPerSample;
};

// Fewer bytes than asked means the end of the stream or an error.
using WavReadProc = size_t (*)(void* userData, void* destination, size_t bytes);
using WavWriteProc = size_t (*)(void* userData, const void* source, size_t bytes);
// origin: 0 start, 1 current, 2 end. Offsets are 64-bit, so files above
// 2 GiB are reached and patched with one seek.
using WavSeekProc = bool (*)(void* userData, int64_t offset, int origin);
using WavTellProc = bool (*)(void* userData, int64_t* position);

struct WavAllocationCallbacks
{
  void* userData;
  void* (*onMalloc)(size_t size, void* userData);
  void* (*onRealloc)(void* pointer, size_t size, void* userData);
  void (*onFree)(void* pointer, void* userData);
};

// The one record of a reader or a writer; zero-filled before use and used
// by one thread at a time.
struct CWavCodec
{
  WavReadProc onRead;
  WavWriteProc onWrite;
  WavSeekProc onSeek;
  WavTellProc onTell;
  void* userData; // the FILE of the Stdio callbacks
  WavAllocationCallbacks allocationCallbacks;

  uint32_t container; // WavContainer
  WavFormat fmt;
  uint32_t sampleRate;
  uint16_t channels;
  uint16_t bitsPerSample;
  uint16_t translatedFormatTag;
  uint64_t totalPCMFrameCount;
  uint64_t dataChunkDataSize;
  uint64_t dataChunkDataPos;
  uint64_t bytesRemaining;
  uint64_t readCursorInPCMFrames;

  // The writer's metadata records (not owned); empty for a reader.
  WavMetadata* pMetadata;
  uint32_t metadataCount;

  struct
  {
    uint32_t bytesRemainingInBlock;
    uint16_t predictor[2];
    int32_t delta[2];
    int32_t cachedFrames[4];
    uint32_t cachedFrameCount;
    int32_t prevFrames[2][2];
  } msadpcm;

  struct
  {
    uint32_t bytesRemainingInBlock;
    int32_t predictor[2];
    int32_t stepIndex[2];
    int32_t cachedFrames[16];
    uint32_t cachedFrameCount;
  } ima;

  struct
  {
    uint8_t isLE;       // "sowt": little-endian samples
    uint8_t isUnsigned; // "raw " with 8-bit samples
    uint8_t isAifc;     // the form type is "AIFC"
  } aiff;

  // Reading.

  // channels x total frames interleaved floats from the allocation callbacks
  // (the defaults when null), or null; the outputs are 0 on failure.
  static float* OpenFileAndReadAllFloat(const char* path, uint32_t* channels, uint32_t* sampleRate,
                                        uint64_t* totalFrames, const WavAllocationCallbacks* allocation);
  // Needs the read, seek and tell callbacks and the allocation callbacks.
  // True when the file is readable and the stream stands at the first data
  // byte.
  static bool InitRead(CWavCodec* codec);
  // Always closes the codec.
  static float* ReadAllFloatAndClose(CWavCodec* codec, uint32_t* channels, uint32_t* sampleRate,
                                     uint64_t* totalFrames);
  static uint64_t ReadFramesFloat(CWavCodec* codec, uint64_t frames, float* destination);
  static uint64_t ReadFramesInt16(CWavCodec* codec, uint64_t frames, int16_t* destination);
  // Undecoded sample bytes in little-endian order (0 for ADPCM).
  static uint64_t ReadFrames(CWavCodec* codec, uint64_t frames, void* destination);
  static uint64_t ReadFramesBigEndian(CWavCodec* codec, uint64_t frames, void* destination);
  // Bytes read from the data chunk; never past its end.
  static size_t ReadRaw(CWavCodec* codec, size_t bytes, void* destination);
  // Bytes per frame as the reader uses them; 0 when the file is unreadable.
  static uint32_t GetBytesPerFrame(const CWavCodec* codec);
  // False for an opened file whose format delivers no frames (an unknown
  // tag, samples that are not whole bytes): reading all of it fails before
  // anything is allocated.
  static bool DeliversFrames(const CWavCodec* codec);

  // Writing.

  // 1 when the file was created and its header written, else 0.
  static int InitFileWrite(CWavCodec* codec, const char* path, const WavDataFormat* format, WavMetadata* metadata,
                           uint32_t metadataCount);
  // The same over any byte sink: the record is zero-filled, given the
  // callbacks, the format and the metadata (not owned), and the header is
  // written. Tags that cannot be written (ADPCM, extensible) give 0.
  static int InitStreamWrite(CWavCodec* codec, WavWriteProc onWrite, WavSeekProc onSeek, void* userData,
                             const WavDataFormat* format, WavMetadata* metadata, uint32_t metadataCount);
  // Needs the write (and for the final sizes the seek) callback and fmt. 1
  // when the header is written, 0 for a container that is not RIFF or RF64.
  static int InitWrite(CWavCodec* codec, const WavDataFormat* format, uint64_t totalSampleCount);
  // One call of the write callback; adds what it wrote to dataChunkDataSize.
  static size_t WriteRaw(CWavCodec* codec, const void* data, size_t bytes);
  // With a codec writes the chunks of the records; with null only counts
  // them. The bytes either way.
  static uint64_t WriteOrCountMetadata(CWavCodec* codec, const WavMetadata* metadata, uint32_t metadataCount);

  // Finishes a writer (padding, final sizes, RF64 when switched) and closes
  // the FILE of the Stdio callbacks.
  static int Close(CWavCodec* codec);
};

size_t StdioRead(void* file, void* destination, size_t bytes);
size_t StdioWrite(void* file, const void* source, size_t bytes);
bool StdioSeek(void* file, int64_t offset, int origin);
bool StdioTell(void* file, int64_t* position);
void* DefaultMalloc(size_t size, void* userData);
void* DefaultRealloc(void* pointer, size_t size, void* userData);
void DefaultFree(void* pointer, void* userData);

// WAV_SUCCESS, WAV_AT_END (no id) or WAV_INVALID_FILE; adds the header
// length to the running position.
int ReadChunkHeader(WavReadProc onRead, void* userData, uint32_t container, uint64_t* runningPosition,
                    WavChunkHeader* header);
bool SeekFromStart(WavSeekProc onSeek, uint64_t position, void* userData);
bool GuidEqual(const uint8_t a[16], const uint8_t b[16]);
// The integer part of an 80-bit IEEE extended value (AIFF sample rates);
// out of range gives the largest or smallest 64-bit value.
int64_t ExtendedToInt64(const uint8_t bytes[10]);

} // namespace Korva::Audio
