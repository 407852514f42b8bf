#include <Korva/Audio/IO/CFlacDecoder.h>
#include <Korva/Audio/IO/COggFlacReader.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace Korva::Audio {
namespace {

constexpr std::array<uint32_t, 256> MakeOggCrcTable()
{
  std::array<uint32_t, 256> table{};
  for (uint32_t byte = 0; byte < 256; ++byte)
  {
    uint32_t crc = byte << 24;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80000000u) ? ((crc << 1) ^ 0x04C11DB7u) : (crc << 1);
    table[byte] = crc;
  }
  return table;
}

constexpr auto kOggCrcTable = MakeOggCrcTable();

uint32_t LittleEndian(const uint8_t* bytes, int count)
{
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = (value << 8) | bytes[i];
  return value;
}

// Moves the source forward by count bytes: by seeking when it can, else by
// reading them.
bool SkipForward(FlacReadFunction read, FlacSeekFunction seek, void* user, uint32_t count)
{
  if (count == 0)
    return true;
  if (seek != nullptr)
    return seek(user, count, 1);
  uint8_t scratch[512];
  while (count > 0)
  {
    const uint32_t chunk = count < sizeof scratch ? count : static_cast<uint32_t>(sizeof scratch);
    if (read(user, scratch, chunk) != chunk)
      return false;
    count -= chunk;
  }
  return true;
}

bool ReadExactly(FlacReadFunction read, void* user, void* bytes, size_t count)
{
  return read(user, bytes, count) == count;
}

// The Ogg mapping's first packet: 0x7F "FLAC", version 1.x, the count of
// header packets, "fLaC" and the STREAMINFO block.
constexpr uint32_t kOggFlacMappingSize = 51;

struct SMemorySource
{
  const uint8_t* bytes;
  size_t size;
  size_t offset;

  static size_t Read(void* user, void* buffer, size_t count)
  {
    auto& source = *static_cast<SMemorySource*>(user);
    const size_t n = std::min(count, source.size - source.offset);
    std::memcpy(buffer, source.bytes + source.offset, n);
    source.offset += n;
    return n;
  }
};

bool ParseFlacMapping(const uint8_t (&body)[kOggFlacMappingSize], FlacStreamInfo& info)
{
  const uint8_t* block = body + 13;
  if (body[0] != 0x7F || std::memcmp(body + 1, "FLAC", 4) != 0 || body[5] != 1 ||
      std::memcmp(body + 9, "fLaC", 4) != 0 || (block[0] & 0x7F) != 0 || block[1] != 0 || block[2] != 0 ||
      block[3] != kFlacStreamInfoSize)
    return false;
  SMemorySource source{block + 4, kFlacStreamInfoSize, 0};
  return CFlacDecoder::ReadStreamInfo(&SMemorySource::Read, &source, info);
}

} // namespace

uint32_t COggFlacReader::UpdateCrc32(uint32_t crc, const uint8_t* bytes, size_t count)
{
  for (size_t i = 0; i < count; ++i)
    crc = (crc << 8) ^ kOggCrcTable[(crc >> 24) ^ bytes[i]];
  return crc;
}

FlacResult COggFlacReader::ReadPageHeader(FlacReadFunction read, void* user, OggPageHeader& header,
                                          uint32_t& bytesRead, uint32_t& crc)
{
  uint8_t fixed[23];
  if (!ReadExactly(read, user, fixed, sizeof fixed))
    return FlacResult::AtEnd;
  header.version = fixed[0];
  header.headerType = fixed[1];
  header.granulePosition = LittleEndian(fixed + 2, 4) | (static_cast<uint64_t>(LittleEndian(fixed + 6, 4)) << 32);
  header.serialNumber = LittleEndian(fixed + 10, 4);
  header.sequenceNumber = LittleEndian(fixed + 14, 4);
  header.checksum = LittleEndian(fixed + 18, 4);
  header.segmentCount = fixed[22];
  std::memset(fixed + 18, 0, 4);
  crc = UpdateCrc32(crc, fixed, sizeof fixed);
  if (!ReadExactly(read, user, header.segmentTable, header.segmentCount))
    return FlacResult::AtEnd;
  crc = UpdateCrc32(crc, header.segmentTable, header.segmentCount);
  header.bodySize = 0;
  for (int i = 0; i < header.segmentCount; ++i)
    header.bodySize += header.segmentTable[i];
  bytesRead = 23u + header.segmentCount;
  return FlacResult::Success;
}

FlacResult COggFlacReader::FindPage(FlacReadFunction read, void* user, OggPageHeader& header, uint64_t& bytesRead,
                                    uint32_t& crc)
{
  uint8_t pattern[4];
  if (!ReadExactly(read, user, pattern, 4))
    return FlacResult::AtEnd;
  bytesRead = 4;
  while (std::memcmp(pattern, "OggS", 4) != 0)
  {
    std::memmove(pattern, pattern + 1, 3);
    if (!ReadExactly(read, user, pattern + 3, 1))
      return FlacResult::AtEnd;
    ++bytesRead;
  }
  crc = kOggCrcAfterCapture;
  uint32_t headerBytes = 0;
  const FlacResult result = ReadPageHeader(read, user, header, headerBytes, crc);
  bytesRead += headerBytes;
  return result;
}

size_t COggFlacReader::ReadSource(void* user, void* buffer, size_t count)
{
  auto& reader = *static_cast<COggFlacReader*>(user);
  auto* out = static_cast<uint8_t*>(buffer);
  const size_t kept = std::min<size_t>(count, reader.rescanSize - reader.rescanPosition);
  std::memcpy(out, reader.rescan + reader.rescanPosition, kept);
  reader.rescanPosition += static_cast<uint32_t>(kept);
  if (kept == count)
    return count;
  const size_t fresh = reader.read(reader.user, out + kept, count - kept);
  reader.position += fresh;
  return kept + fresh;
}

namespace {

// Puts a damaged page, from the byte after its capture pattern, in front of
// the bytes still to be searched again. The page is rebuilt from its parsed
// header and its body (in the page buffer).
void SearchAgainAfterCapture(COggFlacReader& reader, const OggPageHeader& header)
{
  uint8_t fixed[26] = {'g', 'g', 'S', header.version, header.headerType};
  for (int i = 0; i < 8; ++i)
    fixed[5 + i] = static_cast<uint8_t>(header.granulePosition >> (8 * i));
  for (int i = 0; i < 4; ++i)
  {
    fixed[13 + i] = static_cast<uint8_t>(header.serialNumber >> (8 * i));
    fixed[17 + i] = static_cast<uint8_t>(header.sequenceNumber >> (8 * i));
    fixed[21 + i] = static_cast<uint8_t>(header.checksum >> (8 * i));
  }
  fixed[25] = header.segmentCount;
  const uint32_t pageBytes = sizeof fixed + header.segmentCount + header.bodySize;
  // The page was read from the front of the bytes kept and then from the
  // source, so what is left of them follows it and the two fit one buffer.
  const uint32_t left = reader.rescanSize - reader.rescanPosition;
  std::memmove(reader.rescan + pageBytes, reader.rescan + reader.rescanPosition, left);
  std::memcpy(reader.rescan, fixed, sizeof fixed);
  std::memcpy(reader.rescan + sizeof fixed, header.segmentTable, header.segmentCount);
  std::memcpy(reader.rescan + sizeof fixed + header.segmentCount, reader.pageBody, header.bodySize);
  reader.rescanPosition = 0;
  reader.rescanSize = pageBytes + left;
}

// Pages lost from the file leave a gap in the sequence numbers that no CRC
// can show: the audio on either side would join silently.
void CountMissingPages(COggFlacReader& reader, uint32_t sequenceNumber)
{
  if (sequenceNumber > reader.nextSequenceNumber)
  {
    const uint32_t gap = sequenceNumber - reader.nextSequenceNumber;
    if (gap > reader.damagedSinceOwnPage)
      reader.droppedPages += gap - reader.damagedSinceOwnPage;
  }
  reader.nextSequenceNumber = sequenceNumber + 1;
  reader.damagedSinceOwnPage = 0;
}

} // namespace

bool COggFlacReader::NextPage(COggFlacReader& reader, EPageMode mode)
{
  bool sawDamage = false;
  for (;;)
  {
    uint64_t bytesRead = 0;
    uint32_t crc = 0;
    OggPageHeader header;
    if (FindPage(&ReadSource, &reader, header, bytesRead, crc) != FlacResult::Success)
      return false;
    if (header.bodySize > kOggPageBufferSize)
      continue;
    // Every page's CRC is checked, those of other streams too: a damaged
    // header may carry a wrong serial number.
    // A body cut short by the end of the file is a damaged page too: the
    // lengths that ran past the end may belong to a damaged header.
    const size_t got = ReadSource(&reader, reader.pageBody, header.bodySize);
    crc = UpdateCrc32(crc, reader.pageBody, got);
    if (got != header.bodySize || crc != header.checksum)
    {
      header.bodySize = static_cast<uint32_t>(got);
      ++reader.droppedPages;
      ++reader.damagedSinceOwnPage;
      sawDamage = true;
      SearchAgainAfterCapture(reader, header);
      continue;
    }
    if (header.serialNumber != reader.serialNumber)
      continue;
    CountMissingPages(reader, header.sequenceNumber);
    reader.page = header;
    reader.pageBodySize = header.bodySize;
    reader.bytesRemaining = header.bodySize;
    return !(sawDamage && mode == EPageMode::Fail);
  }
}

size_t COggFlacReader::Read(void* user, void* buffer, size_t count)
{
  auto& reader = *static_cast<COggFlacReader*>(user);
  auto* out = static_cast<uint8_t*>(buffer);
  size_t delivered = 0;
  while (delivered < count)
  {
    const size_t wanted = count - delivered;
    const uint8_t* from = reader.pageBody + (reader.pageBodySize - reader.bytesRemaining);
    if (reader.bytesRemaining >= wanted)
    {
      std::memcpy(out + delivered, from, wanted);
      reader.bytesRemaining -= static_cast<uint32_t>(wanted);
      return count;
    }
    std::memcpy(out + delivered, from, reader.bytesRemaining);
    delivered += reader.bytesRemaining;
    reader.bytesRemaining = 0;
    if (!NextPage(reader, EPageMode::Recover))
      break;
  }
  return delivered;
}

bool COggFlacReader::Seek(void* user, int64_t offset, int origin)
{
  auto& reader = *static_cast<COggFlacReader*>(user);
  if (origin == 2 || offset < 0 || offset > UINT32_MAX)
    return false;
  if (origin == 0)
  {
    if (reader.seek == nullptr || !reader.seek(reader.user, static_cast<int64_t>(reader.firstPagePosition), 0))
      return false;
    reader.position = reader.firstPagePosition;
    reader.bytesRemaining = 0;
    reader.nextSequenceNumber = reader.firstPage.sequenceNumber;
    reader.damagedSinceOwnPage = 0;
    reader.rescanPosition = reader.rescanSize = 0;
    if (!NextPage(reader, EPageMode::Fail))
      return false;
  }
  else if (origin != 1)
    return true;
  uint32_t toSkip = static_cast<uint32_t>(offset);
  while (toSkip > 0)
  {
    if (reader.bytesRemaining >= toSkip)
    {
      reader.bytesRemaining -= toSkip;
      return true;
    }
    toSkip -= reader.bytesRemaining;
    reader.bytesRemaining = 0;
    if (!NextPage(reader, EPageMode::Fail))
      return false;
  }
  return true;
}

bool COggFlacReader::Tell(void*, int64_t*) { return false; }

bool CFlacDecoder::StartOgg(FlacReadFunction read, FlacSeekFunction seek, void* user, FlacStreamProperties& properties,
                            COggFlacReader& ogg)
{
  OggPageHeader header;
  uint32_t crc = kOggCrcAfterCapture;
  uint32_t headerBytes = 0;
  if (COggFlacReader::ReadPageHeader(read, user, header, headerBytes, crc) != FlacResult::Success)
    return false;
  uint64_t position = ogg.position + headerBytes;
  // The first pages of all logical streams come before any other page; the
  // FLAC stream's first page holds its 51-byte mapping header. A page whose
  // CRC fails is passed over like any damaged page: its STREAMINFO could
  // name any layout.
  while ((header.headerType & kOggBeginningOfStream) != 0)
  {
    if (header.bodySize == kOggFlacMappingSize)
    {
      uint8_t body[kOggFlacMappingSize];
      if (!ReadExactly(read, user, body, sizeof body))
        return false;
      position += header.bodySize;
      FlacStreamInfo info;
      if (COggFlacReader::UpdateCrc32(crc, body, sizeof body) == header.checksum && ParseFlacMapping(body, info))
      {
        properties.sampleRate = info.sampleRate;
        properties.channels = info.channels;
        properties.bitsPerSample = info.bitsPerSample;
        properties.maximumBlockSize = info.maximumBlockSize;
        properties.totalFrames = info.totalSamples;
        // The other header packets follow in the next pages, whatever the
        // STREAMINFO flag says.
        properties.hasMoreMetadataBlocks = true;
        ogg.read = read;
        ogg.seek = seek;
        ogg.user = user;
        ogg.serialNumber = header.serialNumber;
        ogg.firstPage = header;
        ogg.nextSequenceNumber = header.sequenceNumber + 1;
        ogg.damagedSinceOwnPage = 0;
        ogg.position = position;
        ogg.firstPagePosition = position >= 79 ? position - 79 : 0;
        ogg.bytesRemaining = 0;
        ogg.pageBodySize = 0;
        return true;
      }
    }
    else
    {
      if (!SkipForward(read, seek, user, header.bodySize))
        return false;
      position += header.bodySize;
    }
    uint64_t bytesRead = 0;
    if (COggFlacReader::FindPage(read, user, header, bytesRead, crc) != FlacResult::Success)
      return false;
    position += bytesRead;
  }
  return false;
}

} // namespace Korva::Audio
