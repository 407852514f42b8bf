/*
 * Lets tests run CWavCodec against memory instead of files, build WAV files byte by byte and call
 * command-line tools. The stream structs are passed as the codec's user pointer, and their static
 * callbacks cast it back; reads, writes and seeks of one stream share a single position.
 * FormatBody and RiffFile build on CByteWriter, and their bytes can go to DecodeMemory or through
 * WriteFileBytes to a tool. Both decode functions return a CDecoded with its own copy of the
 * samples.
 */
#pragma once

#include <Korva/Audio/IO/CWavCodec.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Memory streams for the WAV codec, a chunk builder for hand-made files and
// the command-line tools (sox, sndfile-*) the tests check against.
namespace Korva::Audio::Testing {

using Bytes = std::vector<uint8_t>;

// A read stream over bytes; seeks may go past the end (reads then give
// nothing), as with a file.
struct CMemorySource
{
  // Not owned: the bytes must outlive the source.
  const Bytes* bytes;
  int64_t position = 0;

  static size_t Read(void* user, void* destination, size_t count)
  {
    auto& self = *static_cast<CMemorySource*>(user);
    const int64_t size = int64_t(self.bytes->size());
    // Must come before the subtraction: past the end the difference is negative and would turn
    // into a huge size_t.
    if (self.position >= size)
      return 0;
    const size_t n = std::min<size_t>(count, size_t(size - self.position));
    std::memcpy(destination, self.bytes->data() + self.position, n);
    self.position += int64_t(n);
    return n;
  }
  static bool Seek(void* user, int64_t offset, int origin)
  {
    auto& self = *static_cast<CMemorySource*>(user);
    // Origin 1 is the current position, 2 the end, anything else the start. With 100 bytes, offset
    // -8 from origin 2 gives 92. A seek to before the start fails and leaves the position alone.
    const int64_t base = origin == 1 ? self.position : (origin == 2 ? int64_t(self.bytes->size()) : 0);
    if (base + offset < 0)
      return false;
    self.position = base + offset;
    return true;
  }
  static bool Tell(void* user, int64_t* position)
  {
    *position = static_cast<CMemorySource*>(user)->position;
    return true;
  }
};

struct CDecoded
{
  bool ok = false;
  uint32_t channels = 0;
  uint32_t sampleRate = 0;
  uint64_t frames = 0;
  // Holds frames x channels values, and stays empty when decoding fails.
  std::vector<float> samples;
};

// Allocation callbacks default to malloc and friends.
inline CDecoded DecodeMemory(const Bytes& bytes, void* (*onMalloc)(size_t, void*) = DefaultMalloc)
{
  // The codec keeps a pointer to this local, so all reading has to end before the function
  // returns.
  CMemorySource source{&bytes};
  CWavCodec codec{};
  codec.onRead = CMemorySource::Read;
  codec.onSeek = CMemorySource::Seek;
  codec.onTell = CMemorySource::Tell;
  codec.userData = &source;
  // Only malloc can be replaced, for instance by one that returns null. Whatever it returns must
  // suit DefaultRealloc and DefaultFree, and std::free below.
  codec.allocationCallbacks = WavAllocationCallbacks{nullptr, onMalloc, DefaultRealloc, DefaultFree};
  CDecoded result;
  if (!CWavCodec::InitRead(&codec))
    return result;
  float* block = CWavCodec::ReadAllFloatAndClose(&codec, &result.channels, &result.sampleRate, &result.frames);
  // No block is still a success when the format was read and there are 0 frames, as with an empty
  // data chunk. No block with frames counted is a failure, such as a refused allocation.
  result.ok = block != nullptr || (result.channels != 0 && result.frames == 0);
  if (block != nullptr)
    result.samples.assign(block, block + result.frames * result.channels);
  std::free(block);
  return result;
}

inline CDecoded DecodeFile(const std::string& path)
{
  CDecoded result;
  // No allocation callbacks are passed, so the block comes from the codec's default allocator and
  // is released with std::free.
  float* block = CWavCodec::OpenFileAndReadAllFloat(path.c_str(), &result.channels, &result.sampleRate,
                                                    &result.frames, nullptr);
  result.ok = block != nullptr || (result.channels != 0 && result.frames == 0);
  if (block != nullptr)
    result.samples.assign(block, block + result.frames * result.channels);
  std::free(block);
  return result;
}

// A write stream into bytes, with seeks that may move back to patch.
struct CMemorySink
{
  Bytes bytes;
  size_t position = 0;
  // Set by a test to act as an output that cannot seek, such as a pipe.
  bool failSeeks = false;

  static size_t Write(void* user, const void* source, size_t count)
  {
    auto& self = *static_cast<CMemorySink*>(user);
    // Grows only when the write passes the end. Writing 4 bytes at position 4 of 100 patches them
    // and leaves 100; a write beyond the end fills the gap with zeros.
    if (self.bytes.size() < self.position + count)
      self.bytes.resize(self.position + count);
    std::memcpy(self.bytes.data() + self.position, source, count);
    self.position += count;
    return count;
  }
  static bool Seek(void* user, int64_t offset, int origin)
  {
    auto& self = *static_cast<CMemorySink*>(user);
    if (self.failSeeks)
      return false;
    const int64_t base = origin == 1 ? int64_t(self.position) : (origin == 2 ? int64_t(self.bytes.size()) : 0);
    if (base + offset < 0)
      return false;
    self.position = size_t(base + offset);
    return true;
  }
};

// A sink for many gigabytes: it keeps the first bytes (the header) and only
// counts the rest, and records where the patches land.
struct CHugeSink
{
  static constexpr size_t kKept = 4096;
  Bytes head = Bytes(kKept, 0);
  uint64_t position = 0;
  uint64_t length = 0;

  static size_t Write(void* user, const void* source, size_t count)
  {
    auto& self = *static_cast<CHugeSink*>(user);
    // Stops at the end of the kept part: 10 bytes written at 4090 store 6 and count 10. Past it
    // the source is not read at all, which keeps huge writes cheap.
    for (size_t i = 0; i < count && self.position + i < kKept; ++i)
      self.head[size_t(self.position + i)] = static_cast<const uint8_t*>(source)[i];
    self.position += count;
    // The furthest point written, so going back to patch the header does not shorten the file.
    self.length = std::max(self.length, self.position);
    return count;
  }
  static bool Seek(void* user, int64_t offset, int origin)
  {
    auto& self = *static_cast<CHugeSink*>(user);
    const int64_t base = origin == 1 ? int64_t(self.position) : (origin == 2 ? int64_t(self.length) : 0);
    if (base + offset < 0)
      return false;
    self.position = uint64_t(base + offset);
    return true;
  }
  // Reads the kept header; the samples read as zeros.
  static size_t Read(void* user, void* destination, size_t count)
  {
    auto& self = *static_cast<CHugeSink*>(user);
    // Both values are unsigned, so the comparison must come before the subtraction.
    const size_t n = size_t(std::min<uint64_t>(count, self.length > self.position ? self.length - self.position : 0));
    for (size_t i = 0; i < n && self.position + i < kKept; ++i)
      static_cast<uint8_t*>(destination)[i] = self.head[size_t(self.position + i)];
    self.position += n;
    return n;
  }
  static bool Tell(void* user, int64_t* position)
  {
    *position = int64_t(static_cast<CHugeSink*>(user)->position);
    return true;
  }
};

// Little- and big-endian pieces of hand-made files.
struct CByteWriter
{
  Bytes bytes;
  // Looked up at each number, so it must be set before the first one. Text and Raw ignore it.
  bool bigEndian = false;

  CByteWriter& Text(const char* text)
  {
    bytes.insert(bytes.end(), text, text + std::strlen(text));
    return *this;
  }
  CByteWriter& Raw(const Bytes& more)
  {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  CByteWriter& Int(uint64_t value, int size)
  {
    // Int(0x1234, 2) gives 34 12, or 12 34 when big-endian. Bytes of the value above size are
    // dropped.
    for (int i = 0; i < size; ++i)
      bytes.push_back(uint8_t(value >> (8 * (bigEndian ? size - 1 - i : i))));
    return *this;
  }
  CByteWriter& U16(uint64_t value) { return Int(value, 2); }
  CByteWriter& U32(uint64_t value) { return Int(value, 4); }
  CByteWriter& U64(uint64_t value) { return Int(value, 8); }
  // A chunk of id and body, with its padding byte when odd.
  CByteWriter& Chunk(const char* id, const Bytes& body)
  {
    // The size field leaves out the padding: a body of 3 bytes says 3 but takes 8 + 3 + 1 = 12
    // bytes in the file.
    Text(id).U32(body.size()).Raw(body);
    if (body.size() % 2 != 0)
      bytes.push_back(0);
    return *this;
  }
};

// The 16 bytes of a "fmt " body.
inline Bytes FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign = 0,
                        bool bigEndian = false)
{
  // 0 asks for the computed value, with bits rounded up to whole bytes: 24-bit stereo gives 2 x 3
  // = 6. Any other value is written as given, even if it contradicts the format.
  if (blockAlign == 0)
    blockAlign = uint16_t(channels * ((bits + 7) / 8));
  CByteWriter writer;
  writer.bigEndian = bigEndian;
  writer.U16(tag).U16(channels).U32(rate).U32(rate * blockAlign).U16(blockAlign).U16(bits);
  return writer.bytes;
}

// A RIFF (or RIFX) file of a format chunk and a data chunk, with optional
// chunks between them.
inline Bytes RiffFile(const Bytes& format, const Bytes& data, const Bytes& between = {}, bool bigEndian = false)
{
  // The body comes first because the file's size field needs its length, "WAVE" included: a
  // 16-byte format and 4 data bytes give 4 + 24 + 12 = 40. The format must have been built with
  // the same byte order, and between must hold whole chunks, padding included.
  CByteWriter body;
  body.bigEndian = bigEndian;
  body.Text("WAVE").Chunk("fmt ", format).Raw(between).Chunk("data", data);
  CByteWriter file;
  file.bigEndian = bigEndian;
  file.Text(bigEndian ? "RIFX" : "RIFF").U32(body.bytes.size()).Raw(body.bytes);
  return file.bytes;
}

inline bool HaveTool(const char* name)
{
  // The shell's own lookup exits with 0 when it finds the name.
  const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Runs a shell line of fixed tool names and test-folder paths.
inline bool RunTool(const std::string& command)
{
  // The redirection is added at the end, so in a line of several commands it silences only the
  // last one, whose exit status also decides the result.
  const std::string quiet = command + " >/dev/null 2>&1";
  return std::system(quiet.c_str()) == 0;
}

inline std::string ToolOutput(const std::string& command)
{
  // Collects standard output only. The exit status is dropped, so a tool that fails without
  // printing looks like one with nothing to say.
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return output;
  char buffer[4096];
  size_t read;
  while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    output.append(buffer, read);
  pclose(pipe);
  return output;
}

inline Bytes ReadFileBytes(const std::string& path)
{
  // A file that cannot be opened gives no bytes, just like an empty one.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const Bytes& bytes)
{
  // Replaces what the file held before. The stream closes on return, so a tool can read the file
  // right after.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Single quotes keep spaces and $ from the shell; the path itself must not contain one.
inline std::string Quote(const std::string& path) { return "'" + path + "'"; }

} // namespace Korva::Audio::Testing
