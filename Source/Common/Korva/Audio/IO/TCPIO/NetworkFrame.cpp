#include "Korva/Audio/IO/TCPIO/NetworkFrame.h"

#include <httplib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace Korva::Audio::IO::TCPIO {

namespace {
// A read of up to `size` bytes, repeated while it gives nothing, at most
// `retries` more times.
ssize_t ReadWithRetries(httplib::Stream& stream, uint8_t* into, size_t size, int retries)
{
  for (int attempt = 0; attempt <= std::max(retries, 0); ++attempt)
  {
    const ssize_t got = stream.read(reinterpret_cast<char*>(into), size);
    if (got > 0)
      return got;
  }
  return -1;
}

bool WriteAll(httplib::Stream& stream, const uint8_t* bytes, size_t size)
{
  while (size > 0)
  {
    const size_t chunk = std::min(size, static_cast<size_t>(kFrameChunkSize));
    const ssize_t written = stream.write(reinterpret_cast<const char*>(bytes), chunk);
    if (written <= 0)
      return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}
} // namespace

void MakeFrameHeader(uint64_t size, uint8_t header[kFrameHeaderSize])
{
  std::memcpy(header, kFrameMagic, sizeof(kFrameMagic));
  for (int i = 0; i < 8; ++i)
    header[4 + i] = static_cast<uint8_t>(size >> (8 * i));
}

bool CFrameReader::FillHeader(httplib::Stream& stream, int retries)
{
  while (m_headerCount < kFrameHeaderSize)
  {
    const ssize_t got = ReadWithRetries(stream, m_header + m_headerCount,
                                        static_cast<size_t>(kFrameHeaderSize - m_headerCount), retries);
    if (got <= 0)
      return false;
    m_headerCount += static_cast<int>(got);
  }
  return true;
}

void CFrameReader::CountRejected()
{
  // A peer may send garbage for as long as it likes: the count stops short
  // of overflowing.
  m_rejectedHeaders = std::min(m_rejectedHeaders, std::numeric_limits<int>::max() - 1) + 1;
}

void CFrameReader::Realign()
{
  // Keep the header's tail from the first byte where "Kvcp" may begin (a
  // full match or a prefix running to the end).
  for (int start = 1; start < kFrameHeaderSize; ++start)
  {
    const int compared = std::min(kFrameHeaderSize - start, 4);
    if (std::memcmp(m_header + start, kFrameMagic, static_cast<size_t>(compared)) == 0)
    {
      m_headerCount = kFrameHeaderSize - start;
      std::memmove(m_header, m_header + start, static_cast<size_t>(m_headerCount));
      return;
    }
  }
  m_headerCount = 0;
}

EFrameRead CFrameReader::Read(httplib::Stream& stream, CMessageBuffer& buffer, int retries)
{
  buffer.clear();
  if (!FillHeader(stream, retries))
    return EFrameRead::Failed;
  if (std::memcmp(m_header, kFrameMagic, sizeof(kFrameMagic)) != 0)
  {
    CountRejected();
    Realign();
    return EFrameRead::NoMessage;
  }
  // The length is the 32-bit count in bytes 4 to 7. Writers store it
  // sign-extended to 64 bits, but bytes 8 to 11 are not read: a peer whose
  // writer left them otherwise still talks to us.
  uint64_t length = 0;
  for (int i = 0; i < 4; ++i)
    length |= static_cast<uint64_t>(m_header[4 + i]) << (8 * i);
  m_headerCount = 0;
  if (length == 0)
    return EFrameRead::NoMessage;
  if (length > kMaxFramePayload)
  {
    CountRejected();
    return EFrameRead::Failed;
  }
  buffer.resize(static_cast<size_t>(length));
  size_t done = 0;
  while (done < length)
  {
    const size_t chunk = std::min(static_cast<size_t>(length) - done, static_cast<size_t>(kFrameChunkSize));
    const ssize_t got = ReadWithRetries(stream, buffer.data() + done, chunk, retries);
    if (got <= 0)
    {
      buffer.clear();
      return EFrameRead::Failed;
    }
    done += static_cast<size_t>(got);
  }
  return EFrameRead::Message;
}

int CFrameReader::ReadMessageFrame(httplib::Stream& stream, CMessageBuffer& buffer, int retries)
{
  switch (Read(stream, buffer, retries))
  {
  case EFrameRead::Message:
    return static_cast<int>(buffer.size());
  case EFrameRead::NoMessage:
    return 0;
  case EFrameRead::Failed:
    break;
  }
  return -1;
}

bool WriteMessageFrame(httplib::Stream& stream, const void* payload, size_t size)
{
  if (!stream.is_writable() || size > kMaxFramePayload)
    return false;
  uint8_t header[kFrameHeaderSize];
  MakeFrameHeader(size, header);
  if (!WriteAll(stream, header, sizeof(header)))
    return false;
  if (size == 0)
    return false;
  return WriteAll(stream, static_cast<const uint8_t*>(payload), size);
}

} // namespace Korva::Audio::IO::TCPIO
