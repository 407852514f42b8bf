#pragma once

#include <string_view>

namespace Korva::Serialization {

// Whether a document's text keeps the character rules of XML 1.0 that the
// XML parser does not enforce: no control character but tab, line feed and
// carriage return, no U+FFFE or U+FFFF, every "&" the start of one of the
// five predefined entities or of a character reference to a character XML
// allows (so no "&#0;"), no "<" inside an attribute value, and nothing but
// white space after the name of an end tag (tinyxml2 would read attributes
// there). Comments, CDATA sections, processing instructions and
// declarations are skipped except for the character rule. What the parser
// takes otherwise may read wrong (a bare "&" after a reference reads stale
// bytes) or save to a file other XML readers refuse. text must be UTF-8.
bool KeepsXmlCharacterRules(std::string_view text);

} // namespace Korva::Serialization
