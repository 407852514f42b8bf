#pragma once

#include <Korva/Serialization/Xml/XmlNameHash.h>
#include <Korva/Serialization/Xml/XmlWordChecks.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// How texts and names pass through XML documents unharmed.
//
// XML 1.0 forbids most control characters even as character references, its
// parsers fold a carriage return into a line feed, and a document must be
// UTF-8. Such content is carried as private-use code points: a control
// character c (tab and line feed aside) becomes U+E000 + c, a byte that is
// not part of valid UTF-8 (and each byte of U+FFFE and U+FFFF) becomes
// U+E000 + the byte, and a text's own U+E000..U+E0FF is kept by prefixing it
// with U+E000. Decoding undoes exactly that, so any byte string survives.
//
// Names that are not XML names (a leading digit, a space, a colon, ...) have
// each offending byte written as "_xHH_"; a name's own "_xHH_" run is kept by
// writing its underscore as "_x5F_". Valid names stay as they are.
namespace Korva::Serialization::XmlCodec {

// The form of text inside a document; the control characters listed in keep
// stay as they are (tab and line feed survive a document round trip).
std::string EncodeText(std::string_view text, std::string_view keep = "\t\n");
std::string DecodeText(std::string_view text);
// The form of a text that is the whole content of an element. A parser drops
// a text of white space only, so its first character is carried as a
// marker like a control character; DecodeText undoes it.
std::string EncodeElementText(std::string_view text);
// Whether DecodeText would change text (saves a copy on the common path).
bool NeedsDecoding(std::string_view text);

// The element or attribute name under which name is stored; empty for an
// empty name, which cannot be stored.
std::string EncodeName(std::string_view name);
// The name that EncodeName stored as name: each "_xHH_" run becomes its
// byte again.
std::string DecodeName(std::string_view name);
// Whether name is a Name of XML 1.0 (fifth edition): valid UTF-8 whose code
// points are name characters, the first a name start character; colons, as
// in prefixed names, count as name start characters.
bool IsXmlName(std::string_view name);

// Quick answers for the plain ASCII names and texts nearly every value has,
// which are stored as they are: true when EncodeName(name), EncodeText(text)
// or EncodeElementText(text) is the input itself. False means "not sure";
// the caller then encodes.
bool IsNameStoredAsIs(std::string_view name);
bool IsTextStoredAsIs(std::string_view text);
bool IsElementTextStoredAsIs(std::string_view text);
// IsTextStoredAsIs, and text holds none of the five bytes printed as
// references ('"', '&', '\'', '<', '>'), looked at byte by byte.
bool IsEachByteStoredAndPrintedAsIs(std::string_view text);

// The looks of the write road, inline there: each byte is looked at in a
// word, and a word the quick look is unsure of has the plain look decide.
//
// IsEachByteStoredAndPrintedAsIs: a value written and printed as it is.
inline bool IsTextStoredAndPrintedAsIs(std::string_view text)
{
  const char* bytes = text.data();
  const size_t size = text.size();
  auto load = [bytes](size_t at, auto word) {
    std::memcpy(&word, bytes + at, sizeof word);
    return static_cast<uint64_t>(word);
  };
  bool plain = true;
  if (size >= 8)
  {
    // Whole words, the last one overlapping the one before.
    for (size_t i = 0; plain && i + 8 <= size; i += 8)
      plain = XmlWordChecks::IsPlainTextWord(load(i, uint64_t{}));
    plain = plain && XmlWordChecks::IsPlainTextWord(load(size - 8, uint64_t{}));
  }
  else if (size >= 4)
    plain = XmlWordChecks::IsPlainTextWord(load(0, uint32_t{}) | (load(size - 4, uint32_t{}) << 32));
  else
    plain = XmlWordChecks::IsPlainTextWord(XmlWordChecks::ShortTextWord(bytes, size, 'a'));
  return plain || IsEachByteStoredAndPrintedAsIs(text);
}

// IsNameStoredAsIs, and when it is true the name's hash (CXmlTree::HashOf)
// from the same pass over its bytes.
inline bool IsNameStoredAsIs(std::string_view name, uint32_t& hash)
{
  if (name.empty() || !XmlWordChecks::IsNameStartByte(name[0]))
    return false;
  uint64_t underscores = 0;
  // The hash looks at the words of names from 4 bytes on.
  if (name.size() < 4 &&
      !XmlWordChecks::IsWordOfNameBytes(XmlWordChecks::ShortTextWord(name.data(), name.size(), 'a'), underscores))
    return false;
  if (!XmlNameHash::HashWords(name, hash, [&underscores](uint64_t word) {
        return XmlWordChecks::IsWordOfNameBytes(word, underscores);
      }))
    return false;
  // An underscore may start an escape, which the plain look finds.
  return underscores == 0 || IsNameStoredAsIs(name);
}

} // namespace Korva::Serialization::XmlCodec
