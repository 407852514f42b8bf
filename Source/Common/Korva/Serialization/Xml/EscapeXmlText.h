#pragma once

namespace Korva::Serialization {

// A new[] copy of text that is safe inside an XML attribute value or text
// and reads back as text: the five markup characters become entities (an "&"
// always becomes "&amp;", also in front of "#x", so a text that holds "&#x41;"
// reads back as those six characters), tab, line feed and carriage return
// become "&#x09;", "&#x0A;" and "&#x0D;", and the control characters that XML
// forbids, like bytes that are not UTF-8, are carried as private-use code
// points (see XmlCodec.h), which RestoreXmlControlCharacters turns back. Null
// for a null or empty text.
char* EscapeXmlText(const char* text);

// A new[] copy of a text read from XML with the control characters that
// EscapeXmlText encoded restored; null for a null text.
char* RestoreXmlControlCharacters(const char* text);

} // namespace Korva::Serialization
