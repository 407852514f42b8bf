#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Korva::Audio::AUHost {

// One value of a property list, as the binary reader hands it over: the kind
// says which of the fields holds it.
struct SPropertyListValue
{
  enum class EKind
  {
    kInteger,
    kReal,
    kBoolean,
    // Seconds since 2001-01-01 00:00 UTC, in real.
    kDate,
    kData,
    // UTF-8, in text.
    kString,
    kArray,
    kDictionary
  };

  EKind kind = EKind::kInteger;
  int64_t integer = 0;
  double real = 0.0;
  bool boolean = false;
  std::string text;
  std::vector<uint8_t> data;
  std::vector<SPropertyListValue> items;
  // In the file's order; keys are strings, each once.
  std::vector<std::pair<std::string, SPropertyListValue>> entries;

  bool operator==(const SPropertyListValue& other) const = default;
};

// Reads a binary property list ("bplist00"): the header, the objects, the
// table of their offsets and the 32-byte trailer that says where the table
// is, how wide its offsets and the objects' references are, how many objects
// there are and which is the top one. Integers (up to 16 bytes, as long as
// the value fits 64 bits), reals, booleans, dates, data, ASCII and UTF-16
// strings, arrays and dictionaries are read; nulls, fills, sets and the
// keyed archiver's references are refused.
//
// The bytes are hostile: every offset, reference and count is checked
// against the file before it is used, an object that contains itself is
// refused, and so is a file that nests deeper than kMaxDepth or unfolds (an
// object referred to from several places counts each time) into more than
// kMaxValues values or kMaxPayloadBytes bytes of strings and data, which a
// few hundred bytes of shared references could otherwise make exponential.
//
// Threads: any; the reader keeps nothing between calls.
class CBinaryPropertyListReader
{
public:
  static constexpr size_t kMaxDepth = 128;
  static constexpr size_t kMaxValues = size_t{1} << 18;
  static constexpr size_t kMaxPayloadBytes = size_t{64} << 20;

  struct SResult
  {
    bool read = false;
    // What is wrong, in a sentence (empty when read).
    std::string problem;
    explicit operator bool() const { return read; }
  };

  static bool IsBinaryPropertyList(const uint8_t* bytes, size_t size);
  // A refused list leaves root a default value.
  [[nodiscard]] static SResult Read(const uint8_t* bytes, size_t size, SPropertyListValue& root);

private:
  struct STrailer
  {
    unsigned offsetSize = 0;
    unsigned referenceSize = 0;
    uint64_t objectCount = 0;
    uint64_t topObject = 0;
    uint64_t offsetTableStart = 0;
  };

  CBinaryPropertyListReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

  bool ReadTrailer();
  bool ReadObject(uint64_t reference, size_t depth, SPropertyListValue& value);
  bool ReadContent(uint64_t offset, size_t depth, SPropertyListValue& value);
  // The element count of a string, data or collection marker whose low
  // nibble is given; start moves past an extended count.
  bool ReadCount(uint8_t nibble, uint64_t& start, uint64_t& count);
  bool ReadInteger(uint64_t start, unsigned widthPower, int64_t& value);
  bool ReadReal(uint64_t start, unsigned widthPower, double& value);
  bool ReadReferences(uint64_t start, uint64_t count, std::vector<uint64_t>& references);
  bool ReadAscii(uint64_t start, uint64_t count, std::string& text);
  bool ReadUtf16(uint64_t start, uint64_t count, std::string& text);
  bool ReadArray(uint64_t start, uint64_t count, size_t depth, SPropertyListValue& value);
  bool ReadDictionary(uint64_t start, uint64_t count, size_t depth, SPropertyListValue& value);
  // True when count bytes from start lie inside the objects' area.
  bool HasBytes(uint64_t start, uint64_t count) const;
  uint64_t BigEndian(uint64_t start, unsigned width) const;
  bool AddPayload(uint64_t bytes);
  bool Fail(std::string problem);

  const uint8_t* m_bytes;
  size_t m_size;
  STrailer m_trailer;
  // Objects being read, to see a reference back to one of them.
  std::vector<bool> m_open;
  size_t m_values = 0;
  uint64_t m_payload = 0;
  std::string m_problem;
};
} // namespace Korva::Audio::AUHost
