#pragma once

#include <string>
#include <string_view>

// How texts and names pass through XML documents unharmed.
//
// XML 1.0 forbids most control characters even as character references, and
// its parsers fold a carriage return into a line feed, so such characters are
// carried as private-use code points: control character c (U+0001..U+001F,
// tab and line feed aside) becomes U+E000 + c, and a text's own U+E000..U+E01F
// is kept by prefixing it with U+E000. Decoding undoes exactly that.
//
// Names that are not XML names (a leading digit, a space, a colon, ...) have
// each offending byte written as "_xHH_"; a name's own "_xHH_" run is kept by
// writing its underscore as "_x5F_". Valid names stay as they are.
namespace Korva::Serialization::XmlCodec {

// Whether text is valid UTF-8 made of characters that XML can carry once
// control characters are encoded (no U+FFFE or U+FFFF).
bool IsStorableText(std::string_view text);

// Control characters to private-use code points, except those listed in
// keep: tab and line feed survive a document round trip as they are.
std::string EncodeText(std::string_view text, std::string_view keep = "\t\n");
std::string DecodeText(std::string_view text);
// Whether DecodeText would change text (saves a copy on the common path).
bool NeedsDecoding(std::string_view text);

// The element or attribute name under which name is stored; empty for an
// empty name, which cannot be stored.
std::string EncodeName(std::string_view name);

} // namespace Korva::Serialization::XmlCodec
