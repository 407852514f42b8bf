#pragma once

#include "FuzzCheck.h"

#include "Korva/Audio/IO/CFlacDecoder.h"
#include "Support/ReferenceAudioDecoders.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// What both FLAC fuzz targets check: a stream decodes to the same samples,
// counts and stop whether the frames are asked for in large or odd-sized
// reads and, for native streams, whether the bit reader's blocks arrive whole
// or in ragged pieces (it asks again after a short delivery); the whole-stream
// read delivers no more than a declared total, and says so when it delivers
// less; and where libFLAC decodes the stream cleanly and so do we, the
// samples are libFLAC's.
namespace KorvaFuzz {

struct SFuzzSource
{
  const uint8_t* data;
  size_t size;
  size_t position;
  // Large requests (the bit reader's blocks) get a part of what they ask.
  bool ragged;
  uint32_t turn;

  static size_t Read(void* user, void* buffer, size_t count)
  {
    auto& source = *static_cast<SFuzzSource*>(user);
    size_t n = count < source.size - source.position ? count : source.size - source.position;
    if (source.ragged && count > 1024 && n > 1)
      n = 1 + (source.turn++ * 37) % n;
    if (n != 0)
      std::memcpy(buffer, source.data + source.position, n);
    source.position += n;
    return n;
  }

  static bool Seek(void* user, int64_t offset, int origin)
  {
    auto& source = *static_cast<SFuzzSource*>(user);
    if (origin != 1 || offset < 0)
      return false;
    const uint64_t left = source.size - source.position;
    source.position += static_cast<uint64_t>(offset) < left ? static_cast<size_t>(offset) : left;
    return true;
  }
};

struct SFuzzDecode
{
  bool opened = false;
  std::vector<float> samples;
  uint32_t dropped = 0;
  uint32_t droppedPages = 0;
  uint32_t missing = 0;  // frames the native stream's numbering shows cut out
  bool ogg = false;
  uint64_t declared = 0;
  uint8_t channels = 0;
  int stop = 0;
};

// At most this many frames are decoded: FLAC compresses silence to almost
// nothing, and the property does not need all of it.
constexpr uint64_t kFuzzFrameLimit = 1 << 18;

inline SFuzzDecode FuzzDecode(const uint8_t* data, size_t size, bool ragged, uint64_t readSize)
{
  SFuzzDecode result;
  SFuzzSource source{data, size, 0, ragged, 0};
  Korva::Audio::CFlacDecoder* decoder =
    Korva::Audio::CFlacDecoder::Open(&SFuzzSource::Read, &SFuzzSource::Seek, &source);
  if (decoder == nullptr)
    return result;
  result.opened = true;
  result.channels = decoder->stream.channels;
  result.declared = decoder->stream.totalFrames;
  KORVA_FUZZ_CHECK(result.channels >= 1 && result.channels <= 8);
  KORVA_FUZZ_CHECK(decoder->stream.bitsPerSample >= 1 && decoder->stream.bitsPerSample <= 32);
  std::vector<float> chunk(readSize * result.channels);
  uint64_t frames = 0;
  while (frames < kFuzzFrameLimit)
  {
    const uint64_t got = Korva::Audio::CFlacDecoder::ReadFramesFloat(decoder, readSize, chunk.data());
    KORVA_FUZZ_CHECK(got <= readSize);
    result.samples.insert(result.samples.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got * result.channels));
    frames += got;
    if (got < readSize)
      break;
  }
  result.dropped = decoder->droppedFrames;
  result.missing = decoder->missingFrames;
  result.ogg = decoder->ogg != nullptr;
  result.droppedPages = result.ogg ? decoder->ogg->droppedPages : 0;
  result.stop = static_cast<int>(decoder->stop);
  Korva::Audio::CFlacDecoder::Close(decoder);
  return result;
}

// Both decoders read the whole stream (or up to the frame limit) without
// meeting damage: the same samples.
inline void CheckAgainstLibFlac(const uint8_t* data, size_t size, const SFuzzDecode& ours)
{
  const Korva::Testing::SReferenceDecode reference =
    Korva::Testing::DecodeWithLibFlac(data, size, ours.ogg, kFuzzFrameLimit);
  const bool oursClean = ours.opened && ours.dropped == 0 && ours.droppedPages == 0 && ours.missing == 0 &&
                         (ours.stop == static_cast<int>(Korva::Audio::CFlacDecoder::EStop::EndOfData) ||
                          ours.samples.size() >= kFuzzFrameLimit * ours.channels);
  if (!oursClean || !reference.Clean())
    return;
  KORVA_FUZZ_CHECK(reference.channels == ours.channels);
  const size_t common = std::min(reference.samples.size(), ours.samples.size());
  KORVA_FUZZ_CHECK(common == 0 || std::memcmp(reference.samples.data(), ours.samples.data(), common * sizeof(float)) == 0);
  if (!reference.reachedLimit && ours.samples.size() < kFuzzFrameLimit * ours.channels)
    KORVA_FUZZ_CHECK(reference.samples.size() == ours.samples.size());
}

inline void CheckFlacReader(const uint8_t* data, size_t size, bool raggedBlocks)
{
  const SFuzzDecode whole = FuzzDecode(data, size, /*ragged=*/false, 4096);
  const SFuzzDecode pieces = FuzzDecode(data, size, raggedBlocks, 333);
  KORVA_FUZZ_CHECK(whole.opened == pieces.opened);
  if (!whole.opened)
    return;
  CheckAgainstLibFlac(data, size, whole);
  const size_t common = whole.samples.size() < pieces.samples.size() ? whole.samples.size() : pieces.samples.size();
  KORVA_FUZZ_CHECK(std::equal(whole.samples.begin(), whole.samples.begin() + static_cast<std::ptrdiff_t>(common),
                              pieces.samples.begin()));
  // The frame limit cuts the two reads at different places; below it they
  // see the same stream to its end.
  if (whole.samples.size() < kFuzzFrameLimit * whole.channels && pieces.samples.size() < kFuzzFrameLimit * whole.channels)
  {
    KORVA_FUZZ_CHECK(whole.samples.size() == pieces.samples.size());
    KORVA_FUZZ_CHECK(whole.dropped == pieces.dropped);
    KORVA_FUZZ_CHECK(whole.stop == pieces.stop);
  }
  // The whole-stream read never hands out more than a declared total.
  Korva::Audio::FlacReadReport report{};
  SFuzzSource source{data, size, 0, false, 0};
  if (whole.declared != 0 && whole.declared <= kFuzzFrameLimit)
  {
    Korva::Audio::CFlacDecoder* decoder =
      Korva::Audio::CFlacDecoder::Open(&SFuzzSource::Read, &SFuzzSource::Seek, &source);
    KORVA_FUZZ_CHECK(decoder != nullptr);
    uint64_t frames = 0;
    float* all = Korva::Audio::CFlacDecoder::ReadAllFloatAndClose(decoder, nullptr, nullptr, &frames, &report);
    KORVA_FUZZ_CHECK(all != nullptr && frames <= whole.declared && report.framesRead == frames);
    KORVA_FUZZ_CHECK(frames == whole.declared || report.endedEarly);
    const size_t compared = std::min<size_t>(frames * whole.channels, whole.samples.size());
    KORVA_FUZZ_CHECK(std::equal(all, all + compared, whole.samples.begin()));
    std::free(all);
  }
}

} // namespace KorvaFuzz
