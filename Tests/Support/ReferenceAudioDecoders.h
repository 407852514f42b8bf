#pragma once

// The reference decoders our audio-file readers are checked against: libFLAC
// for native and Ogg FLAC, libsndfile for the WAV family. Both decode bytes
// held in memory to interleaved floats by the same rules as our readers. Used
// by the tests and the fuzz targets; a program that includes this links FLAC
// and sndfile.

#include <FLAC/stream_decoder.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Korva::Testing {

// One frame as libFLAC delivered it.
struct SReferenceFrame
{
  uint64_t firstSample = 0;
  uint32_t blockSize = 0;
  // Decoded without an error reported since the frame before: libFLAC puts
  // silence in place of a frame that fails its CRC, our reader leaves it out.
  bool clean = true;
};

struct SReferenceDecode
{
  bool opened = false;
  uint32_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t bitsPerSample = 0;
  uint64_t declaredFrames = 0;
  std::vector<float> samples;  // every frame delivered, interleaved
  std::vector<SReferenceFrame> frames;
  uint32_t errors = 0;
  // A frame of another bit depth than STREAMINFO's (our reader stops there).
  bool depthChanged = false;
  // More than one STREAMINFO block: libFLAC takes the last, our reader the
  // first (the format allows one, first of all).
  bool streamInfoRepeated = false;
  bool reachedEnd = false;  // the decoder ended at the end of the stream
  bool reachedLimit = false;  // it was stopped at the frame limit asked for

  // Every frame delivered, each following the one before, no error seen, and
  // the stream read to its end or to the limit.
  bool Clean() const
  {
    uint64_t next = 0;
    for (const SReferenceFrame& frame : frames)
    {
      if (!frame.clean || frame.firstSample != next)
        return false;
      next += frame.blockSize;
    }
    return opened && errors == 0 && !depthChanged && !streamInfoRepeated && (reachedEnd || reachedLimit);
  }

  // The samples of the clean frames only, in order.
  std::vector<float> CleanSamples() const
  {
    std::vector<float> clean;
    size_t at = 0;
    for (const SReferenceFrame& frame : frames)
    {
      const size_t count = static_cast<size_t>(frame.blockSize) * channels;
      if (frame.clean)
        clean.insert(clean.end(), samples.begin() + static_cast<std::ptrdiff_t>(at),
                     samples.begin() + static_cast<std::ptrdiff_t>(at + count));
      at += count;
    }
    return clean;
  }
};

namespace ReferenceDetail {

struct SFlacState
{
  const uint8_t* data;
  size_t size;
  size_t position;
  uint64_t frameLimit;
  bool errorSinceFrame;
  SReferenceDecode* result;
};

inline FLAC__StreamDecoderReadStatus FlacRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                              void* user)
{
  auto& state = *static_cast<SFlacState*>(user);
  const size_t n = std::min(*bytes, state.size - state.position);
  std::memcpy(buffer, state.data + state.position, n);
  state.position += n;
  *bytes = n;
  return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

inline FLAC__StreamDecoderWriteStatus FlacWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const channels[], void* user)
{
  auto& state = *static_cast<SFlacState*>(user);
  SReferenceDecode& result = *state.result;
  if (frame->header.channels != result.channels || frame->header.bits_per_sample != result.bitsPerSample)
  {
    result.depthChanged = frame->header.bits_per_sample != result.bitsPerSample;
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  const double scale = 1.0 / static_cast<double>(uint64_t{1} << (result.bitsPerSample - 1));
  for (uint32_t i = 0; i < frame->header.blocksize; ++i)
    for (uint32_t c = 0; c < result.channels; ++c)
      result.samples.push_back(static_cast<float>(channels[c][i] * scale));
  SReferenceFrame delivered;
  delivered.firstSample = frame->header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
                            ? frame->header.number.sample_number
                            : uint64_t{frame->header.number.frame_number} * frame->header.blocksize;
  delivered.blockSize = frame->header.blocksize;
  delivered.clean = !state.errorSinceFrame;
  state.errorSinceFrame = false;
  result.frames.push_back(delivered);
  result.reachedLimit = result.samples.size() / result.channels >= state.frameLimit;
  return result.reachedLimit ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

inline void FlacMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* user)
{
  auto& state = *static_cast<SFlacState*>(user);
  if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
    return;
  SReferenceDecode& result = *state.result;
  result.streamInfoRepeated = result.streamInfoRepeated || result.opened;
  result.opened = true;
  result.channels = metadata->data.stream_info.channels;
  result.sampleRate = metadata->data.stream_info.sample_rate;
  result.bitsPerSample = metadata->data.stream_info.bits_per_sample;
  result.declaredFrames = metadata->data.stream_info.total_samples;
}

inline void FlacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* user)
{
  auto& state = *static_cast<SFlacState*>(user);
  state.errorSinceFrame = true;
  ++state.result->errors;
}

struct SSndfileSource
{
  const uint8_t* data;
  sf_count_t size;
  sf_count_t position;
};

inline sf_count_t SndfileLength(void* user) { return static_cast<SSndfileSource*>(user)->size; }

inline sf_count_t SndfileSeek(sf_count_t offset, int whence, void* user)
{
  auto& source = *static_cast<SSndfileSource*>(user);
  const sf_count_t base = whence == SEEK_CUR ? source.position : (whence == SEEK_END ? source.size : 0);
  if (offset > source.size || offset < -source.size || base + offset < 0)
    return -1;
  source.position = base + offset;
  return source.position;
}

inline sf_count_t SndfileRead(void* buffer, sf_count_t count, void* user)
{
  auto& source = *static_cast<SSndfileSource*>(user);
  const sf_count_t n = std::max<sf_count_t>(0, std::min(count, source.size - source.position));
  if (n > 0)
    std::memcpy(buffer, source.data + source.position, static_cast<size_t>(n));
  source.position += n;
  return n;
}

inline sf_count_t SndfileWrite(const void*, sf_count_t, void*) { return 0; }

inline sf_count_t SndfileTell(void* user) { return static_cast<SSndfileSource*>(user)->position; }

} // namespace ReferenceDetail

// libFLAC over a native (ogg false) or Ogg FLAC stream in memory, stopping
// after the frame that reaches frameLimit frames.
inline SReferenceDecode DecodeWithLibFlac(const uint8_t* data, size_t size, bool ogg, uint64_t frameLimit = UINT64_MAX)
{
  SReferenceDecode result;
  ReferenceDetail::SFlacState state{data, size, 0, frameLimit, false, &result};
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  if (decoder == nullptr)
    return result;
  const FLAC__StreamDecoderInitStatus status =
    ogg ? FLAC__stream_decoder_init_ogg_stream(decoder, ReferenceDetail::FlacRead, nullptr, nullptr, nullptr, nullptr,
                                               ReferenceDetail::FlacWrite, ReferenceDetail::FlacMetadata,
                                               ReferenceDetail::FlacError, &state)
        : FLAC__stream_decoder_init_stream(decoder, ReferenceDetail::FlacRead, nullptr, nullptr, nullptr, nullptr,
                                           ReferenceDetail::FlacWrite, ReferenceDetail::FlacMetadata,
                                           ReferenceDetail::FlacError, &state);
  if (status == FLAC__STREAM_DECODER_INIT_STATUS_OK)
  {
    FLAC__stream_decoder_process_until_end_of_stream(decoder);
    result.reachedEnd = FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_END_OF_STREAM;
  }
  FLAC__stream_decoder_delete(decoder);
  return result;
}

// libsndfile's decode of a file in memory to floats as our WAV reader makes
// them: integer samples (PCM, G.711 and ADPCM, read as left-justified 32-bit
// integers) scaled by 2^-31, 8-bit ones mapped onto [-1, 1] by their 255
// steps; float samples as they are. At most frameLimit frames. Not opened
// when libsndfile reads the bytes as a format other than those listed.
inline SReferenceDecode DecodeWithLibSndfile(const uint8_t* data, size_t size, const std::vector<int>& majorFormats,
                                             uint64_t frameLimit = UINT64_MAX)
{
  SReferenceDecode result;
  ReferenceDetail::SSndfileSource source{data, static_cast<sf_count_t>(size), 0};
  SF_VIRTUAL_IO io{ReferenceDetail::SndfileLength, ReferenceDetail::SndfileSeek, ReferenceDetail::SndfileRead,
                   ReferenceDetail::SndfileWrite, ReferenceDetail::SndfileTell};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &source);
  if (file == nullptr)
    return result;
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  const bool isFloat = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
  const bool is8Bit = subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8;
  if (std::find(majorFormats.begin(), majorFormats.end(), info.format & SF_FORMAT_TYPEMASK) != majorFormats.end() &&
      info.channels > 0)
  {
    result.opened = true;
    result.channels = static_cast<uint32_t>(info.channels);
    result.sampleRate = static_cast<uint32_t>(info.samplerate);
    result.declaredFrames = static_cast<uint64_t>(std::max<sf_count_t>(info.frames, 0));
    constexpr sf_count_t kBlock = 4096;
    std::vector<float> floats(static_cast<size_t>(kBlock) * result.channels);
    std::vector<int> ints(floats.size());
    uint64_t frames = 0;
    while (frames < frameLimit)
    {
      const sf_count_t got = isFloat ? sf_readf_float(file, floats.data(), kBlock) : sf_readf_int(file, ints.data(), kBlock);
      if (got <= 0)
        break;
      const size_t count = static_cast<size_t>(got) * result.channels;
      for (size_t i = 0; i < count; ++i)
      {
        if (isFloat)
          result.samples.push_back(floats[i]);
        else if (is8Bit)
          result.samples.push_back(static_cast<float>((ints[i] >> 24) + 128) * (1.0f / 127.5f) - 1.0f);
        else
          result.samples.push_back(static_cast<float>(static_cast<double>(ints[i]) * (1.0 / 2147483648.0)));
      }
      frames += static_cast<uint64_t>(got);
    }
    result.reachedEnd = sf_error(file) == SF_ERR_NO_ERROR;
  }
  sf_close(file);
  return result;
}

} // namespace Korva::Testing
