#pragma once

#include <Korva/Audio/IO/StreamCodec/StreamCodecFormat.h>
#include <Korva/Audio/IO/StreamCodec/StreamDecorrelation.h>
#include <Korva/Audio/IO/StreamCodec/StreamEntropyCoder.h>
#include <Korva/Audio/IO/StreamCodec/StreamFloatData.h>

#include <cstdint>

// The stream codec's records: a configuration the caller fills, and one
// context per encoder or decoder holding the per-stream state. Plain records
// with free functions; buffers come from malloc; a context is used by one
// thread at a time and takes no lock.
namespace Korva::Audio::DSP {

enum EStreamConfigFlags : int
{
  ConfigHybridFlag = 0x8,
  ConfigJointStereo = 0x10,
  ConfigCrossDecorr = 0x20,
  ConfigHybridShape = 0x40,
  ConfigFloatData = 0x80,
  ConfigFastFlag = 0x200,
  ConfigHighFlag = 0x800,
  ConfigVeryHighFlag = 0x1000,
  ConfigBitrateKbps = 0x2000,
  ConfigAutoShaping = 0x4000,
  ConfigShapeOverride = 0x8000,
  ConfigJointOverride = 0x10000,
  ConfigDynamicShaping = 0x20000,
  ConfigCreateCorrection = 0x80000,
  ConfigOptimizeCorrection = 0x100000,
  ConfigLossyMode = 0x1000000,
  ConfigExtraMode = 0x2000000,
  ConfigSkipExtension = 0x4000000,
  ConfigPairUndefChans = 0x20000000,
};

struct StreamCodecConfig
{
  float bitrate;
  float shapingWeight;
  int bitsPerSample;
  int bytesPerSample;
  int qmode;
  int configFlags;
  int xmode;
  int channelCount;
  int floatNormExp;
  int customBlockSamples;
  int customBlockBytes;
  int sampleRate;
  int channelMask;
};

// Returns non-zero when the block was taken.
using StreamBlockOutput = int (*)(void* identifier, void* bytes, int32_t count);

constexpr int kStreamMaxStreams = 4096;
constexpr int kStreamErrorTextSize = 80;

struct StreamCodecStream
{
  StreamBlockHeader header;
  int32_t bits;  // hybrid target, 1/256 bit per sample
  StreamEntropyState entropy;
  StreamDecorrPasses passes;
  StreamFloatInfo floatInfo;
  StreamInt32Info int32Info;
  uint64_t sampleIndex;

  // Encoder.
  EStreamPresetTable presetTable;
  int searchTrials;
  int lastEntry;
  int entryMask;
  bool falseStereo;
  int32_t* samples;  // block length x 1 or 2
  uint8_t* block;    // the finished block, blockSize + 6 bytes
  size_t blockCapacity;
  int32_t* work;       // scratch of one block (x2), the coded copy
  int32_t* original;   // the samples as given, for extensions and CRCs
  int32_t* trial;      // search scratch
  int32_t* trialPair;  // the second trial's, when trials run in pairs
  int32_t* trialSpare;      // the buffers the trials' passes write to, in turn with the above
  int32_t* trialPairSpare;
  int32_t* best;       // the cheapest trial's residuals
  int32_t* noisy;      // hybrid blocks: the samples with the coding noise the search expects
  uint32_t baseFlags;  // the stream's flags as configured
  // Hybrid noise shaping: the shaping value as an accumulator (x 65536) with
  // its per-sample delta, the coding error fed back per channel, and with
  // dynamic shaping one value per sample from the analysis pass.
  int32_t shapingAcc[2], shapingDelta[2], errorFeedback[2];
  int16_t* shapingArray;
  StreamDecorrPass analysis;
  uint32_t shapingSamples;  // samples of shapingArray already analysed (a shortened block leaves some)
  bool shapingByLine;       // this block shapes by accumulator and delta (a correction stream's decoder follows them)
  uint8_t* bitstream;  // main bitstream scratch
  uint8_t* extension;  // extension bitstream scratch
  size_t scratchFrames;
  size_t bitstreamCapacity;
  // With a correction stream: the correction block and its bitstream scratch.
  uint8_t* correctionBlock;
  size_t correctionCapacity;
  uint8_t* correctionBitstream;
  // The deeper extra-mode analysis (levels with extra flags): one buffer per
  // depth of its recursion and one for the best residuals, and the delta it
  // starts the recursion from (kept from block to block).
  int32_t* depthBuffers;
  double deltaDecay;

  // Decoder.
  const uint8_t* blockData;  // the current block in the caller's buffer
  uint32_t blockLength;
  int32_t* decoded;  // the current block, unpacked
  uint32_t decodedCapacity;
  uint64_t blockStart;
  bool held;       // a block is held
  bool unpacked;   // `decoded` holds it
  bool muted;
  bool damaged;    // its CRC-32 failed: only its header is used, and it plays as silence
  StreamBitReader mainBits;
  StreamBitReader extensionBits;
  uint32_t storedCrc, storedExtensionCrc;
  uint8_t storedCrcLength, storedExtensionCrcLength;  // 0: none stored
  // The correction block matched to the held block (null: none, or missing),
  // its bitstream, the CRC of the exact output it carries, and the block
  // unpacked with the corrections applied.
  const uint8_t* correctionData;
  uint32_t correctionLength;
  uint32_t blockCrc32;  // the held block's stored CRC-32, when hasBlockCrc32
  bool hasBlockCrc32;
  StreamBitReader correctionBits;
  uint32_t storedCorrectionCrc;
  uint8_t storedCorrectionCrcLength;
  bool extensionInCorrection;  // the extension stream came with the correction block
  int32_t* corrected;
  uint32_t correctedCapacity;
};

struct StreamCodecContext
{
  StreamCodecConfig config;
  StreamBlockOutput blockOut;
  void* mainIdentifier;
  void* correctionIdentifier;
  char errorText[kStreamErrorTextSize];
  int64_t totalSamples;  // -1 unknown

  StreamCodecStream* streams;
  int streamCount;
  int currentStream;
  uint32_t blockSamples;
  uint32_t averageBlockSamples;
  uint32_t bufferedSamples;
  uint32_t blockFlags;  // initial flags of every stream's header
  uint32_t roomWatch;   // bytes a block keeps free, else it stops early (0: off)
  uint32_t extraFlags;  // the deeper search the extra-mode level asks for (StreamEncoder.h)
  int32_t hybridBits;
  bool correction;  // a correction stream is written (encoder) or read (decoder)
  bool lossyBlocks;
  bool firstBlockWritten;
  EStreamKernel kernel; // the encoder's hot loops, chosen at open
  uint64_t bytesWritten[2];

  // Decoder.
  const uint8_t* data;
  size_t dataSize;
  size_t dataPosition;
  const uint8_t* correctionData;  // the correction stream, read forward beside the main one
  size_t correctionSize;
  size_t correctionPosition;
  int openFlags;
  int normalizeOffset;
  int maxStreams;
  int reducedChannels;
  uint32_t crcErrors;
  uint32_t mode;
  bool channelInfoSet;
  bool sampleRateSet;
  // The current frame's channels cannot be placed: its initial block (which
  // carries the layout) was lost, or a block whose header says how many
  // channels it holds failed its check.
  bool frameLayoutLost;
};

// Sets the context's error text.
void SetStreamError(StreamCodecContext* context, const char* text);

} // namespace Korva::Audio::DSP
