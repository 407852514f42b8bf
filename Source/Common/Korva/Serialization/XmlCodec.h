#pragma once

#include <cstdint>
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

// Quick answers for the plain ASCII names and texts nearly every value has,
// which are stored as they are: true when EncodeName(name), EncodeText(text)
// or EncodeElementText(text) is the input itself. False means "not sure";
// the caller then encodes.
bool IsNameStoredAsIs(std::string_view name);
// The same answer, and when it is true the name's hash (CXmlTree::HashOf)
// from the same pass over its bytes.
bool IsNameStoredAsIs(std::string_view name, uint32_t& hash);
bool IsTextStoredAsIs(std::string_view text);
bool IsElementTextStoredAsIs(std::string_view text);
// IsTextStoredAsIs, and text holds none of the five bytes printed as
// references ('"', '&', '\'', '<', '>'): a value written and printed as it
// is, with a single look at each word.
bool IsTextStoredAndPrintedAsIs(std::string_view text);

} // namespace Korva::Serialization::XmlCodec
