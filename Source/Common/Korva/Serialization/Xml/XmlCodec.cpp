/*
 * Encodes text and names so that XML can carry them, and decodes them again. In text, a byte XML
 * cannot hold becomes a three-byte private-use marker, written by EncodeText and read by
 * DecodeText; in names, it becomes an _xHH_ escape, written by EncodeName and read by DecodeName.
 * The StoredAsIs checks find input that needs no encoding without building a string. They may
 * refuse input that would come out unchanged, but must not accept input an encoder would alter.
 */
#include <Korva/Serialization/Xml/XmlCodec.h>
#include <Korva/Serialization/Xml/XmlWordChecks.h>

#include <Korva/CoreUtilities/TextFunctions.h>

#include <utf8.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace Korva::Serialization::XmlCodec {
namespace {

// Marker x (0..0xFF) is the code point U+E000 + x: EE, 80 | (x >> 6), 80 | (x & 3F).
constexpr unsigned char kMarkerLead = 0xEE;

// The limits on the second byte keep the offset within 0 to 0xFF: EE 80 8A gives 0x0A and EE 83 BF
// gives 0xFF. An index at or past the end gives false, which DecodeText relies on when it looks
// past a prefix.
bool IsMarkerAt(std::string_view text, size_t index, unsigned& offset)
{
  if (index + 2 >= text.size() || static_cast<unsigned char>(text[index]) != kMarkerLead)
    return false;
  const auto second = static_cast<unsigned char>(text[index + 1]);
  const auto third = static_cast<unsigned char>(text[index + 2]);
  if (second < 0x80 || second > 0x83 || third < 0x80 || third > 0xBF)
    return false;
  offset = ((second & 0x03u) << 6) | (third & 0x3Fu);
  return true;
}

void AppendMarker(std::string& out, unsigned offset)
{
  out += static_cast<char>(kMarkerLead);
  out += static_cast<char>(0x80 | (offset >> 6));
  out += static_cast<char>(0x80 | (offset & 0x3F));
}

// The length of the valid UTF-8 sequence at index (its code point in
// codePoint), or 0 when the bytes there are not one.
size_t ValidSequenceAt(std::string_view text, size_t index, uint32_t& codePoint)
{
  const auto lead = static_cast<unsigned char>(text[index]);
  const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || index + length > text.size())
    return 0;
  const auto first = text.begin() + static_cast<std::ptrdiff_t>(index);
  const auto last = first + static_cast<std::ptrdiff_t>(length);
  // Also refuses overlong forms and surrogates, which the length alone does not show; the
  // unchecked decoding below needs this check first.
  if (!utf8::is_valid(first, last))
    return 0;
  auto position = first;
  codePoint = utf8::unchecked::next(position);
  return length;
}

// XML's name start characters without the colon: EncodeName therefore escapes a colon, and
// IsXmlName has to admit it by itself.
bool IsNameStartCodePoint(uint32_t c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameCodePoint(uint32_t c)
{
  return IsNameStartCodePoint(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// "_xHH_" at index: the form of an escaped byte.
bool IsEscapeAt(std::string_view name, size_t index)
{
  return index + 4 < name.size() && name[index] == '_' && name[index + 1] == 'x' &&
         CoreUtilities::HexDigitValue(name[index + 2]) >= 0 && CoreUtilities::HexDigitValue(name[index + 3]) >= 0 &&
         name[index + 4] == '_';
}

void AppendEscapedByte(std::string& out, unsigned char byte)
{
  out += "_x";
  CoreUtilities::AppendHexByte(out, byte);
  out += '_';
}

} // namespace

std::string EncodeText(std::string_view text, std::string_view keep)
{
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();)
  {
    const auto byte = static_cast<unsigned char>(text[i]);
    uint32_t codePoint = 0;
    const size_t length = ValidSequenceAt(text, i, codePoint);
    if (length == 0)
    {
      // Only one byte is passed, so a valid character right after it is kept: C3 28 becomes the
      // marker EE 83 83 and a plain parenthesis.
      AppendMarker(out, byte); // a byte of no valid sequence
      ++i;
      continue;
    }
    if (codePoint < 0x20 && keep.find(static_cast<char>(byte)) == std::string_view::npos)
    {
      AppendMarker(out, byte);
    }
    else if (codePoint == 0xFFFE || codePoint == 0xFFFF)
    {
      // Valid UTF-8 but forbidden in XML, so each of the three bytes gets its own marker.
      for (size_t k = 0; k < length; ++k)
        AppendMarker(out, static_cast<unsigned char>(text[i + k]));
    }
    else
    {
      // Without this prefix DecodeText would turn the character into a byte: U+E041 would read
      // back as the letter A. It is written as EE 80 80 EE 81 81.
      if (codePoint >= 0xE000 && codePoint <= 0xE0FF)
        AppendMarker(out, 0); // the text's own marker code point
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string EncodeElementText(std::string_view text)
{
  std::string out = EncodeText(text);
  if (out.empty() || out.find_first_not_of(" \t\n") != std::string::npos)
    return out;
  std::string marked;
  marked.reserve(out.size() + 2);
  // A parser may drop text that is all white space; a marker in place of the first character
  // prevents that, and DecodeText undoes it. Two spaces become EE 80 A0 and a space.
  AppendMarker(marked, static_cast<unsigned char>(out[0]));
  marked.append(out, 1);
  return marked;
}

bool NeedsDecoding(std::string_view text)
{
  unsigned offset = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (IsMarkerAt(text, i, offset))
      return true;
  return false;
}

std::string DecodeText(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();)
  {
    unsigned offset = 0;
    if (!IsMarkerAt(text, i, offset))
    {
      out += text[i++];
      continue;
    }
    unsigned next = 0;
    if (offset != 0)
    {
      out += static_cast<char>(offset);
      i += 3;
    }
    else if (IsMarkerAt(text, i + 3, next))
    {
      // The prefix goes and the marker after it is copied undecoded. Both are passed in one step,
      // or the second would be taken for a byte in the next round.
      out.append(text.substr(i + 3, 3));
      i += 6;
    }
    else
    {
      out.append(text.substr(i, 3)); // a lone prefix: kept as it is
      i += 3;
    }
  }
  return out;
}

std::string EncodeName(std::string_view name)
{
  std::string out;
  out.reserve(name.size());
  // A name that is not UTF-8 has each of its non-ASCII bytes escaped.
  const bool validUtf8 = utf8::is_valid(name.begin(), name.end());
  bool first = true;
  for (auto position = name.begin(); position != name.end(); first = false)
  {
    const size_t index = static_cast<size_t>(position - name.begin());
    auto next = position;
    uint32_t codePoint = static_cast<unsigned char>(*position);
    if (validUtf8)
      codePoint = utf8::unchecked::next(next);
    else
      ++next;
    // In a name that is not UTF-8, codePoint is just a byte, and E9 would pass for the letter
    // U+00E9 without the validUtf8 test.
    const bool allowed =
        (codePoint < 0x80 || validUtf8) && (first ? IsNameStartCodePoint(codePoint) : IsNameCodePoint(codePoint));
    // A name that already holds the form of an escape has that underscore escaped, so DecodeName
    // gives back _x41_ and not A.
    if (!allowed || IsEscapeAt(name, index))
      for (auto byte = position; byte != next; ++byte)
        AppendEscapedByte(out, static_cast<unsigned char>(*byte));
    else
      out.append(position, next);
    position = next;
  }
  return out;
}

std::string DecodeName(std::string_view name)
{
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();)
  {
    if (IsEscapeAt(name, i))
    {
      out += static_cast<char>(CoreUtilities::HexDigitValue(name[i + 2]) * 16 +
                               CoreUtilities::HexDigitValue(name[i + 3]));
      // Passes the closing underscore too, so it cannot also open an escape: _x41_x42_ decodes to
      // Ax42_.
      i += 5;
    }
    else
      out += name[i++];
  }
  return out;
}

// Looser than what EncodeName leaves alone: a colon is accepted in any place, and so is a part of
// the form _x41_.
bool IsXmlName(std::string_view name)
{
  if (name.empty() || !utf8::is_valid(name.begin(), name.end()))
    return false;
  bool first = true;
  for (auto position = name.begin(); position != name.end(); first = false)
  {
    const uint32_t codePoint = utf8::unchecked::next(position);
    if (codePoint != ':' && !(first ? IsNameStartCodePoint(codePoint) : IsNameCodePoint(codePoint)))
      return false;
  }
  return true;
}

namespace {

// What an ASCII byte may be in a name kept as it is: the start of the name,
// or a later character.
enum : uint8_t
{
  kNameStart = 1,
  kNameLater = 2,
  // A later character that is no underscore, so no start of an escape.
  kPlainLater = 4,
};

// Bytes left at 0, the colon and everything from 0x80 up among them, make IsNameStoredAsIs refuse
// the name.
constexpr std::array<uint8_t, 256> MakeNameBytes()
{
  std::array<uint8_t, 256> bytes{};
  for (int c = 'A'; c <= 'Z'; ++c)
    bytes[c] = kNameStart | kNameLater | kPlainLater;
  for (int c = 'a'; c <= 'z'; ++c)
    bytes[c] = kNameStart | kNameLater | kPlainLater;
  for (int c = '0'; c <= '9'; ++c)
    bytes[c] = kNameLater | kPlainLater;
  bytes['_'] = kNameStart | kNameLater;
  bytes['-'] = kNameLater | kPlainLater;
  bytes['.'] = kNameLater | kPlainLater;
  return bytes;
}

constexpr std::array<uint8_t, 256> kNameBytes = MakeNameBytes();

} // namespace

bool IsNameStoredAsIs(std::string_view name)
{
  if (name.empty() || (kNameBytes[static_cast<unsigned char>(name[0])] & kNameStart) == 0)
    return false;
  // Escapes are looked for only where an underscore is. The loop leaves at
  // the first byte that is no name character, which also keeps compilers
  // from unrolling it into vector code far slower for short names.
  uint8_t all = kNameLater | kPlainLater;
  for (const char c : name)
  {
    all &= kNameBytes[static_cast<unsigned char>(c)];
    if ((all & kNameLater) == 0)
      return false;
  }
  // kPlainLater is gone from all once a byte was an underscore. The name gain_x2 passes the
  // search, a_x41_ does not.
  if ((all & kPlainLater) == 0)
    for (size_t i = 0; i < name.size(); ++i)
      if (name[i] == '_' && IsEscapeAt(name, i))
        return false;
  return true;
}

bool IsTextStoredAsIs(std::string_view text)
{
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8)
  {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (XmlWordChecks::HasByteOutsidePrintableAscii(word))
      break;
  }
  // A word with a tab or line feed also ends the loop above, though both are allowed, so the bytes
  // from there on are judged one by one.
  for (; i < text.size(); ++i)
  {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte >= 0x80)
      return false;
  }
  return true;
}

namespace {

bool IsReferencedByte(char c)
{
  return c == '"' || c == '&' || c == '\'' || c == '<' || c == '>';
}

} // namespace

// Stricter than IsTextStoredAsIs, as it also refuses the five characters printed as references:
// a&b passes there and fails here. An empty text passes.
bool IsEachByteStoredAndPrintedAsIs(std::string_view text)
{
  for (const char c : text)
  {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte >= 0x80 || IsReferencedByte(c))
      return false;
  }
  return true;
}

// Mirrors EncodeElementText, which marks the first character of a text that is all white space and
// returns an empty text unchanged.
bool IsElementTextStoredAsIs(std::string_view text)
{
  return IsTextStoredAsIs(text) && (text.empty() || text.find_first_not_of(" \t\n") != std::string_view::npos);
}

} // namespace Korva::Serialization::XmlCodec
