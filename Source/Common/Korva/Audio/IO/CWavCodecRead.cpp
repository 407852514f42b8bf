// Reading the sample data of an opened WAV family file: raw frames, byte
// order, conversion to float, G.711 and the two ADPCM decoders.
#include <Korva/Audio/IO/CWavCodec.h>
#include <Korva/Audio/IO/WavBytes.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Korva::Audio {

using namespace WavBytes;

namespace {

// The size of ReadConverted's raw frame buffer and of the 16-bit buffer in ReadAdpcmAsFloat.
// DeliversFrames measures the frame size against it, because ReadConverted needs at least one
// whole frame to fit: stereo 24-bit frames of 6 bytes go through 682 at a time.
constexpr size_t kWorkBufferBytes = 4096;

bool IsAdpcm(uint16_t tag) { return tag == WAVE_FORMAT_ADPCM || tag == WAVE_FORMAT_DVI_ADPCM; }

// The comparison comes before the unsigned subtraction, so a cursor past the total gives 0 rather
// than a huge wrapped count.
uint64_t FramesLeft(const CWavCodec& codec)
{
  return codec.totalPCMFrameCount > codec.readCursorInPCMFrames
             ? codec.totalPCMFrameCount - codec.readCursorInPCMFrames
             : 0;
}

// RIFX is big-endian by definition, while AIFF data can have either order and carries its own
// flag. The other containers count as little-endian.
bool SamplesAreBigEndian(const CWavCodec& codec)
{
  return codec.container == WAV_CONTAINER_RIFX || (codec.container == WAV_CONTAINER_AIFF && codec.aiff.isLE == 0);
}

// Reverses each sample in place. Sizes without a case, such as single bytes, pass through
// unchanged.
void SwapSamples(uint8_t* bytes, uint64_t samples, uint32_t bytesPerSample)
{
  switch (bytesPerSample)
  {
  case 2:
    for (uint64_t i = 0; i < samples; ++i, bytes += 2)
      std::swap(bytes[0], bytes[1]);
    break;
  // The middle byte keeps its place, so exchanging the outer two reverses the sample.
  case 3:
    for (uint64_t i = 0; i < samples; ++i, bytes += 3)
      std::swap(bytes[0], bytes[2]);
    break;
  case 4:
    for (uint64_t i = 0; i < samples; ++i, bytes += 4)
    {
      // The copies through memcpy allow a sample at any address, aligned or not.
      uint32_t value;
      std::memcpy(&value, bytes, 4);
      value = __builtin_bswap32(value);
      std::memcpy(bytes, &value, 4);
    }
    break;
  case 8:
    for (uint64_t i = 0; i < samples; ++i, bytes += 8)
    {
      uint64_t value;
      std::memcpy(&value, bytes, 8);
      value = __builtin_bswap64(value);
      std::memcpy(bytes, &value, 8);
    }
    break;
  default: break;
  }
}

// Frames in the little-endian form of WAV data, whatever the file's order;
// AIFF's signed 8-bit samples take the unsigned form of WAV.
uint64_t ReadFramesInWavOrder(CWavCodec& codec, uint64_t frames, void* destination)
{
  const uint64_t read = SamplesAreBigEndian(codec) ? CWavCodec::ReadFramesBigEndian(&codec, frames, destination)
                                                   : CWavCodec::ReadFrames(&codec, frames, destination);
  // As many bytes per frame as channels means one byte per sample. The PCM test keeps A-law and
  // mu-law codes out of this step, since they are table indices and not signed values.
  if (codec.container == WAV_CONTAINER_AIFF && codec.translatedFormatTag == WAVE_FORMAT_PCM &&
      codec.aiff.isUnsigned == 0 && CWavCodec::GetBytesPerFrame(&codec) == codec.channels)
  {
    auto* bytes = static_cast<uint8_t*>(destination);
    // Subtracting 128 modulo 256 moves the signed range onto the unsigned one: 0x80 (-128) becomes
    // 0, 0 becomes 128 and 0x7F becomes 255. Only the frames that arrived are touched.
    for (uint64_t i = 0; i < read * codec.channels; ++i)
      bytes[i] = uint8_t(bytes[i] - 128);
  }
  return read;
}

// Groups of eight samples with a fixed count, which the compiler turns into
// vector instructions, then the rest one by one.
template <size_t Bytes, class Convert>
void ConvertInGroups(const uint8_t* in, float* out, size_t samples, Convert convert)
{
  constexpr size_t kGroup = 8;
  size_t i = 0;
  // The bound is written as a sum because samples - kGroup would wrap for fewer than eight
  // samples. With 19 samples this loop converts 16 and the next one the last 3.
  for (; i + kGroup <= samples; i += kGroup)
    for (size_t k = 0; k < kGroup; ++k)
      out[i + k] = convert(in + (i + k) * Bytes);
  for (; i < samples; ++i)
    out[i] = convert(in + i * Bytes);
}

// Conversion of n samples of one whole-byte size to float. A 24-bit value
// times 2^-23 and a 32-bit value times 2^-31 round once either way (in double
// and then to float, or in float: the power of two is exact), so float
// arithmetic gives the same results and vectorises.
void ConvertPcm(const uint8_t* in, float* out, size_t samples, uint32_t bytesPerSample)
{
  switch (bytesPerSample)
  {
  case 1:
    // One-byte samples are unsigned with their centre at 127.5, so 0 maps to -1 and 255 to 1,
    // apart from rounding.
    ConvertInGroups<1>(in, out, samples, [](const uint8_t* p) { return float(*p) * (1.0f / 127.5f) - 1.0f; });
    return;
  case 2:
    ConvertInGroups<2>(in, out, samples, [](const uint8_t* p) {
      int16_t value;
      std::memcpy(&value, p, 2);
      // Dividing by 32768 makes -32768 exactly -1, while 32767 stays just below 1.
      return float(value) * (1.0f / 32768.0f);
    });
    return;
  case 3:
  {
    // Every sample but the last is read with one 4-byte load (its top byte
    // belongs to the next sample and is shifted out).
    size_t i = 0;
    for (; i + 1 < samples; ++i)
    {
      uint32_t word;
      std::memcpy(&word, in + 3 * i, 4);
      // The left shift drops the neighbour's byte and brings the sample's sign bit to bit 31; the
      // signed right shift then extends it. Bytes FF FF FF become 0xFFFFFF00, which is -256, and
      // then -1.
      out[i] = float(int32_t(word << 8) >> 8) * (1.0f / 8388608.0f);
    }
    // Runs at most once, for the last sample, whose fourth byte would lie beyond the input. With
    // no samples neither loop runs.
    for (; i < samples; ++i)
    {
      const uint8_t* p = in + 3 * i;
      const int32_t value = int32_t((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24)) >> 8;
      out[i] = float(value) * (1.0f / 8388608.0f);
    }
    return;
  }
  case 4:
    ConvertInGroups<4>(in, out, samples, [](const uint8_t* p) {
      int32_t value;
      std::memcpy(&value, p, 4);
      // The conversion to float rounds to 24 significant bits, so 2147483647 becomes 2147483648
      // and the result is exactly 1.
      return float(value) * (1.0f / 2147483648.0f);
    });
    return;
  default: break;
  }
  // Such samples do not fit the 64-bit value below, and the shift count there would go below zero,
  // so the output is silence.
  if (bytesPerSample > 8)
  {
    std::fill(out, out + samples, 0.0f);
    return;
  }
  for (size_t i = 0; i < samples; ++i)
  {
    // The sample's bytes at the top of a 64-bit value.
    uint64_t value = 0;
    // A sample of any size ends with its sign bit at bit 63, so one scale of 2^-63 serves them
    // all. For 5 bytes the shifts run from 24 for the first byte to 56 for the last.
    for (uint32_t b = 0; b < bytesPerSample; ++b)
      value |= uint64_t(in[i * bytesPerSample + b]) << (8 * (8 - bytesPerSample + b));
    out[i] = float(double(int64_t(value)) * (1.0 / 9223372036854775808.0));
  }
}

// Four-byte samples are copied bit for bit and eight-byte ones narrowed; other sizes give silence.
// ReadFramesFloat reads ordinary 32-bit files directly, so the four-byte case serves files whose
// bitsPerSample is not 32.
void ConvertFloat(const uint8_t* in, float* out, size_t samples, uint32_t bytesPerSample)
{
  for (size_t i = 0; i < samples; ++i)
  {
    if (bytesPerSample == 4)
      std::memcpy(out + i, in + 4 * i, 4);
    else if (bytesPerSample == 8)
    {
      double value;
      std::memcpy(&value, in + 8 * i, 8);
      out[i] = float(value);
    }
    else
      out[i] = 0.0f;
  }
}

// A-law to 16-bit linear. The XOR undoes the inversion of every other bit; after it, a set top bit
// means positive. Code 0xD5 becomes 0x80 and gives 8, the smallest positive value; code 0x2A
// becomes 0x7F and gives -((240 + 264) << 6) = -32256.
int16_t ExpandALaw(uint8_t code)
{
  code ^= 0x55;
  int value = (code & 0x0F) << 4;
  const int segment = (code & 0x70) >> 4;
  if (segment == 0)
    value += 8;
  else
  {
    // 0x100 is the leading one that segments above 0 leave out of the code, and 8 puts the value
    // in the middle of its step. Segment 1 needs no shift, and each higher one doubles the value.
    value += 0x108;
    if (segment > 1)
      value <<= segment - 1;
  }
  return int16_t((code & 0x80) != 0 ? value : -value);
}

// Mu-law to 16-bit linear. All bits are stored inverted, and a set top bit after the inversion
// means negative, the opposite of A-law. The bias 0x84 is added before the shift and taken off
// after it: code 0xFF gives 132 - 132 = 0, code 0x00 gives 132 - (252 << 7) = -32124.
int16_t ExpandMuLaw(uint8_t code)
{
  code = uint8_t(~code);
  int value = ((code & 0x0F) << 3) + 0x84;
  value <<= (code & 0x70) >> 4;
  return int16_t((code & 0x80) != 0 ? 0x84 - value : value - 0x84);
}

// All 256 codes of both laws expanded in advance, on the same scale as 16-bit PCM, so that
// decoding a sample is one lookup.
struct CG711Tables
{
  float alaw[256];
  float mulaw[256];
  CG711Tables()
  {
    for (int code = 0; code < 256; ++code)
    {
      alaw[code] = float(ExpandALaw(uint8_t(code))) * (1.0f / 32768.0f);
      mulaw[code] = float(ExpandMuLaw(uint8_t(code))) * (1.0f / 32768.0f);
    }
  }
};

const CG711Tables& G711() // built on first use, thread-safe
{
  static const CG711Tables tables;
  return tables;
}

// The frames of one raw chunk converted by convert(in, out, samples).
template <class Convert>
uint64_t ReadConverted(CWavCodec& codec, uint64_t frames, float* destination, Convert convert)
{
  const uint32_t bytesPerFrame = CWavCodec::GetBytesPerFrame(&codec);
  const uint64_t framesPerChunk = bytesPerFrame == 0 ? 0 : kWorkBufferBytes / bytesPerFrame;
  // With 0 frames per chunk the loop below would ask for nothing, receive nothing and never end.
  // This covers both an unknown frame size and a frame larger than the buffer.
  if (framesPerChunk == 0)
    return 0;
  alignas(16) uint8_t buffer[kWorkBufferBytes];
  uint64_t delivered = 0;
  while (delivered < frames)
  {
    const uint64_t asked = std::min(frames - delivered, framesPerChunk);
    const uint64_t read = ReadFramesInWavOrder(codec, asked, buffer);
    convert(buffer, destination + delivered * codec.channels, size_t(read * codec.channels));
    delivered += read;
    // A short read means that the data has ended or the read callback gave less, so the frames so
    // far are the result.
    if (read < asked)
      break;
  }
  return delivered;
}

// The sample size of a format with whole-byte samples, or 0.
uint32_t WholeBytesPerSample(const CWavCodec& codec)
{
  const uint32_t bytesPerFrame = CWavCodec::GetBytesPerFrame(&codec);
  // A frame that does not divide evenly among its channels has no whole-byte samples: 6 bytes in
  // stereo give 3, 5 bytes give 0. A frame size of 0 also ends as 0.
  if (codec.channels == 0 || bytesPerFrame % codec.channels != 0)
    return 0;
  return bytesPerFrame / codec.channels;
}

// Microsoft ADPCM.
const int32_t kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
// The two weights for predicting a sample from the newest and the older one, in units of 1/256.
// Index 1 (512, -256) means twice the newest less the older, a straight line through both. There
// are seven pairs, hence the limit of 6 in ReadMsBlockHeader.
const int32_t kMsCoefficient1[7] = {256, 512, 0, 192, 240, 460, 392};
const int32_t kMsCoefficient2[7] = {0, -256, 0, 64, 0, -208, -232};

int32_t Clamp16(int32_t value) { return std::clamp(value, -32768, 32767); }

// Predicts from the channel's last two samples, adds the signed nibble times the step, then adapts
// the step. With newest 100, older 80, predictor 1, step 16 and nibble 15: (51200 - 20480) >> 8 =
// 120, less 16 gives 104; the step becomes 230 * 16 >> 8 = 14 and is raised to 16.
int32_t DecodeMsNibble(CWavCodec& codec, int channel, uint8_t nibble)
{
  auto& state = codec.msadpcm;
  const int32_t signedNibble = nibble >= 8 ? int32_t(nibble) - 16 : int32_t(nibble);
  const uint16_t predictor = state.predictor[channel];
  int32_t& newest = state.prevFrames[channel][1];
  int32_t& older = state.prevFrames[channel][0];
  const int32_t sample = Clamp16(((newest * kMsCoefficient1[predictor] + older * kMsCoefficient2[predictor]) >> 8) +
                                 signedNibble * state.delta[channel]);
  // The step lives in 16 bits, as the block header stores it and as
  // libsndfile keeps it: a step that hostile data grows past that wraps, and
  // the floor of 16 takes over. Real streams never come near it (a step
  // above 32767 saturates every sample it touches).
  const int32_t delta = (kMsAdaptation[nibble] * state.delta[channel]) >> 8;
  state.delta[channel] = std::max<int32_t>(static_cast<int16_t>(delta), 16);
  // The history moves up by one; the newest sample must be saved as the older one before it is
  // overwritten.
  older = newest;
  newest = sample;
  return sample;
}

// Decoded frames wait at the end of the cache; the next one to deliver is
// at slot capacity - count x channels.
template <size_t Capacity>
void Cache(int32_t (&cache)[Capacity], uint32_t& count, const int32_t* values, uint32_t frames, uint32_t channels)
{
  // Placing the frames flush with the end lets DeliverCached find the next one from the count
  // alone. This replaces whatever was cached, so it belongs to an empty cache, and Capacity must
  // be at least frames x channels: 16 for a stereo IMA group.
  std::copy(values, values + frames * channels, cache + Capacity - frames * channels);
  count = frames;
}

template <size_t Capacity>
uint64_t DeliverCached(CWavCodec& codec, int32_t (&cache)[Capacity], uint32_t& count, uint64_t wanted,
                       int16_t* destination)
{
  const uint32_t channels = codec.channels;
  uint64_t delivered = 0;
  // The last condition cuts off samples that merely fill up the final block beyond the file's
  // frame count. Frames that the caller did not ask for stay cached for the next call.
  while (count > 0 && delivered < wanted && FramesLeft(codec) > 0)
  {
    const int32_t* frame = cache + Capacity - count * channels;
    for (uint32_t c = 0; c < channels; ++c)
      destination[delivered * channels + c] = int16_t(frame[c]);
    --count;
    ++delivered;
    // For ADPCM the cursor moves here, on delivery and not on decoding, since ReadFrames turns
    // these formats away.
    ++codec.readCursorInPCMFrames;
  }
  return delivered;
}

// Makes every later read deliver nothing.
void StopDecoding(CWavCodec& codec)
{
  // With no bytes left in the block, DecodeAdpcm turns to a new header, and with none left in the
  // data chunk ReadRaw returns 0 for it.
  codec.bytesRemaining = 0;
  codec.msadpcm.bytesRemainingInBlock = 0;
  codec.msadpcm.cachedFrameCount = 0;
  codec.ima.bytesRemainingInBlock = 0;
  codec.ima.cachedFrameCount = 0;
}

// Starts a block: 7 bytes per channel set the predictor, step and two full samples. In stereo the
// predictors are at 0, the steps at 2, the newer samples at 6 and the older ones at 10. The local
// arrays have room for two channels, the limit that DeliversFrames applies.
bool ReadMsBlockHeader(CWavCodec& codec)
{
  auto& state = codec.msadpcm;
  const uint32_t channels = codec.channels;
  uint8_t header[14];
  if (CWavCodec::ReadRaw(&codec, 7 * channels, header) != 7 * channels)
    return false;
  // The fields are grouped by kind, each holding one value per channel.
  int32_t frames[4];
  for (uint32_t c = 0; c < channels; ++c)
  {
    const uint8_t predictor = header[c];
    // A larger index would reach past the coefficient tables. Unlike a bad IMA header, which costs
    // one block, this ends the decoding of the file.
    if (predictor > 6)
    {
      StopDecoding(codec);
      return false;
    }
    state.predictor[c] = predictor;
    state.delta[c] = int16_t(U16LE(header + channels + 2 * c));
    state.prevFrames[c][1] = int16_t(U16LE(header + 3 * channels + 2 * c));
    state.prevFrames[c][0] = int16_t(U16LE(header + 5 * channels + 2 * c));
    frames[c] = state.prevFrames[c][0];            // sample 2 first
    frames[channels + c] = state.prevFrames[c][1]; // then sample 1
  }
  // blockAlign counts the header too, so what remains is the size of the nibble data.
  state.bytesRemainingInBlock = codec.fmt.blockAlign - 7 * channels;
  Cache(state.cachedFrames, state.cachedFrameCount, frames, 2, channels);
  return true;
}

bool DecodeMsByte(CWavCodec& codec)
{
  auto& state = codec.msadpcm;
  uint8_t byte;
  if (CWavCodec::ReadRaw(&codec, 1, &byte) != 1)
    return false;
  --state.bytesRemainingInBlock;
  // The elements of a braced list are evaluated from left to right. That matters in mono, where
  // the second nibble is predicted from the sample the first one has just produced.
  const int32_t samples[2] = {DecodeMsNibble(codec, 0, uint8_t(byte >> 4)),
                              DecodeMsNibble(codec, codec.channels == 2 ? 1 : 0, uint8_t(byte & 0x0F))};
  // Mono: two frames; stereo: one frame, left then right.
  Cache(state.cachedFrames, state.cachedFrameCount, samples, codec.channels == 2 ? 1 : 2, codec.channels);
  return true;
}

// IMA ADPCM.
const int32_t kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
// Valid indices are 0 to 88. ReadImaBlockHeader rejects larger ones and DecodeImaNibble clamps
// after every change, so the lookup itself has no check.
const int32_t kImaStep[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// The low three nibble bits add a quarter, a half and the whole of the step to a fixed eighth; the
// fourth is the sign. With step 16 (index 8), nibble 5 gives 2 + 4 + 16 = 22 and moves the index
// to 12. Each shift truncates on its own, which one multiplication would not reproduce: step 7
// with nibble 7 gives 0 + 1 + 3 + 7 = 11, not 13.
int32_t DecodeImaNibble(CWavCodec& codec, int channel, uint8_t nibble)
{
  auto& state = codec.ima;
  const int32_t step = kImaStep[state.stepIndex[channel]];
  int32_t difference = step >> 3;
  if ((nibble & 1) != 0)
    difference += step >> 2;
  if ((nibble & 2) != 0)
    difference += step >> 1;
  if ((nibble & 4) != 0)
    difference += step;
  if ((nibble & 8) != 0)
    difference = -difference;
  state.predictor[channel] = Clamp16(state.predictor[channel] + difference);
  state.stepIndex[channel] = std::clamp(state.stepIndex[channel] + kImaIndex[nibble], 0, 88);
  return state.predictor[channel];
}

// Skips what is left of the block in the data chunk.
void SkipRestOfImaBlock(CWavCodec& codec)
{
  // Limited to the data chunk, so that a cut-off last block does not lead the seek into whatever
  // follows the samples.
  const uint64_t skip = std::min<uint64_t>(codec.ima.bytesRemainingInBlock, codec.bytesRemaining);
  // Origin 1 seeks from the current position. If the seek fails, the position is no longer known,
  // and setting bytesRemaining to 0 ends the decoding.
  if (skip > 0 && codec.onSeek(codec.userData, int64_t(skip), 1))
    codec.bytesRemaining -= skip;
  else if (skip > 0)
    codec.bytesRemaining = 0;
  codec.ima.bytesRemainingInBlock = 0;
}

bool ReadImaBlockHeader(CWavCodec& codec)
{
  auto& state = codec.ima;
  const uint32_t channels = codec.channels;
  uint8_t header[8];
  if (CWavCodec::ReadRaw(&codec, 4 * channels, header) != 4 * channels)
    return false;
  // Set before the header is checked, because SkipRestOfImaBlock needs it to find the end of a
  // rejected block.
  state.bytesRemainingInBlock = codec.fmt.blockAlign - 4 * channels;
  int32_t frame[2];
  // Every channel is checked before any predictor or index is stored, so a rejected header leaves
  // the decoder state as it was.
  for (uint32_t c = 0; c < channels; ++c)
  {
    if (header[4 * c + 2] > 88)
    {
      // An index above 88 would reach past kImaStep. The false result ends the current DecodeAdpcm
      // call with a short count; after a successful skip a later call goes on with the next block.
      SkipRestOfImaBlock(codec);
      return false;
    }
  }
  for (uint32_t c = 0; c < channels; ++c)
  {
    state.predictor[c] = int16_t(U16LE(header + 4 * c));
    state.stepIndex[c] = header[4 * c + 2];
    // The header's predictor is itself the first frame of the block and is delivered as it stands.
    frame[c] = state.predictor[c];
  }
  Cache(state.cachedFrames, state.cachedFrameCount, frame, 1, channels);
  return true;
}

// Eight frames: four bytes per channel, low nibble before high nibble.
bool DecodeImaGroup(CWavCodec& codec)
{
  auto& state = codec.ima;
  const uint32_t channels = codec.channels;
  if (state.bytesRemainingInBlock < 4 * channels)
  {
    // A block whose size is not a whole number of groups: the odd bytes
    // hold no frames.
    SkipRestOfImaBlock(codec);
    // Success with an empty cache: DecodeAdpcm delivers nothing in this round and reads the next
    // block header in the following one.
    return true;
  }
  int32_t frames[16];
  for (uint32_t c = 0; c < channels; ++c)
  {
    uint8_t bytes[4];
    if (CWavCodec::ReadRaw(&codec, 4, bytes) != 4)
    {
      // The group is dropped whole, since its frames may lack the second channel.
      state.cachedFrameCount = 0;
      return false;
    }
    state.bytesRemainingInBlock -= 4;
    for (int b = 0; b < 4; ++b)
    {
      // The file stores four bytes of one channel and then four of the next, while the output is
      // interleaved. In stereo, the low nibble of the second channel's byte 2 belongs to frame 4
      // and goes to slot 9.
      frames[(2 * b) * channels + c] = DecodeImaNibble(codec, int(c), uint8_t(bytes[b] & 0x0F));
      frames[(2 * b + 1) * channels + c] = DecodeImaNibble(codec, int(c), uint8_t(bytes[b] >> 4));
    }
  }
  Cache(state.cachedFrames, state.cachedFrameCount, frames, 8, channels);
  return true;
}

// Both ADPCM decoders: frames wait in the block state's cache; an empty
// cache is refilled from a new block header or the block's next bytes.
template <class State>
uint64_t DecodeAdpcm(CWavCodec& codec, State& state, bool (*readHeader)(CWavCodec&), bool (*decodeBytes)(CWavCodec&),
                     uint64_t frames, int16_t* destination)
{
  uint64_t delivered = 0;
  while (delivered < frames && FramesLeft(codec) > 0)
  {
    if (state.cachedFrameCount == 0)
    {
      // A block with no bytes left calls for a new header. The decoders are called only with an
      // empty cache, which they overwrite.
      const bool decoded = state.bytesRemainingInBlock == 0 ? readHeader(codec) : decodeBytes(codec);
      if (!decoded)
        break;
    }
    delivered += DeliverCached(codec, state.cachedFrames, state.cachedFrameCount, frames - delivered,
                               destination + delivered * codec.channels);
  }
  return delivered;
}

uint64_t ReadAdpcmAsFloat(CWavCodec& codec, uint64_t frames, float* destination)
{
  int16_t pcm[kWorkBufferBytes / sizeof(int16_t)];
  // The buffer holds 2048 samples, or 1024 stereo frames. The division relies on ReadFramesFloat
  // having refused a channel count of 0.
  const uint64_t framesPerPiece = std::size(pcm) / codec.channels;
  uint64_t delivered = 0;
  while (delivered < frames)
  {
    const uint64_t asked = std::min(frames - delivered, framesPerPiece);
    const uint64_t read = CWavCodec::ReadFramesInt16(&codec, asked, pcm);
    float* out = destination + delivered * codec.channels;
    for (uint64_t i = 0; i < read * codec.channels; ++i)
      out[i] = float(pcm[i]) * (1.0f / 32768.0f);
    delivered += read;
    if (read < asked)
      break;
  }
  return delivered;
}

} // namespace

size_t CWavCodec::ReadRaw(CWavCodec* codec, size_t bytes, void* destination)
{
  if (codec == nullptr || bytes == 0 || destination == nullptr)
    return 0;
  // The limit keeps a read inside the data chunk, so that chunks after it are not taken for
  // samples.
  const size_t asked = size_t(std::min<uint64_t>(bytes, codec->bytesRemaining));
  const size_t read = asked == 0 ? 0 : codec->onRead(codec->userData, destination, asked);
  // Counts what the callback delivered rather than what was asked, so bytes missed by a short read
  // remain available.
  codec->bytesRemaining -= read;
  return read;
}

uint64_t CWavCodec::ReadFrames(CWavCodec* codec, uint64_t frames, void* destination)
{
  // ADPCM has no fixed-size raw frames to hand out; its bytes make sense only through the block
  // decoders.
  if (codec == nullptr || IsAdpcm(codec->translatedFormatTag))
    return 0;
  const uint32_t bytesPerFrame = GetBytesPerFrame(codec);
  if (bytesPerFrame == 0)
    return 0;
  // The last limit keeps the byte count below within size_t, which matters where size_t has 32
  // bits.
  frames = std::min({frames, FramesLeft(*codec), uint64_t(SIZE_MAX / bytesPerFrame)});
  const size_t read = ReadRaw(codec, size_t(frames * bytesPerFrame), destination);
  // Only whole frames count and move the cursor: 10 bytes of 4-byte frames are 2 frames.
  const uint64_t delivered = read / bytesPerFrame;
  codec->readCursorInPCMFrames += delivered;
  return delivered;
}

uint64_t CWavCodec::ReadFramesBigEndian(CWavCodec* codec, uint64_t frames, void* destination)
{
  const uint64_t read = ReadFrames(codec, frames, destination);
  // The swap is unconditional, so the caller must know the file's order, as ReadFramesInWavOrder
  // does. The codec is touched only after frames have arrived, because ReadFrames returns 0 for a
  // null one.
  if (read > 0)
    SwapSamples(static_cast<uint8_t*>(destination), read * codec->channels, GetBytesPerFrame(codec) / codec->channels);
  return read;
}

// Serves the two ADPCM formats only and returns 0 for the others, which ReadFramesFloat converts
// from raw frames.
uint64_t CWavCodec::ReadFramesInt16(CWavCodec* codec, uint64_t frames, int16_t* destination)
{
  if (codec == nullptr || frames == 0 || destination == nullptr)
    return 0;
  if (codec->translatedFormatTag == WAVE_FORMAT_ADPCM)
    return DecodeAdpcm(*codec, codec->msadpcm, ReadMsBlockHeader, DecodeMsByte, frames, destination);
  if (codec->translatedFormatTag == WAVE_FORMAT_DVI_ADPCM)
    return DecodeAdpcm(*codec, codec->ima, ReadImaBlockHeader, DecodeImaGroup, frames, destination);
  return 0;
}

// Tells in advance whether ReadFramesFloat can decode the format, by the limits of the paths it
// would take. For PCM a frame must fit the work buffer: 3-byte samples allow up to 1365 channels.
bool CWavCodec::DeliversFrames(const CWavCodec* codec)
{
  if (codec == nullptr || codec->channels == 0)
    return false;
  const uint32_t bytesPerSample = WholeBytesPerSample(*codec);
  switch (codec->translatedFormatTag)
  {
  case WAVE_FORMAT_PCM:
  case WAVE_FORMAT_IEEE_FLOAT: return bytesPerSample != 0 && bytesPerSample * codec->channels <= kWorkBufferBytes;
  case WAVE_FORMAT_ALAW:
  case WAVE_FORMAT_MULAW: return GetBytesPerFrame(codec) != 0 && GetBytesPerFrame(codec) <= kWorkBufferBytes;
  case WAVE_FORMAT_ADPCM:
  // The block header buffers and group arrays have room for two channels.
  case WAVE_FORMAT_DVI_ADPCM: return codec->channels <= 2;
  default: return false;
  }
}

// Picks the path by format: PCM, most float data and G.711 pass through ReadConverted in chunks,
// ADPCM through its 16-bit decoder. The output is interleaved, so destination needs frames x
// channels values. The result may be lower than asked, and is 0 for formats without a path.
uint64_t CWavCodec::ReadFramesFloat(CWavCodec* codec, uint64_t frames, float* destination)
{
  if (codec == nullptr || frames == 0 || destination == nullptr || codec->channels == 0)
    return 0;
  const uint32_t bytesPerSample = WholeBytesPerSample(*codec);
  switch (codec->translatedFormatTag)
  {
  case WAVE_FORMAT_PCM:
    if (bytesPerSample == 0)
      return 0;
    return ReadConverted(*codec, frames, destination, [bytesPerSample](const uint8_t* in, float* out, size_t n) {
      ConvertPcm(in, out, n, bytesPerSample);
    });
  case WAVE_FORMAT_IEEE_FLOAT:
    // File samples and output have the same size here, so no work buffer is needed and its limit
    // on the frame size does not apply.
    if (codec->bitsPerSample == 32 && bytesPerSample == 4)
    {
      // Straight into the destination in one read.
      const uint64_t read = ReadFramesInWavOrder(*codec, frames, destination);
      return read;
    }
    if (bytesPerSample == 0)
      return 0;
    return ReadConverted(*codec, frames, destination, [bytesPerSample](const uint8_t* in, float* out, size_t n) {
      ConvertFloat(in, out, n, bytesPerSample);
    });
  case WAVE_FORMAT_ALAW:
  case WAVE_FORMAT_MULAW:
  {
    // The law is chosen once, outside the sample loop. The codes arrive unaltered, because
    // SwapSamples leaves single bytes alone.
    const float* table = codec->translatedFormatTag == WAVE_FORMAT_ALAW ? G711().alaw : G711().mulaw;
    return ReadConverted(*codec, frames, destination, [table](const uint8_t* in, float* out, size_t n) {
      for (size_t i = 0; i < n; ++i)
        out[i] = table[in[i]];
    });
  }
  case WAVE_FORMAT_ADPCM:
  case WAVE_FORMAT_DVI_ADPCM: return ReadAdpcmAsFloat(*codec, frames, destination);
  default: return 0;
  }
}

} // namespace Korva::Audio
