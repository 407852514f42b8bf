#include <Korva/Serialization/Xml/XmlCharacterRules.h>

#include <Korva/CoreUtilities/TextFunctions.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace Korva::Serialization {
namespace {

bool IsXmlCharacter(uint32_t c)
{
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether any of the eight bytes of word is below 0x20 or from 0x80 up; a
// word of printable ASCII needs no closer look.
bool HasByteOutsidePrintableAscii(uint64_t word)
{
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  return ((word - 0x20 * kOnes) | word) & kHighBits;
}

// No byte of the text is a forbidden control character, and no sequence
// encodes U+FFFE or U+FFFF (EF BF BE, EF BF BF). Eight bytes a step while
// they are printable ASCII.
bool HoldsOnlyXmlCharacters(std::string_view text)
{
  for (size_t i = 0; i < text.size(); ++i)
  {
    uint64_t word = 0;
    if (i + 8 <= text.size() && (std::memcpy(&word, text.data() + i, sizeof word), !HasByteOutsidePrintableAscii(word)))
    {
      i += 7;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
      return false;
    if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE)
      return false;
  }
  return true;
}

// The reference starting at the "&" at position: true, with position past
// its ";", for "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" or a character
// reference to an XML character. Each byte is looked at once.
bool SkipReference(std::string_view text, size_t& position)
{
  size_t p = position + 1;
  if (p < text.size() && text[p] == '#')
  {
    const bool hexadecimal = p + 1 < text.size() && text[p + 1] == 'x';
    p += hexadecimal ? 2 : 1;
    const size_t digitsStart = p;
    uint32_t value = 0;
    for (; p < text.size(); ++p)
    {
      const int digit = hexadecimal ? CoreUtilities::HexDigitValue(text[p])
                                    : (text[p] >= '0' && text[p] <= '9' ? text[p] - '0' : -1);
      if (digit < 0)
        break;
      // Saturates past the largest code point, so that no length overflows.
      value = value > 0x10FFFF ? value : value * (hexadecimal ? 16u : 10u) + static_cast<uint32_t>(digit);
    }
    if (p == digitsStart || p >= text.size() || text[p] != ';' || !IsXmlCharacter(value))
      return false;
    position = p + 1;
    return true;
  }
  for (const std::string_view entity : {"amp;", "lt;", "gt;", "quot;", "apos;"})
  {
    if (text.substr(p, entity.size()) == entity)
    {
      position = p + entity.size();
      return true;
    }
  }
  return false;
}

size_t SkipPast(std::string_view text, size_t position, std::string_view terminator)
{
  const size_t found = text.find(terminator, position);
  return found == std::string_view::npos ? text.size() : found + terminator.size();
}

// The bytes the scans stop at: everything else is passed without a look.
constexpr std::array<bool, 256> MakeStops(std::initializer_list<unsigned char> bytes)
{
  std::array<bool, 256> stops{};
  for (const unsigned char c : bytes)
    stops[c] = true;
  return stops;
}

// Inside an attribute value, inside a start tag, and between tags.
constexpr std::array<bool, 256> kValueStops = MakeStops({'"', '\'', '<', '&'});
constexpr std::array<bool, 256> kTagStops = MakeStops({'"', '\'', '>'});
constexpr std::array<bool, 256> kContentStops = MakeStops({'<', '&'});

// The start tag at position ("<" and a name): true, with position past its
// ">", when its attribute values hold no "<" and only valid references.
bool SkipStartTag(std::string_view text, size_t& position)
{
  char quote = 0;
  size_t p = position + 1;
  while (p < text.size())
  {
    const char c = text[p];
    if (!(quote != 0 ? kValueStops : kTagStops)[static_cast<unsigned char>(c)])
    {
      ++p;
      continue;
    }
    if (quote == 0)
    {
      if (c == '>')
        break;
      if (c == '"' || c == '\'')
        quote = c;
      ++p;
    }
    else if (c == quote)
    {
      quote = 0;
      ++p;
    }
    else if (c == '<')
      return false;
    else if (c == '&')
    {
      if (!SkipReference(text, p))
        return false;
    }
    else
      ++p;
  }
  position = p < text.size() ? p + 1 : p;
  return true;
}

bool IsSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The end tag at position: true, with position past its ">", when it is
// "</", a name and white space. tinyxml2 reads attributes from an end tag
// that goes on, and takes one ending in "/>" for an empty element, whose
// values no check here has looked at; XML has no such tag.
bool SkipEndTag(std::string_view text, size_t& position)
{
  size_t p = position + 2;
  while (p < text.size() && !IsSpace(text[p]) && text[p] != '>' && text[p] != '/' && text[p] != '=' &&
         text[p] != '"' && text[p] != '\'' && text[p] != '<')
    ++p;
  while (p < text.size() && IsSpace(text[p]))
    ++p;
  if (p < text.size() && text[p] != '>')
    return false;
  position = p < text.size() ? p + 1 : p;
  return true;
}

} // namespace

bool KeepsXmlCharacterRules(std::string_view text)
{
  if (!HoldsOnlyXmlCharacters(text))
    return false;
  size_t position = 0;
  while (position < text.size())
  {
    const char c = text[position];
    if (c == '&')
    {
      if (!SkipReference(text, position))
        return false;
      continue;
    }
    if (c != '<')
    {
      ++position;
      while (position < text.size() && !kContentStops[static_cast<unsigned char>(text[position])])
        ++position;
      continue;
    }
    const std::string_view rest = text.substr(position);
    if (rest.starts_with("<!--"))
      position = SkipPast(text, position + 4, "-->");
    else if (rest.starts_with("<![CDATA["))
      position = SkipPast(text, position, "]]>");
    else if (rest.starts_with("<?"))
      position = SkipPast(text, position, "?>");
    else if (rest.starts_with("</"))
    {
      if (!SkipEndTag(text, position))
        return false;
    }
    else if (rest.starts_with("<!"))
      position = SkipPast(text, position, ">");
    else if (!SkipStartTag(text, position))
      return false;
  }
  return true;
}

} // namespace Korva::Serialization
