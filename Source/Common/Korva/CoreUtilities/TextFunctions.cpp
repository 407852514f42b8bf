/*
 * Implements text helpers that accept null pointers and report positions as int, and builds
 * wildcard matching and rewriting on top of them. The small functions carry the larger ones:
 * SubstituteWildcards walks its text with FindString, and the matcher turns null into an empty
 * text through GetNonNullString. Parsing reads numbers through the shared "C" locale, while
 * CapitalizeFirst and MakeUpper call toupper and so follow the current locale. The functions keep
 * no state between calls, and memory from DuplicateString passes to the caller.
 */
#include "Korva/CoreUtilities/TextFunctions.h"

#include <algorithm>

#include "Korva/Core/Text/CCharStringTokenizer.h"
#include "Korva/CoreUtilities/ThreadCLocale.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Korva::CoreUtilities {

using Korva::Core::CCharString;
using Korva::Core::CCharStringTokenizer;

bool IsNullOrEmpty(const char* text)
{
  return text == nullptr || *text == '\0';
}

int SafeLength(const char* text)
{
  return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

bool StringsEqual(const char* a, const char* b)
{
  // With at least one null, comparing the pointers gives true only when both are null, and strcmp
  // never sees a null.
  if (a == nullptr || b == nullptr)
    return a == b;
  return std::strcmp(a, b) == 0;
}

bool StringsEqualN(const char* a, const char* b, std::size_t n)
{
  if (a == nullptr || b == nullptr)
    return a == b;
  return std::strncmp(a, b, n) == 0;
}

int CountOccurrences(const char* text, const char* pattern)
{
  // An empty pattern must stop here: strstr would find it at once and the loop, stepping by a
  // length of 0, would never end.
  if (text == nullptr || IsNullOrEmpty(pattern))
    return 0;
  const std::size_t patternLength = std::strlen(pattern);
  int count = 0;
  // Stepping by the whole pattern keeps matches apart: "aa" in "aaaa" counts 2, not 3.
  for (const char* found = std::strstr(text, pattern); found != nullptr;
       found = std::strstr(found + patternLength, pattern))
    ++count;
  return count;
}

int CountChar(const char* text, char c)
{
  if (text == nullptr || c == '\0')
    return 0;
  int count = 0;
  for (; *text != '\0'; ++text)
  {
    if (*text == c)
      ++count;
  }
  return count;
}

char* DuplicateString(const char* text)
{
  if (text == nullptr)
    return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

// owned must be null or come from array new, since it is freed with delete[]. If the allocation
// throws, owned still holds its old text.
void SetOwnedString(char*& owned, const char* text)
{
  if (text == owned)
    return;
  // Copy before freeing: text may lie inside the owned one.
  char* copy = DuplicateString(text);
  delete[] owned;
  owned = copy;
}

const char* GetNonNullString(const char* text)
{
  return text != nullptr ? text : "";
}

void CapitalizeFirst(char* text)
{
  // toupper is defined only for unsigned char values and EOF, so a byte above 127 in a signed char
  // must be converted first.
  if (text != nullptr && *text != '\0')
    *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

void MakeUpper(char* text)
{
  if (text == nullptr)
    return;
  for (; *text != '\0'; ++text)
    *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

int FindChar(const char* text, char c, int start)
{
  if (text == nullptr)
    return -1;
  if (start < 0)
    start = 0;
  const int length = static_cast<int>(std::strlen(text));
  // A start equal to the length is allowed, because the terminator there can still be found.
  if (start > length)
    return -1;
  // The terminator takes part, so searching NUL finds the length.
  const void* found = std::memchr(text + start, c, static_cast<std::size_t>(length - start) + 1);
  return found == nullptr ? -1 : static_cast<int>(static_cast<const char*>(found) - text);
}

int FindString(const char* text, const char* pattern, int start)
{
  if (text == nullptr || pattern == nullptr)
    return -1;
  if (start < 0)
    start = 0;
  // Unlike FindChar, a start equal to the length already fails, so even an empty pattern is not
  // found in an empty text.
  if (start >= static_cast<int>(std::strlen(text)))
    return -1;
  const char* found = std::strstr(text + start, pattern);
  return found == nullptr ? -1 : static_cast<int>(found - text);
}

int FindFirstOf(const char* text, const char* chars, int start)
{
  if (start < 0)
    start = 0;
  // Null text has length 0 and start is at least 0 by now, so this test also keeps null away from
  // strcspn.
  if (start >= SafeLength(text))
    return -1;
  return start + static_cast<int>(std::strcspn(text + start, GetNonNullString(chars)));
}

int ReverseFindChar(const char* text, char c, int start)
{
  if (text == nullptr)
    return -1;
  const int length = static_cast<int>(std::strlen(text));
  // A start of 0 also means "from the end": stored callers pass 0 for that.
  if (start < 1 || start > length)
    start = length;
  // The walk begins on the terminator when start is the length, so searching NUL returns the
  // length.
  for (int index = start; index >= 0; --index)
  {
    if (text[index] == c)
      return index;
  }
  return -1;
}

int CommonPrefixLength(const char* a, const char* b)
{
  if (a == nullptr || b == nullptr)
    return 0;
  int length = 0;
  // Testing only a for its end is enough: where b ends first, its NUL differs from a's character.
  // "abcd" and "abx" give 2.
  while (a[length] != '\0' && a[length] == b[length])
    ++length;
  return length;
}

int ParseInt(const char* text, int& out, int base)
{
  if (text == nullptr)
    return 0;
  char* end = nullptr;
  const long value = strtol_l(text, &end, base, GetThreadCLocale());
  // For non-null text out is written even when nothing was parsed: strtol gives 0 and leaves end
  // at text, so the return value tells a real 0 from no number. Skipped leading blanks count as
  // consumed, so " 42x" returns 3.
  out = static_cast<int>(value);
  return static_cast<int>(end - text);
}

int ParseDouble(const char* text, double& out)
{
  if (text == nullptr)
    return 0;
  char* end = nullptr;
  out = strtod_l(text, &end, GetThreadCLocale());
  return static_cast<int>(end - text);
}

int HexDigitValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

void AppendHexByte(std::string& out, unsigned char byte)
{
  constexpr char kDigits[] = "0123456789ABCDEF";
  // byte is unsigned, so both indices stay within 0..15: 0xA7 gives 10 and 7, which append "A7".
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

namespace {

// A borrowed view of a text that ends at its NUL or at an optional extra terminator. Indexing is
// unchecked, so callers ask EndsAt before reading on.
class CWildcardText
{
public:
  CWildcardText(const char* text, char terminator) : m_text(GetNonNullString(text)), m_terminator(terminator) {}

  bool EndsAt(int index) const
  {
    const char c = m_text[index];
    // A NUL terminator adds no second end condition; the text then ends at its NUL alone.
    return c == '\0' || (m_terminator != '\0' && c == m_terminator);
  }

  char operator[](int index) const { return m_text[index]; }

private:
  const char* m_text;
  char m_terminator;
};

// Maps 'A'..'Z' to 'a'..'z' by value, so the result is the same in any locale; bytes outside that
// range compare as they are.
char FoldAsciiUpper(char c)
{
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool WildcardMatch(const char* text, const char* pattern, bool caseSensitive, char terminator)
{
  const CWildcardText t(text, terminator);
  const CWildcardText p(pattern, terminator);
  auto same = [caseSensitive](char a, char b) {
    return caseSensitive ? a == b : FoldAsciiUpper(a) == FoldAsciiUpper(b);
  };

  // Greedy match that, on a mismatch, lets the last '*' take one more
  // character and retries from there. Backing up to the last '*' only is
  // enough: whatever an earlier '*' could take, the last one can take too.
  int ti = 0;
  int pi = 0;
  int star = -1;
  int resume = -1;
  // Example: "aab" against "*ab" sets star 1 and resume 0. The first 'a' matches, then 'b' fails
  // against the second 'a', so pi returns to 1 and ti to 1. From there "ab" matches to the end.
  while (!t.EndsAt(ti))
  {
    // The star test comes before the literal one, so a '*' in the pattern is a wildcard even where
    // the text holds a '*' too.
    if (!p.EndsAt(pi) && p[pi] == '*')
    {
      star = ++pi;
      resume = ti;
    }
    else if (!p.EndsAt(pi) && (p[pi] == '?' || same(p[pi], t[ti])))
    {
      ++pi;
      ++ti;
    }
    else if (star >= 0)
    {
      pi = star;
      ti = ++resume;
    }
    else
    {
      return false;
    }
  }
  // The text is used up, so only stars, which can match an empty run, may remain in the pattern.
  while (!p.EndsAt(pi) && p[pi] == '*')
    ++pi;
  return p.EndsAt(pi);
}

bool HasWildcards(const char* text)
{
  return text != nullptr && std::strpbrk(text, "*?") != nullptr;
}

bool IsInList(const char* item, const char* list, char separator)
{
  if (IsNullOrEmpty(item) || list == nullptr)
    return false;
  const std::size_t itemLength = std::strlen(item);
  if (itemLength > std::strlen(list))
    return false;
  // A hit inside a longer element is passed over. For "Pre" in "Preset;Pre" the hit at 0 is
  // followed by 's', and the search goes on from 3 to the hit at 7, which has a separator before
  // it and the NUL after it.
  for (const char* found = std::strstr(list, item); found != nullptr; found = std::strstr(found + itemLength, item))
  {
    // found[-1] is read only when found is past the start of the list.
    const bool startsElement = found == list || found[-1] == separator;
    const char after = found[itemLength];
    const bool endsElement = after == '\0' || after == separator;
    if (startsElement && endsElement)
      return true;
  }
  return false;
}

// Walks the literal fields of both patterns in step. With text "a1.txt", "a*.txt" and "b*.bak",
// position starts at 1, "b" is appended, ".txt" is found at 2, so "1" is captured, and the closing
// loop adds ".bak": "b1.bak".
CCharString SubstituteWildcards(const char* text, const CCharString& fromPattern, const CCharString& toPattern,
                                char wildcard, bool singleCharacterFields)
{
  text = GetNonNullString(text);
  const int textLength = static_cast<int>(std::strlen(text));
  CCharString result;
  CCharStringTokenizer from(fromPattern, wildcard);
  CCharStringTokenizer to(toPattern, wildcard);
  from.First();
  to.First();

  // The text up to the end of the first literal field is not captured.
  int position = 0;
  if (!from.IsDone())
  {
    position = FindString(text, from.GetString(), 0) + from.GetLength();
    from.Next();
  }

  while (!from.IsDone() && !to.IsDone())
  {
    result.Append(to.GetCurrent());
    const int literalLength = from.GetLength();
    int end = 0;
    if (literalLength > 0)
    {
      end = FindString(text, from.GetString(), position < 0 ? 0 : position);
    }
    else if (singleCharacterFields)
    {
      // The clamp keeps the capture inside the text; at its end, end equals position and nothing
      // is appended.
      end = position + 1 < textLength ? position + 1 : textLength;
    }
    else
    {
      // Consecutive wildcards: an empty field captures nothing of its own.
      from.Next();
      if (!from.IsDone())
      {
        // Both patterns advance while position stays, so the run before the next literal goes to
        // the later wildcard.
        to.Next();
        continue;
      }
      // The pattern ends in a wildcard, which takes the rest of the text.
      end = textLength;
    }
    if (position >= 0 && end > position)
      result.Append(text + position, end - position, true);
    // The next capture starts behind the literal just found, so the literal itself is not copied.
    position = end + literalLength;
    from.Next();
    to.Next();
  }

  // Fields of toPattern left without a capture still contribute their literal text.
  for (; !to.IsDone(); to.Next())
    result.Append(to.GetCurrent());
  return result;
}

std::vector<std::string> SplitNonEmpty(const std::string& list, char separator)
{
  std::vector<std::string> fields;
  size_t start = 0;
  // "a;;b" visits starts 0, 2 and 3 and yields "a" and "b". After the last field start becomes the
  // size plus 1, which ends the loop; find returning npos is cut to the size.
  while (start <= list.size())
  {
    const size_t end = std::min(list.find(separator, start), list.size());
    if (end > start)
      fields.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

std::string ToLowerASCII(std::string text)
{
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

} // namespace Korva::CoreUtilities
