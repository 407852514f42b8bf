#pragma once

#include <cstdint>

namespace Korva::Serialization {

// Standard base64 (RFC 4648, "=" padding, no line breaks): the form of byte
// blocks in XML documents and script dictionaries. Returns a new[] text ("" for
// no bytes), or null for null data with a non-zero size.
char* EncodeStandardBase64(const void* data, uint64_t size);

// Name-safe base64: the standard grouping with "." and "_" in place of "+" and
// "/" and no padding, so that any text can become a value name. (The XML data
// object escapes the names it cannot store as they are, for example one that
// starts with a digit.)
char* EncodeBase64(const void* data, uint64_t size);

// Decodes standard base64. The text must be a whole number of 4-character
// groups made of the standard alphabet; "=" may only pad the end of a group
// ("xx==" or "xxx="), and a padded group may stand anywhere in the text. A
// text that breaks these rules decodes to null with size untouched. An empty
// text gives an empty (non-null) array and size 0.
uint8_t* DecodeBase64(const char* text, uint64_t& size);
// As above; size becomes 0 on failure and for a result that does not fit in int.
uint8_t* DecodeBase64(const char* text, int& size);

// Decodes into a buffer of at least GetDecodedBase64Size bytes and returns the
// byte count; 0 for a null, empty or undecodable text (nothing is written then).
uint64_t DecodeBase64Into(void* buffer, const char* text);

// The byte count that length characters of text decode to; 0 for a null text,
// a length of 0 or a text that does not decode.
uint64_t GetDecodedBase64Size(const char* text, uint64_t length);

} // namespace Korva::Serialization
