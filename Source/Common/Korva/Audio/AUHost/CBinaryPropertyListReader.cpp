/*
 * Decodes a binary property list into a tree of SPropertyListValue. The file holds a signature,
 * the objects, a table of their offsets and a trailer of fixed size, so reading starts at the end:
 * ReadTrailer finds the table and the top object. ReadObject then turns an object number into an
 * offset, and ReadContent decodes what lies there, returning to ReadObject for the members of
 * arrays and dictionaries. Positions and counts come from the file and are checked against the
 * objects' area before the bytes are used. Since objects may be shared, depth, number of values
 * and payload are limited over the whole read.
 */
#include "Korva/Audio/AUHost/CBinaryPropertyListReader.h"

#include <utf8.h>

#include <cstring>
#include <iterator>
#include <set>

namespace Korva::Audio::AUHost {
namespace {
constexpr char kMagic[] = "bplist00";
// One less than sizeof(kMagic), which also counts the terminating NUL that the file does not have.
constexpr size_t kMagicSize = 8;
constexpr size_t kTrailerSize = 32;

std::string Number(uint64_t value)
{
  return std::to_string(value);
}

std::string Hex(unsigned byte)
{
  static const char digits[] = "0123456789abcdef";
  return std::string("0x") + digits[(byte >> 4) & 0xF] + digits[byte & 0xF];
}
} // namespace

bool CBinaryPropertyListReader::IsBinaryPropertyList(const uint8_t* bytes, size_t size)
{
  // The size is tested before memcmp, so a file shorter than the signature is not read past its
  // end.
  return bytes != nullptr && size >= kMagicSize && std::memcmp(bytes, kMagic, kMagicSize) == 0;
}

CBinaryPropertyListReader::SResult CBinaryPropertyListReader::Read(const uint8_t* bytes, size_t size,
                                                                   SPropertyListValue& root)
{
  // Reset first and assigned only on success, so a refused file leaves the root a default value
  // and not a partial tree.
  root = SPropertyListValue();
  if (!IsBinaryPropertyList(bytes, size))
    return {false, "the file does not start as a binary property list (\"bplist00\")"};
  CBinaryPropertyListReader reader(bytes, size);
  SPropertyListValue value;
  // ReadTrailer has to come first: it fills the trailer and the m_open flags that ReadObject works
  // with, and the || keeps topObject from being read before that.
  if (!reader.ReadTrailer() || !reader.ReadObject(reader.m_trailer.topObject, 0, value))
    return {false, reader.m_problem};
  root = std::move(value);
  return {true, {}};
}

bool CBinaryPropertyListReader::ReadTrailer()
{
  // At least 42 bytes: 8 of signature, 1 of object, 1 of offset table and 32 of trailer. This also
  // keeps the subtraction below from wrapping.
  if (m_size < kMagicSize + 1 + 1 + kTrailerSize)
    return Fail("the file is too short for a binary property list");
  const uint64_t trailer = m_size - kTrailerSize;
  m_trailer.offsetSize = m_bytes[trailer + 6];
  m_trailer.referenceSize = m_bytes[trailer + 7];
  m_trailer.objectCount = BigEndian(trailer + 8, 8);
  m_trailer.topObject = BigEndian(trailer + 16, 8);
  m_trailer.offsetTableStart = BigEndian(trailer + 24, 8);
  if (m_trailer.offsetSize < 1 || m_trailer.offsetSize > 8 || m_trailer.referenceSize < 1 ||
      m_trailer.referenceSize > 8)
    return Fail("the trailer gives offsets or references of " + Number(m_trailer.offsetSize) + " and " +
                Number(m_trailer.referenceSize) + " bytes (1 to 8 are possible)");
  if (m_trailer.objectCount == 0 || m_trailer.topObject >= m_trailer.objectCount)
    return Fail("the trailer names object " + Number(m_trailer.topObject) + " of " +
                Number(m_trailer.objectCount) + " as the top one");
  // The table lies between the first object and the trailer.
  if (m_trailer.offsetTableStart < kMagicSize + 1 || m_trailer.offsetTableStart > trailer ||
      m_trailer.objectCount > (trailer - m_trailer.offsetTableStart) / m_trailer.offsetSize)
    return Fail("the offset table of " + Number(m_trailer.objectCount) + " objects at byte " +
                Number(m_trailer.offsetTableStart) + " does not fit the file");
  // The count is bounded by now: each table entry takes at least one byte, so there are fewer
  // flags than the file has bytes. The check above divides the room instead of multiplying the
  // count, as a huge product could wrap and seem to fit.
  m_open.assign(static_cast<size_t>(m_trailer.objectCount), false);
  return true;
}

bool CBinaryPropertyListReader::ReadObject(uint64_t reference, size_t depth, SPropertyListValue& value)
{
  if (reference >= m_trailer.objectCount)
    return Fail("a reference names object " + Number(reference) + " of " + Number(m_trailer.objectCount));
  if (depth > kMaxDepth)
    return Fail("the values nest deeper than " + Number(kMaxDepth) + " levels");
  // m_open marks the objects on the path from the top one down to here, not those seen before. Two
  // entries may therefore share one string object, while an array that reaches itself is refused.
  if (m_open[reference])
    return Fail("object " + Number(reference) + " contains itself");
  // Counts visits, not objects, because sharing multiplies: an array of 10 references to an array
  // of 10 references to one boolean is 3 objects but 1 + 10 + 100 = 111 values.
  if (++m_values > kMaxValues)
    return Fail("the list unfolds into more than " + Number(kMaxValues) + " values");
  // With the table at byte 100 and offsets of 2 bytes, object 3 has its offset in bytes 106 and
  // 107. The entry lies inside the table, since the reference is below objectCount and ReadTrailer
  // checked that the table fits.
  const uint64_t offset =
      BigEndian(m_trailer.offsetTableStart + reference * m_trailer.offsetSize, m_trailer.offsetSize);
  if (offset < kMagicSize || offset >= m_trailer.offsetTableStart)
    return Fail("object " + Number(reference) + " is placed at byte " + Number(offset) +
                ", outside the objects' area");
  m_open[reference] = true;
  const bool read = ReadContent(offset, depth, value);
  // Cleared again so that a later sibling may refer to the same object.
  m_open[reference] = false;
  return read;
}

bool CBinaryPropertyListReader::ReadContent(uint64_t offset, size_t depth, SPropertyListValue& value)
{
  using EKind = SPropertyListValue::EKind;
  // The high half of the marker gives the kind, the low half a width or a count: 0x11 is an
  // integer of 2^1 = 2 bytes, 0x53 an ASCII string of 3 characters. A break in the switch leads to
  // the refusal at the end.
  const uint8_t marker = m_bytes[offset];
  const uint8_t nibble = marker & 0xF;
  uint64_t start = offset + 1;
  uint64_t count = 0;
  switch (marker >> 4)
  {
  case 0x0:
    if (nibble != 0x8 && nibble != 0x9)
      break;
    value.kind = EKind::kBoolean;
    value.boolean = nibble == 0x9;
    return true;
  case 0x1:
    value.kind = EKind::kInteger;
    return nibble <= 4 ? ReadInteger(start, nibble, value.integer)
                       : Fail("an integer at byte " + Number(offset) + " is wider than 16 bytes");
  case 0x2:
    value.kind = EKind::kReal;
    return nibble == 2 || nibble == 3 ? ReadReal(start, nibble, value.real)
                                      : Fail("a real at byte " + Number(offset) + " is not 4 or 8 bytes wide");
  case 0x3:
    if (nibble != 3)
      break;
    // The date stays the plain 8-byte number of the file, in value.real; kind alone tells it from
    // a real.
    value.kind = EKind::kDate;
    return ReadReal(start, 3, value.real);
  case 0x4:
    value.kind = EKind::kData;
    // AddPayload comes last, so it counts only bytes known to exist. When ReadCount or AddPayload
    // fails, its own problem was recorded first and Fail keeps that one, not this message.
    if (!ReadCount(nibble, start, count) || !HasBytes(start, count) || !AddPayload(count))
      return Fail("data at byte " + Number(offset) + " runs past the objects' area");
    value.data.assign(m_bytes + start, m_bytes + start + count);
    return true;
  case 0x5:
    value.kind = EKind::kString;
    return ReadCount(nibble, start, count) && ReadAscii(start, count, value.text);
  case 0x6:
    value.kind = EKind::kString;
    return ReadCount(nibble, start, count) && ReadUtf16(start, count, value.text);
  case 0xA:
    value.kind = EKind::kArray;
    return ReadCount(nibble, start, count) && ReadArray(start, count, depth, value);
  case 0xD:
    value.kind = EKind::kDictionary;
    return ReadCount(nibble, start, count) && ReadDictionary(start, count, depth, value);
  default:
    break;
  }
  return Fail("the object at byte " + Number(offset) + " is of a kind a property list value cannot be (marker " +
              Hex(marker) + ")");
}

bool CBinaryPropertyListReader::ReadCount(uint8_t nibble, uint64_t& start, uint64_t& count)
{
  // Counts 0 to 14 fit the marker. For 15, start moves on past the count object: after marker 0x5F
  // the bytes 0x10 0x14 give power 0 and count 20, and start advances by 2 to the first character.
  if (nibble != 0xF)
  {
    count = nibble;
    return true;
  }
  // A longer count follows as an integer object of 1 to 8 bytes.
  if (!HasBytes(start, 1) || (m_bytes[start] >> 4) != 0x1 || (m_bytes[start] & 0xF) > 3)
    return Fail("the count at byte " + Number(start) + " is no integer of 1 to 8 bytes");
  const unsigned power = m_bytes[start] & 0xF;
  int64_t extended = 0;
  if (!ReadInteger(start + 1, power, extended))
    return false;
  // Possible with 8 bytes only, as narrower integers are read unsigned.
  if (extended < 0)
    return Fail("the count at byte " + Number(start) + " is negative");
  count = static_cast<uint64_t>(extended);
  start += 1 + (uint64_t{1} << power);
  return true;
}

bool CBinaryPropertyListReader::ReadInteger(uint64_t start, unsigned widthPower, int64_t& value)
{
  const unsigned width = 1u << widthPower;
  if (!HasBytes(start, width))
    return Fail("an integer at byte " + Number(start) + " runs past the objects' area");
  if (width <= 8)
  {
    // 1, 2 and 4 bytes are unsigned, 8 bytes two's complement.
    value = static_cast<int64_t>(BigEndian(start, width));
    return true;
  }
  const uint64_t high = BigEndian(start, 8);
  const uint64_t low = BigEndian(start + 8, 8);
  // The upper half may only repeat the sign of the lower one: high 0 with low 5 is 5, and all ones
  // above 0xFFFFFFFFFFFFFFFB is -5. High 0 with the top bit of low set would be 2^63 or more and
  // is refused.
  if (high != ((low >> 63) != 0 ? ~uint64_t{0} : 0))
    return Fail("the integer at byte " + Number(start) + " does not fit 64 bits");
  value = static_cast<int64_t>(low);
  return true;
}

bool CBinaryPropertyListReader::ReadReal(uint64_t start, unsigned widthPower, double& value)
{
  const unsigned width = 1u << widthPower;
  if (!HasBytes(start, width))
    return Fail("a real at byte " + Number(start) + " runs past the objects' area");
  // BigEndian assembles the number by shifts, so the bits are in the machine's own order, and
  // memcpy reinterprets them as floating point without breaking the aliasing rules.
  const uint64_t bits = BigEndian(start, width);
  if (width == 4)
  {
    const auto narrow = static_cast<uint32_t>(bits);
    float single = 0.0f;
    std::memcpy(&single, &narrow, sizeof(single));
    value = single;
  }
  else
    std::memcpy(&value, &bits, sizeof(value));
  return true;
}

bool CBinaryPropertyListReader::ReadReferences(uint64_t start, uint64_t count, std::vector<uint64_t>& references)
{
  const unsigned width = m_trailer.referenceSize;
  // Testing start first keeps the subtraction from wrapping, and the division does the same for
  // count * width. It also bounds the resize below to one reference per byte of the area.
  if (start > m_trailer.offsetTableStart || count > (m_trailer.offsetTableStart - start) / width)
    return Fail("the " + Number(count) + " references at byte " + Number(start) + " run past the objects' area");
  references.resize(static_cast<size_t>(count));
  for (uint64_t index = 0; index < count; ++index)
    references[index] = BigEndian(start + index * width, width);
  return true;
}

bool CBinaryPropertyListReader::ReadAscii(uint64_t start, uint64_t count, std::string& text)
{
  if (!HasBytes(start, count))
    return Fail("the string at byte " + Number(start) + " runs past the objects' area");
  if (!AddPayload(count))
    return false;
  // The result is used as UTF-8, where a byte of 0x80 or above cannot stand for a character by
  // itself.
  for (uint64_t index = 0; index < count; ++index)
    if (m_bytes[start + index] >= 0x80)
      return Fail("the ASCII string at byte " + Number(start) + " holds the byte " + Hex(m_bytes[start + index]));
  text.assign(reinterpret_cast<const char*>(m_bytes + start), static_cast<size_t>(count));
  return true;
}

bool CBinaryPropertyListReader::ReadUtf16(uint64_t start, uint64_t count, std::string& text)
{
  // count is in units of 2 bytes; comparing it with half the file size first keeps count * 2 from
  // wrapping.
  if (count > m_size / 2 || !HasBytes(start, count * 2))
    return Fail("the string at byte " + Number(start) + " runs past the objects' area");
  if (!AddPayload(count * 2))
    return false;
  for (uint64_t index = 0; index < count; ++index)
  {
    uint32_t unit = static_cast<uint32_t>(BigEndian(start + index * 2, 2));
    if (unit >= 0xDC00 && unit <= 0xDFFF)
      return Fail("the UTF-16 string at byte " + Number(start) + " holds a lone low surrogate");
    if (unit >= 0xD800 && unit <= 0xDBFF)
    {
      // The last unit has no successor and gets 0, which the range test below refuses like any
      // other unit that is no low surrogate.
      const uint32_t next = index + 1 < count ? static_cast<uint32_t>(BigEndian(start + (index + 1) * 2, 2)) : 0;
      if (next < 0xDC00 || next > 0xDFFF)
        return Fail("the UTF-16 string at byte " + Number(start) + " holds a lone high surrogate");
      // Each half carries 10 bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // extra step of index then skips the low half.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
      ++index;
    }
    // The unchecked append suffices, as lone surrogates are refused above and a pair cannot exceed
    // 0x10FFFF.
    utf8::unchecked::append(unit, std::back_inserter(text));
  }
  return true;
}

bool CBinaryPropertyListReader::ReadArray(uint64_t start, uint64_t count, size_t depth, SPropertyListValue& value)
{
  std::vector<uint64_t> references;
  if (!ReadReferences(start, count, references))
    return false;
  // Each item is built in place and finished before the next one is added, so its reference is no
  // longer in use when the vector grows.
  for (const uint64_t reference : references)
    if (!ReadObject(reference, depth + 1, value.items.emplace_back()))
      return false;
  return true;
}

bool CBinaryPropertyListReader::ReadDictionary(uint64_t start, uint64_t count, size_t depth,
                                               SPropertyListValue& value)
{
  // All the keys' references, then all the values'.
  std::vector<uint64_t> keys;
  std::vector<uint64_t> values;
  // With start 20, 3 entries and references of 2 bytes, the keys' references fill bytes 20 to 25
  // and the values' begin at 26. The product cannot wrap, because the first call has already found
  // that many bytes to exist.
  if (!ReadReferences(start, count, keys) || !ReadReferences(start + count * m_trailer.referenceSize, count, values))
    return false;
  std::set<std::string> seen;
  for (uint64_t index = 0; index < count; ++index)
  {
    // Read apart from the entries, so that a key of another kind or a repeated one adds nothing to
    // them. Keys count toward the value and payload limits as well.
    SPropertyListValue key;
    if (!ReadObject(keys[index], depth + 1, key))
      return false;
    if (key.kind != SPropertyListValue::EKind::kString)
      return Fail("a dictionary key (object " + Number(keys[index]) + ") is not a string");
    if (!seen.insert(key.text).second)
      return Fail("the key \"" + key.text + "\" is repeated");
    // The set holds its own copy of the text, so the key can be moved from here.
    auto& entry = value.entries.emplace_back(std::move(key.text), SPropertyListValue());
    if (!ReadObject(values[index], depth + 1, entry.second))
      return false;
  }
  return true;
}

bool CBinaryPropertyListReader::HasBytes(uint64_t start, uint64_t count) const
{
  // Objects end where the offset table begins. Comparing count with the room left avoids start +
  // count, which could wrap for a huge count.
  return start <= m_trailer.offsetTableStart && count <= m_trailer.offsetTableStart - start;
}

// Checks no bounds, so callers must have done it. Width is at most 8, beyond which the leading
// bytes would be shifted out; the bytes 0x01 0x2C give 300.
uint64_t CBinaryPropertyListReader::BigEndian(uint64_t start, unsigned width) const
{
  uint64_t value = 0;
  for (unsigned index = 0; index < width; ++index)
    value = (value << 8) | m_bytes[start + index];
  return value;
}

// The sum runs over the whole read, and a string reached through two references counts twice, as
// it is copied twice.
bool CBinaryPropertyListReader::AddPayload(uint64_t bytes)
{
  m_payload += bytes;
  if (m_payload > kMaxPayloadBytes)
    return Fail("the list unfolds into more than " + Number(kMaxPayloadBytes) + " bytes of strings and data");
  return true;
}

bool CBinaryPropertyListReader::Fail(std::string problem)
{
  // The innermost check fails first and knows the most, so messages from callers further out do
  // not replace it.
  if (m_problem.empty())
    m_problem = std::move(problem);
  return false;
}
} // namespace Korva::Audio::AUHost
