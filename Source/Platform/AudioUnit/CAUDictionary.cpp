/*
 * Writes a dictionary as bytes and reads it back. ToBytes walks the map in key order and appends
 * each entry with the Put helpers; FromBytes takes the same fields in the same order through a
 * CReader, which counts down the input left. New entries gather in a local map that replaces the
 * member once the whole input is accepted.
 */
#include "Platform/AudioUnit/CAUDictionary.h"

#include <cstring>

namespace AU {
namespace {
constexpr uint8_t kMagic[4] = {'A', 'U', 'D', '1'};
// These values are stored in the bytes, so changing one would misread dictionaries saved earlier.
enum EKind : uint8_t
{
  kNumber = 0,
  kText = 1,
  kData = 2,
};

void PutUInt32(CAUDictionary::CData& out, uint32_t value)
{
  // Shifting gives the same order on any processor: 0x01020304 goes out as 04 03 02 01.
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutBytes(CAUDictionary::CData& out, const void* bytes, size_t size)
{
  PutUInt32(out, static_cast<uint32_t>(size));
  const auto* begin = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), begin, begin + size);
}

// Reads from a bounded span; every read fails once past its end.
class CReader
{
public:
  CReader(const uint8_t* data, size_t size) : m_data(data), m_left(size) {}
  bool Take(void* out, size_t size)
  {
    if (size > m_left)
      return false;
    // memcpy must not be given a null pointer, even for zero bytes.
    if (size > 0)
      std::memcpy(out, m_data, size);
    m_data += size;
    m_left -= size;
    return true;
  }
  bool UInt32(uint32_t& value)
  {
    uint8_t bytes[4];
    if (!Take(bytes, 4))
      return false;
    // Each byte is widened before its shift, as a plain int shifted by 24 could reach the sign
    // bit.
    value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
  }
  bool Bytes(std::string& text)
  {
    uint32_t size = 0;
    // UInt32 has already used up the prefix, so m_left counts just what follows. Testing size
    // first keeps a huge claimed length from causing an allocation or a read past the end.
    if (!UInt32(size) || size > m_left)
      return false;
    text.assign(reinterpret_cast<const char*>(m_data), size);
    return Skip(size);
  }
  bool Skip(size_t size)
  {
    if (size > m_left)
      return false;
    m_data += size;
    m_left -= size;
    return true;
  }
  bool AtEnd() const { return m_left == 0; }

private:
  const uint8_t* m_data;
  size_t m_left;
};
} // namespace

CAUDictionary::CData CAUDictionary::ToBytes() const
{
  CData out(kMagic, kMagic + 4);
  PutUInt32(out, static_cast<uint32_t>(m_values.size()));
  for (const auto& [key, value] : m_values)
  {
    PutBytes(out, key.data(), key.size());
    if (const auto* number = std::get_if<int64_t>(&value))
    {
      out.push_back(kNumber);
      // Negative numbers travel as two's complement: -1 becomes two words of 0xFFFFFFFF, low word
      // first.
      const auto bits = static_cast<uint64_t>(*number);
      PutUInt32(out, static_cast<uint32_t>(bits));
      PutUInt32(out, static_cast<uint32_t>(bits >> 32));
    }
    else if (const auto* text = std::get_if<std::string>(&value))
    {
      out.push_back(kText);
      PutBytes(out, text->data(), text->size());
    }
    else
    {
      const auto& data = std::get<CData>(value);
      out.push_back(kData);
      PutBytes(out, data.data(), data.size());
    }
  }
  return out;
}

bool CAUDictionary::FromBytes(const uint8_t* data, size_t size)
{
  m_values.clear();
  CReader reader(data, size);
  uint8_t magic[4];
  uint32_t count = 0;
  // The null test comes before the first Take; making the reader merely stored the pointer.
  if (data == nullptr || !reader.Take(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !reader.UInt32(count))
    return false;
  std::map<std::string, CValue> values;
  // Nothing is reserved from count; if it claims more entries than there are, a read fails and
  // ends the loop.
  for (uint32_t i = 0; i < count; ++i)
  {
    std::string key;
    uint8_t kind = 0;
    // Keys come in ascending order, once each, as the writer puts them:
    // one spelling per dictionary.
    if (!reader.Bytes(key) || !reader.Take(&kind, 1) || (!values.empty() && !(values.rbegin()->first < key)))
      return false;
    switch (kind)
    {
    case kNumber:
    {
      uint32_t low = 0;
      uint32_t high = 0;
      if (!reader.UInt32(low) || !reader.UInt32(high))
        return false;
      values[key] = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
      break;
    }
    case kText:
    {
      std::string text;
      if (!reader.Bytes(text))
        return false;
      values[key] = std::move(text);
      break;
    }
    case kData:
    {
      std::string bytes;
      if (!reader.Bytes(bytes))
        return false;
      values[key] = CData(bytes.begin(), bytes.end());
      break;
    }
    // The size of an unknown kind's value cannot be told, so the rest could not be read either.
    default: return false;
    }
  }
  if (!reader.AtEnd())
    return false;
  m_values = std::move(values);
  return true;
}
} // namespace AU
