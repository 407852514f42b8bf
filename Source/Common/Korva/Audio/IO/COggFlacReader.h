#pragma once

#include <Korva/Audio/IO/FlacFormat.h>

namespace Korva::Audio {

// One Ogg page header as stored (multi-byte fields little-endian).
struct OggPageHeader
{
  uint8_t version;
  uint8_t headerType;  // 0x02: first page of a logical stream
  uint64_t granulePosition;
  uint32_t serialNumber;
  uint32_t sequenceNumber;
  uint32_t checksum;
  uint8_t segmentCount;
  uint8_t segmentTable[255];
  uint32_t bodySize;  // sum of the segment table
};

inline constexpr uint8_t kOggBeginningOfStream = 0x02;
inline constexpr uint32_t kOggPageBufferSize = 65307;

// The FLAC logical stream of an Ogg file served as one contiguous byte source:
// the bodies of its pages in file order, each page's CRC-32 checked; damaged
// pages and pages of other streams are passed over. A plain record inside the
// decoder; the underlying source is a byte source of its own (the file).
//
// A page whose CRC-32 fails may have a damaged header whose lengths took in
// the good pages after it, so the search for the next page goes on from the
// byte after the damaged page's capture pattern, through the bytes already
// taken from the source: only the damaged page is lost.
struct COggFlacReader
{
  enum class EPageMode
  {
    // A damaged page is dropped and the next good one becomes current.
    Recover,
    // As Recover, but the call reports the damage (a skip over it fails).
    Fail,
  };

  FlacReadFunction read;
  FlacSeekFunction seek;
  void* user;
  uint64_t position;           // in the underlying source
  uint64_t firstPagePosition;  // where the FLAC stream's first page starts
  uint32_t serialNumber;
  OggPageHeader firstPage;
  OggPageHeader page;
  uint32_t bytesRemaining;  // of the current page body
  uint32_t pageBodySize;
  uint32_t droppedPages;    // damaged pages passed over, and pages of the stream missing from it
  // The sequence number the stream's next page carries when none is lost,
  // and the damaged pages passed over since its last good page (a gap they
  // explain is not counted twice).
  uint32_t nextSequenceNumber;
  uint32_t damagedSinceOwnPage;
  uint8_t pageBody[kOggPageBufferSize];
  // Bytes taken from the source that are searched again for pages before the
  // source is read further: [rescanPosition, rescanSize).
  uint32_t rescanPosition;
  uint32_t rescanSize;
  uint8_t rescan[kOggPageBufferSize];

  // Reads the rest of a page header after its capture pattern: the 23 fixed
  // bytes and the segment table. crc starts at the CRC-32 of "OggS" and takes
  // in the header with the checksum field as zeros. AtEnd on a short read.
  static FlacResult ReadPageHeader(FlacReadFunction read, void* user, OggPageHeader& header, uint32_t& bytesRead,
                                   uint32_t& crc);
  // Passes over bytes up to the next "OggS" and reads that page's header.
  static FlacResult FindPage(FlacReadFunction read, void* user, OggPageHeader& header, uint64_t& bytesRead,
                             uint32_t& crc);

  static bool NextPage(COggFlacReader& reader, EPageMode mode);

  // The page layer's own byte source: the bytes to search again, then the
  // underlying source (user = the reader).
  static size_t ReadSource(void* reader, void* buffer, size_t count);

  // The byte-source functions over the FLAC stream (user = the reader).
  static size_t Read(void* reader, void* buffer, size_t count);
  static bool Seek(void* reader, int64_t offset, int origin);
  // The Ogg layer gives no position: always false.
  static bool Tell(void* reader, int64_t* position);

  static uint32_t UpdateCrc32(uint32_t crc, const uint8_t* bytes, size_t count);
};

// The CRC-32 of the four capture-pattern bytes, where every page's CRC starts.
inline constexpr uint32_t kOggCrcAfterCapture = 0x5FB0A94F;

} // namespace Korva::Audio
