#pragma once

#include "Korva/Core/Text/CCharString.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Korva::CoreUtilities {

// Null-safe helpers on NUL-terminated texts. Indices are 32-bit and -1 means
// not found. Case changes act on bytes.

bool IsNullOrEmpty(const char* text);
// strlen, 0 for null.
int SafeLength(const char* text);
// Two nulls are equal, null and non-null are not.
bool StringsEqual(const char* a, const char* b);
bool StringsEqualN(const char* a, const char* b, std::size_t n);
// Non-overlapping occurrences, left to right; 0 for null or an empty pattern.
int CountOccurrences(const char* text, const char* pattern);
// 0 for null text or c = NUL.
int CountChar(const char* text, char c);
// Array-new'ed copy (free with array delete); null gives null.
char* DuplicateString(const char* text);
// owned becomes a new copy of text (null stays null) and the old text is
// freed; nothing when text is owned itself.
void SetOwnedString(char*& owned, const char* text);
const char* GetNonNullString(const char* text);
void CapitalizeFirst(char* text);
void MakeUpper(char* text);

// First c at or after start; the terminator takes part (searching NUL gives
// the length). -1 for null text, a start beyond the length, or none.
int FindChar(const char* text, char c, int start = 0);
// First occurrence of pattern beginning at or after start; -1 when start is
// not below the length (also for null text) or when none.
int FindString(const char* text, const char* pattern, int start = 0);
// First character of chars at or after start, or the length when none; -1
// when start is not below the length.
int FindFirstOf(const char* text, const char* chars, int start = 0);
// Last c at or before start; a start below 1 or beyond the length searches
// from the terminator position down. -1 for null text or none.
int ReverseFindChar(const char* text, char c, int start = -1);
int CommonPrefixLength(const char* a, const char* b);

// Number of characters consumed, 0 when nothing was parsed (out untouched for
// null text). ParseInt truncates the strtol value to 32 bits; ParseDouble
// reads in the "C" locale whatever the process locale.
int ParseInt(const char* text, int& out, int base = 10);
int ParseDouble(const char* text, double& out);
// Value of a hexadecimal digit of either case, -1 for any other character.
int HexDigitValue(char c);
// The two upper-case hexadecimal digits of byte, high digit first.
void AppendHexByte(std::string& out, unsigned char byte);

// Glob match: '*' any run, '?' exactly one character. Text and pattern end at
// their NUL or at the first terminator character. Without caseSensitive only
// 'A'..'Z' fold to 'a'..'z'.
bool WildcardMatch(const char* text, const char* pattern, bool caseSensitive = true, char terminator = '\0');
bool HasWildcards(const char* text);
// True when item is a whole element of the separated list.
bool IsInList(const char* item, const char* list, char separator);
// The non-empty elements of a separated list, in order.
std::vector<std::string> SplitNonEmpty(const std::string& list, char separator);
// 'A'..'Z' fold to 'a'..'z'; other bytes stay.
std::string ToLowerASCII(std::string text);

// Rewrites text, which matches fromPattern, into the shape of toPattern: the
// runs captured by the wildcards of fromPattern fill those of toPattern in
// order. With singleCharacterFields an empty field between two wildcards
// captures one character.
Korva::Core::CCharString SubstituteWildcards(const char* text, const Korva::Core::CCharString& fromPattern,
                                             const Korva::Core::CCharString& toPattern, char wildcard = '*',
                                             bool singleCharacterFields = false);

} // namespace Korva::CoreUtilities
