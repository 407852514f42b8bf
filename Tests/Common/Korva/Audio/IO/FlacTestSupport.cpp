#include "FlacTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <random>

#include <malloc.h>

namespace Korva::Testing {

size_t SMemorySource::Read(void* user, void* buffer, size_t count)
{
  auto& source = *static_cast<SMemorySource*>(user);
  const size_t left = source.size - source.position;
  const size_t n = count < left ? count : left;
  if (n != 0)
    std::memcpy(buffer, source.data + source.position, n);
  source.position += n;
  return n;
}

bool SMemorySource::Seek(void* user, int64_t offset, int origin)
{
  auto& source = *static_cast<SMemorySource*>(user);
  const int64_t base = origin == 1 ? static_cast<int64_t>(source.position)
                       : origin == 2 ? static_cast<int64_t>(source.size)
                                     : 0;
  const int64_t target = base + offset;
  if (target < 0)
    return false;
  // Like fseek, a position past the end is allowed; reads there deliver 0.
  source.position = static_cast<size_t>(target) < source.size ? static_cast<size_t>(target) : source.size;
  return true;
}

SDecoded DecodeFlac(const std::vector<uint8_t>& bytes)
{
  SDecoded result;
  SMemorySource source{bytes.data(), bytes.size(), 0};
  Audio::CFlacDecoder* decoder = Audio::CFlacDecoder::Open(&SMemorySource::Read, &SMemorySource::Seek, &source);
  if (decoder == nullptr)
    return result;
  result.opened = true;
  float* samples = Audio::CFlacDecoder::ReadAllFloatAndClose(decoder, &result.channels, &result.sampleRate,
                                                             &result.frames, &result.report);
  if (samples != nullptr)
  {
    result.samples.assign(samples, samples + result.frames * result.channels);
    result.bufferBytes = malloc_usable_size(samples);
  }
  std::free(samples);
  return result;
}

std::vector<int32_t> MakePcm(const SPcmLayout& layout)
{
  std::mt19937 random(layout.seed);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  const double full = std::ldexp(1.0, static_cast<int>(layout.bitsPerSample) - 1);
  const int64_t maximum = static_cast<int64_t>(full) - 1;
  const int64_t minimum = -static_cast<int64_t>(full);
  std::vector<int32_t> pcm(static_cast<size_t>(layout.frames) * layout.channels);
  for (uint32_t f = 0; f < layout.frames; ++f)
  {
    const double shared = 0.6 * std::sin(f * 0.031) + 0.05 * noise(random);
    for (uint32_t c = 0; c < layout.channels; ++c)
    {
      double value = shared + 0.25 * std::sin(f * (0.007 + 0.003 * c)) + 0.02 * noise(random);
      // Full-scale moments test the ends of the range.
      if (f % 997 == 5)
        value = c % 2 == 0 ? -1.0 : 1.0;
      int64_t sample = static_cast<int64_t>(std::llround(value * full));
      sample = sample > maximum ? maximum : sample < minimum ? minimum : sample;
      if (layout.wastedBits != 0)
        sample = (sample >> layout.wastedBits) * (int64_t{1} << layout.wastedBits);
      pcm[static_cast<size_t>(f) * layout.channels + c] = static_cast<int32_t>(sample);
    }
  }
  return pcm;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

std::vector<uint8_t> PackLittleEndian(const std::vector<int32_t>& pcm, uint32_t bitsPerSample)
{
  const uint32_t bytesPerSample = (bitsPerSample + 7) / 8;
  std::vector<uint8_t> raw;
  raw.reserve(pcm.size() * bytesPerSample);
  for (int32_t sample : pcm)
    for (uint32_t b = 0; b < bytesPerSample; ++b)
      raw.push_back(static_cast<uint8_t>(static_cast<uint32_t>(sample) >> (8 * b)));
  return raw;
}

std::vector<int32_t> UnpackLittleEndian(const std::vector<uint8_t>& raw, uint32_t bitsPerSample)
{
  const uint32_t bytesPerSample = (bitsPerSample + 7) / 8;
  std::vector<int32_t> pcm(raw.size() / bytesPerSample);
  for (size_t i = 0; i < pcm.size(); ++i)
  {
    uint32_t value = 0;
    for (uint32_t b = 0; b < bytesPerSample; ++b)
      value |= static_cast<uint32_t>(raw[i * bytesPerSample + b]) << (8 * b);
    const uint32_t unused = 32 - 8 * bytesPerSample;
    pcm[i] = static_cast<int32_t>(value << unused) >> unused;
  }
  return pcm;
}

} // namespace

SFixture EncodeWithFlacTool(const std::string& folder, const SPcmLayout& layout, const std::vector<int32_t>& pcm,
                            const std::string& options)
{
  SFixture fixture;
  // The tool takes raw input of 8, 16, 24 or 32 bits.
  const std::string raw = folder + "/input.raw";
  const std::string encoded = folder + "/encoded.flac";
  const std::string decoded = folder + "/decoded.raw";
  WriteFileBytes(raw, PackLittleEndian(pcm, layout.bitsPerSample));
  const std::string format = " --force-raw-format --endian=little --sign=signed --channels=" +
                             std::to_string(layout.channels) + " --bps=" + std::to_string(layout.bitsPerSample) +
                             " --sample-rate=" + std::to_string(layout.sampleRate);
  const std::string encode = "flac -s -f" + format + " " + options + " -o '" + encoded + "' '" + raw +
                             "' 2>/dev/null";
  if (std::system(encode.c_str()) != 0)
  {
    fixture.error = "encoding failed: " + encode;
    return fixture;
  }
  const std::string decode = "flac -s -f -d --force-raw-format --endian=little --sign=signed" +
                             std::string(options.find("--ogg") != std::string::npos ? " --ogg" : "") + " -o '" +
                             decoded + "' '" + encoded + "' 2>/dev/null";
  if (std::system(decode.c_str()) != 0)
  {
    fixture.error = "decoding failed: " + decode;
    return fixture;
  }
  fixture.flac = ReadFileBytes(encoded);
  fixture.reference = UnpackLittleEndian(ReadFileBytes(decoded), layout.bitsPerSample);
  return fixture;
}

// ---- stream writer ---------------------------------------------------------

void CFlacStreamWriter::Bits(uint64_t value, uint32_t count)
{
  for (uint32_t i = count; i-- > 0;)
  {
    m_current = static_cast<uint8_t>((m_current << 1) | ((value >> i) & 1));
    if (++m_filled == 8)
    {
      m_bytes.push_back(m_current);
      m_current = 0;
      m_filled = 0;
    }
  }
}

void CFlacStreamWriter::Unary(uint32_t zeros)
{
  for (uint32_t i = 0; i < zeros; ++i)
    Bits(0, 1);
  Bits(1, 1);
}

void CFlacStreamWriter::Rice(int32_t value, uint32_t parameter)
{
  const uint32_t folded = value < 0 ? ~(static_cast<uint32_t>(value) << 1) : static_cast<uint32_t>(value) << 1;
  Unary(folded >> parameter);
  if (parameter != 0)
    Bits(folded & ((1u << parameter) - 1), parameter);
}

void CFlacStreamWriter::AlignToByte()
{
  while (m_filled != 0)
    Bits(0, 1);
}

void CFlacStreamWriter::Bytes(const std::vector<uint8_t>& bytes)
{
  for (uint8_t byte : bytes)
    Bits(byte, 8);
}

void CFlacStreamWriter::StreamHeader(uint32_t sampleRate, uint32_t channels, uint32_t bitsPerSample,
                                     uint16_t maxBlockSize, uint64_t totalFrames, bool last)
{
  Bytes({'f', 'L', 'a', 'C'});
  Bits(last ? 1 : 0, 1);
  Bits(0, 7);
  Bits(34, 24);
  Bits(16, 16);
  Bits(maxBlockSize, 16);
  Bits(0, 24);
  Bits(0, 24);
  Bits(sampleRate, 20);
  Bits(channels - 1, 3);
  Bits(bitsPerSample - 1, 5);
  Bits(totalFrames, 36);
  for (int i = 0; i < 16; ++i)
    Bits(0, 8);
}

void CFlacStreamWriter::MetadataBlock(uint32_t type, uint32_t length, bool last)
{
  Bits(last ? 1 : 0, 1);
  Bits(type, 7);
  Bits(length, 24);
  for (uint32_t i = 0; i < length; ++i)
    Bits(0, 8);
}

void CFlacStreamWriter::BeginFrame(uint32_t blockSizeCode, uint32_t rateCode, uint32_t assignment,
                                   uint32_t depthCode, uint32_t frameNumber, bool bySample)
{
  AlignToByte();
  m_frameStart = m_bytes.size();
  Bits(0x3FFE, 14);
  Bits(0, 1);
  Bits(bySample ? 1 : 0, 1);
  Bits(blockSizeCode, 4);
  Bits(rateCode, 4);
  Bits(assignment, 4);
  Bits(depthCode, 3);
  Bits(0, 1);
  // Frame numbers below 128 take one byte.
  Bits(frameNumber & 0x7F, 8);
}

void CFlacStreamWriter::EndFrameHeader()
{
  uint8_t crc = 0;
  for (size_t i = m_frameStart; i < m_bytes.size(); ++i)
    crc = Audio::UpdateFlacCrc8(crc, m_bytes[i]);
  Bits(crc, 8);
}

void CFlacStreamWriter::EndFrame(bool corrupt)
{
  AlignToByte();
  uint16_t crc = 0;
  for (size_t i = m_frameStart; i < m_bytes.size(); ++i)
    crc = Audio::UpdateFlacCrc16(crc, m_bytes[i]);
  Bits(corrupt ? crc ^ 1 : crc, 16);
}

void CFlacStreamWriter::VerbatimSubframe(const std::vector<int64_t>& samples, uint32_t depth, uint32_t wastedBits)
{
  Bits(0, 1);
  Bits(1, 6);
  Bits(wastedBits != 0 ? 1 : 0, 1);
  if (wastedBits != 0)
    Unary(wastedBits - 1);
  for (int64_t sample : samples)
    Signed(sample >> wastedBits, depth - wastedBits);
}

void CFlacStreamWriter::ConstantSubframe(int64_t value, uint32_t depth)
{
  Bits(0, 8);
  Signed(value, depth);
}

} // namespace Korva::Testing

namespace Korva::Testing {

std::vector<SOggPage> SplitOggPages(const std::vector<uint8_t>& bytes)
{
  std::vector<SOggPage> pages;
  size_t at = 0;
  while (at + 27 <= bytes.size() && std::memcmp(bytes.data() + at, "OggS", 4) == 0)
  {
    const uint32_t segments = bytes[at + 26];
    SOggPage page;
    page.header.assign(bytes.begin() + at, bytes.begin() + at + 27 + segments);
    size_t body = 0;
    for (uint32_t i = 0; i < segments; ++i)
      body += bytes[at + 27 + i];
    page.body.assign(bytes.begin() + at + 27 + segments, bytes.begin() + at + 27 + segments + body);
    at += 27 + segments + body;
    pages.push_back(std::move(page));
  }
  return pages;
}

std::vector<uint8_t> JoinOggPages(const std::vector<SOggPage>& pages, bool fixChecksums)
{
  std::vector<uint8_t> bytes;
  for (SOggPage page : pages)
  {
    if (fixChecksums)
    {
      std::memset(page.header.data() + 22, 0, 4);
      uint32_t crc = Audio::COggFlacReader::UpdateCrc32(0, page.header.data(), page.header.size());
      crc = Audio::COggFlacReader::UpdateCrc32(crc, page.body.data(), page.body.size());
      for (int i = 0; i < 4; ++i)
        page.header[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
    }
    bytes.insert(bytes.end(), page.header.begin(), page.header.end());
    bytes.insert(bytes.end(), page.body.begin(), page.body.end());
  }
  return bytes;
}

std::vector<uint8_t> MakeId3Tag(uint32_t payload, bool footer)
{
  std::vector<uint8_t> tag = {'I', 'D', '3', 4, 0, static_cast<uint8_t>(footer ? 0x10 : 0),
                              static_cast<uint8_t>((payload >> 21) & 0x7F), static_cast<uint8_t>((payload >> 14) & 0x7F),
                              static_cast<uint8_t>((payload >> 7) & 0x7F), static_cast<uint8_t>(payload & 0x7F)};
  tag.resize(tag.size() + payload + (footer ? 10 : 0), 0);
  if (footer)
    std::memcpy(tag.data() + tag.size() - 10, "3DI\x04\x00\x10", 6);
  return tag;
}

bool IsReferenceWithBlocksMissing(const std::vector<float>& decoded, const std::vector<float>& reference,
                                  uint32_t channels, uint32_t blockSize, uint32_t* missing)
{
  const size_t block = static_cast<size_t>(blockSize) * channels;
  size_t at = 0;
  uint32_t skipped = 0;
  for (size_t start = 0; start < reference.size(); start += block)
  {
    const size_t length = std::min(block, reference.size() - start);
    if (at + length <= decoded.size() &&
        std::equal(reference.begin() + start, reference.begin() + start + length, decoded.begin() + at))
      at += length;
    else
      ++skipped;
  }
  if (missing != nullptr)
    *missing = skipped;
  return at == decoded.size();
}

} // namespace Korva::Testing
