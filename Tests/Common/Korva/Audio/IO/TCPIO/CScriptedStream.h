#pragma once

#include <httplib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

namespace Korva::Tests {

// A socket stream without a socket: reads come from a byte script, each read
// giving at most the next of the scripted read sizes (then anything asked
// for), and a read past the end reports a time-out (-1). Writes are kept.
class CScriptedStream final : public httplib::Stream
{
public:
  explicit CScriptedStream(std::vector<uint8_t> bytes = {}, std::deque<size_t> readSizes = {})
      : m_bytes(std::move(bytes)), m_readSizes(std::move(readSizes))
  {}

  void Append(const void* data, size_t size)
  {
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
  }

  bool is_readable() const override { return m_position < m_bytes.size(); }
  bool is_writable() const override { return m_writable; }
  ssize_t read(char* pointer, size_t size) override
  {
    if (m_position >= m_bytes.size())
      return -1;
    size_t count = std::min(size, m_bytes.size() - m_position);
    if (!m_readSizes.empty())
    {
      count = std::min(count, m_readSizes.front());
      m_readSizes.pop_front();
    }
    std::memcpy(pointer, m_bytes.data() + m_position, count);
    m_position += count;
    return static_cast<ssize_t>(count);
  }
  ssize_t write(const char* pointer, size_t size) override
  {
    if (!m_writable)
      return -1;
    m_written.insert(m_written.end(), pointer, pointer + size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override
  {
    ip = "127.0.0.1";
    port = 0;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override
  {
    ip = "127.0.0.1";
    port = 0;
  }
  int socket() const override { return -1; }

  size_t GetPosition() const { return m_position; }
  const std::vector<uint8_t>& GetWritten() const { return m_written; }
  std::vector<uint8_t>& GetWritten() { return m_written; }
  void SetWritable(bool writable) { m_writable = writable; }

private:
  std::vector<uint8_t> m_bytes;
  std::deque<size_t> m_readSizes;
  size_t m_position = 0;
  std::vector<uint8_t> m_written;
  bool m_writable = true;
};

} // namespace Korva::Tests
