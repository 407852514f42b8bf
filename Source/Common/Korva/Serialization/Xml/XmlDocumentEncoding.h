#pragma once

#include <string>
#include <string_view>

// Documents made on other machines come in every encoding XML allows: a
// Windows editor saves "Unicode" as UTF-16 with a byte order mark, older
// tools write Latin-1 or windows-1252 and say so in the XML declaration.
// The parser reads UTF-8 only, so a document file is brought to UTF-8 first,
// detected as an XML processor does (libxml2 is the model): the byte order
// mark, else the first bytes ("<?" in UTF-16 without a mark), else the
// declaration's encoding; a document naming none is UTF-8.
namespace Korva::Serialization::XmlDocumentEncoding {

// The encoding named in the XML declaration that opens text (after a UTF-8
// byte order mark); "" when there is no declaration or it names none.
std::string_view DeclaredEncoding(std::string_view text);

// Converts document, the bytes of a file, into UTF-8 in place; a converted
// document's declaration then names "UTF-8", so a copy saved from it says
// what it holds. A UTF-8 document, or one naming no encoding, is left as it
// is (whether it is valid UTF-8 is the loader's check). False, with why in
// problem and document unchanged, for an encoding this program does not read
// and for bytes that are not text in the document's encoding.
[[nodiscard]] bool ConvertToUtf8(std::string& document, std::string& problem);

} // namespace Korva::Serialization::XmlDocumentEncoding
