#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Korva::Platform {
// Unicode services of the desktop's string layer, over ICU: ICU is the one
// library here that does all three jobs the drawing layer needs, canonical
// precomposition, case mapping by the user's locale with the full (one to
// many) mappings ("straße" upper-cases to "STRASSE", Turkish dotted i), and
// grapheme cluster boundaries.

// An array-new'ed copy of the UTF-8 text in normalization form NFC. Null for a
// null text or one that is not valid UTF-8; "" when the result cannot be
// encoded back.
char* CreatePrecomposedUTF8(const char* text);

// Array-new'ed copies of the UTF-8 text in upper or lower case by the rules of
// the user's locale. A text that is not valid UTF-8 is copied unchanged. Null
// gives null.
char* CreateUpperCaseUTF8(const char* text);
char* CreateLowerCaseUTF8(const char* text);

// The byte offset at which the last user-perceived character (grapheme
// cluster) of the first length bytes of the text begins: cutting the text
// there removes one whole character. 0 for an empty range. Ill-formed bytes
// count as characters of their own.
int GetPreviousCharacterBoundary(const char* text, int length);

// The largest character boundary not after length (length itself when it is
// one, 0 at the least).
int GetCharacterBoundaryAtOrBefore(const char* text, int length);

// The length of the well-formed UTF-8 sequence at the start of the size bytes
// of data (shortest form, no surrogates, at most U+10FFFF), 0 when there is
// none there (size 0 included).
size_t GetUTF8SequenceLength(const unsigned char* data, size_t size);

// The text with each byte that starts no well-formed sequence replaced by
// U+FFFD: a file name may hold any bytes, and what shows it (a drawing
// library that refuses ill-formed text outright) needs UTF-8.
std::string ReplaceIllFormedUTF8(std::string_view text);
} // namespace Korva::Platform
