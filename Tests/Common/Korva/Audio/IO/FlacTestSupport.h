#pragma once

#include <Korva/Audio/IO/CFlacDecoder.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Korva::Testing {

// A byte source over memory for the FLAC reader.
struct SMemorySource
{
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;

  static size_t Read(void* user, void* buffer, size_t count);
  static bool Seek(void* user, int64_t offset, int origin);
};

struct SDecoded
{
  bool opened = false;
  uint32_t channels = 0;
  uint32_t sampleRate = 0;
  uint64_t frames = 0;
  std::vector<float> samples;
  Audio::FlacReadReport report{};
  // The size of the block the reader returned.
  size_t bufferBytes = 0;
};

// Opens and reads a whole stream held in memory.
SDecoded DecodeFlac(const std::vector<uint8_t>& bytes);

// PCM made up for a fixture: a sine, noise and, between channels, a shared
// part, so that the encoder has reasons to use every predictor and every
// stereo decorrelation.
struct SPcmLayout
{
  uint32_t channels = 2;
  uint32_t bitsPerSample = 16;
  uint32_t sampleRate = 44100;
  uint32_t frames = 10000;
  uint32_t wastedBits = 0;  // low bits forced to zero
  uint32_t seed = 1;
};
std::vector<int32_t> MakePcm(const SPcmLayout& layout);

// Writes pcm as raw little-endian signed samples and encodes it with the
// flac tool and the given options (e.g. "-8 -b 4096", "--ogg").
struct SFixture
{
  std::vector<uint8_t> flac;
  std::vector<int32_t> reference;  // what `flac -d` makes of the file
  std::string error;
};
SFixture EncodeWithFlacTool(const std::string& folder, const SPcmLayout& layout, const std::vector<int32_t>& pcm,
                            const std::string& options);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The float that a sample of the given depth converts to.
inline float ExpectedFloat(int32_t sample, uint32_t bitsPerSample)
{
  return static_cast<float>(static_cast<double>(sample) / static_cast<double>(1ull << (bitsPerSample - 1)));
}

// Writes FLAC streams bit by bit for cases the encoder does not make: each
// frame's CRC-8 and CRC-16 are computed as the bits are written.
class CFlacStreamWriter
{
public:
  void Bits(uint64_t value, uint32_t count);
  void Signed(int64_t value, uint32_t count) { Bits(static_cast<uint64_t>(value), count); }
  void Unary(uint32_t zeros);
  void Rice(int32_t value, uint32_t parameter);
  void AlignToByte();
  void Bytes(const std::vector<uint8_t>& bytes);

  // "fLaC" and a STREAMINFO block; last tells whether blocks follow.
  void StreamHeader(uint32_t sampleRate, uint32_t channels, uint32_t bitsPerSample, uint16_t maxBlockSize,
                    uint64_t totalFrames, bool last = true);
  // A metadata block header (type, length) and length zero bytes of body.
  void MetadataBlock(uint32_t type, uint32_t length, bool last);

  // Starts a frame header (fixed blocking, frame number) with raw codes; the
  // optional block-size and rate fields follow; EndFrameHeader writes the
  // CRC-8.
  // frameNumber (below 128) is the frame's first sample when bySample.
  void BeginFrame(uint32_t blockSizeCode, uint32_t rateCode, uint32_t assignment, uint32_t depthCode,
                  uint32_t frameNumber, bool bySample = false);
  void EndFrameHeader();
  // Pads to a byte and writes the CRC-16 (corrupt flips its low bit).
  void EndFrame(bool corrupt = false);

  // Verbatim subframe of the given depth.
  void VerbatimSubframe(const std::vector<int64_t>& samples, uint32_t depth, uint32_t wastedBits = 0);
  void ConstantSubframe(int64_t value, uint32_t depth);

  std::vector<uint8_t>& Data() { return m_bytes; }
  size_t Size() const { return m_bytes.size(); }

private:
  std::vector<uint8_t> m_bytes;
  uint8_t m_current = 0;
  uint32_t m_filled = 0;
  size_t m_frameStart = 0;
};

} // namespace Korva::Testing

namespace Korva::Testing {

// An Ogg page taken apart: the 27-byte header with its segment table, and the
// body. Join recomputes every page's CRC-32.
struct SOggPage
{
  std::vector<uint8_t> header;
  std::vector<uint8_t> body;
  uint32_t Serial() const { return header[14] | header[15] << 8 | header[16] << 16 | uint32_t(header[17]) << 24; }
  void SetSerial(uint32_t serial)
  {
    for (int i = 0; i < 4; ++i)
      header[14 + i] = static_cast<uint8_t>(serial >> (8 * i));
  }
};
std::vector<SOggPage> SplitOggPages(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> JoinOggPages(const std::vector<SOggPage>& pages, bool fixChecksums = true);

// An ID3v2 tag of payload zero bytes (with a footer when asked).
std::vector<uint8_t> MakeId3Tag(uint32_t payload, bool footer);

// Whether decoded is reference with whole blocks of blockSize frames left
// out (the last block may be shorter), keeping the order.
bool IsReferenceWithBlocksMissing(const std::vector<float>& decoded, const std::vector<float>& reference,
                                  uint32_t channels, uint32_t blockSize, uint32_t* missing = nullptr);

} // namespace Korva::Testing
