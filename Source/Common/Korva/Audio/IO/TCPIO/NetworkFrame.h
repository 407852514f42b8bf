#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace httplib {
class Stream;
} // namespace httplib

namespace Korva::Audio::IO::TCPIO {

// One frame of the network audio link, in both directions: the magic "Kvcp",
// the payload length as a little-endian 64-bit count (readers take bytes 4
// to 7 and ignore bytes 8 to 11), then the payload (a serialised data
// object, or the two bytes "Ok" answering a ping).
constexpr uint8_t kFrameMagic[4] = {'K', 'v', 'c', 'p'};
constexpr int kFrameHeaderSize = 12;
// The largest payload accepted. A packet of 4096 samples of 32 raw float
// channels is 512 KiB; anything past this bound is hostile or corrupt, and
// its bytes cannot be skipped without reading them, so the connection drops.
constexpr uint64_t kMaxFramePayload = 64u << 20;
constexpr int kFrameChunkSize = 4096;

using CMessageBuffer = std::vector<uint8_t>;

// What a frame read gives.
enum class EFrameRead
{
  Message,   // a payload is in the buffer
  NoMessage, // a bad magic (the reader realigns) or a zero length
  Failed,    // the connection is unusable: a read failed, or a hostile length
};

// Reads frames from one connection. A header may arrive over several reads;
// after a bad magic the reader keeps the bytes from the next possible start
// of "Kvcp", so that a frame after garbage is found again. One reader per
// connection; not thread-safe.
class CFrameReader
{
public:
  // The payload length (> 0), 0 for no message, -1 when the connection must
  // drop. A read that returns nothing is repeated up to `retries` more
  // times. The buffer holds exactly the payload after a message.
  int ReadMessageFrame(httplib::Stream& stream, CMessageBuffer& buffer, int retries);
  EFrameRead Read(httplib::Stream& stream, CMessageBuffer& buffer, int retries);
  // Forgets a partly read header and the count below (a new connection).
  void Reset()
  {
    m_headerCount = 0;
    m_rejectedHeaders = 0;
  }
  // Headers refused since the last Reset: a bad magic or a hostile length.
  // A peer that talks this protocol sends none.
  int GetRejectedHeaders() const { return m_rejectedHeaders; }

private:
  bool FillHeader(httplib::Stream& stream, int retries);
  void Realign();
  void CountRejected();

  uint8_t m_header[kFrameHeaderSize] = {};
  int m_headerCount = 0;
  int m_rejectedHeaders = 0;
};

// The 12 header bytes of a payload of `size` bytes.
void MakeFrameHeader(uint64_t size, uint8_t header[kFrameHeaderSize]);

// Writes one frame: false when the stream is not writable within its write
// timeout, for an empty payload (after its header, as peers expect), or
// when any byte could not be written.
bool WriteMessageFrame(httplib::Stream& stream, const void* payload, size_t size);

} // namespace Korva::Audio::IO::TCPIO
