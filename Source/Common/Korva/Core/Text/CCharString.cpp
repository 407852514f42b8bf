/*
 * Builds, edits, searches and formats text in the buffer, count and capacity inherited from the
 * vector base. SetString and SetSubString work through AssignRange, the Append overloads through
 * AppendRange, and both helpers first copy input that lies in the buffer they are about to change.
 * Reads go through GetString, so a string without a buffer behaves like the empty text. FormatV
 * and Replace finish reading their inputs before they overwrite or free the old text. Code that
 * changes m_count must also leave a terminator at m_count - 1.
 */
#include "Korva/Core/Text/CCharString.h"

#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/CoreUtilities/ThreadCLocale.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace Korva::Core {

namespace {

// Tests against the capacity, not the count, so a pointer to leftover bytes behind the terminator
// is also recognised: a reallocation would free those as well.
bool PointsInto(const char* text, const char* buffer, int capacity)
{
  return buffer != nullptr && text >= buffer && text < buffer + capacity;
}

} // namespace

CCharString::CCharString(const char* text)
{
  SetString(text, true);
}

CCharString::CCharString(const CCharString& source) : Base()
{
  SetString(source, true);
}

// An adopted text must not be freed or used as its own by the caller afterwards; with
// takeOwnership false the caller keeps it.
CCharString::CCharString(char* text, bool takeOwnership)
{
  if (takeOwnership)
    AttachBuffer(text, -1);
  else
    SetString(text, true);
}

CCharString::CCharString(CCharString&& source) noexcept : Base(std::move(source)) {}

CCharString& CCharString::operator=(const CCharString& source)
{
  SetString(source, true);
  return *this;
}

CCharString& CCharString::operator=(const char* text)
{
  SetString(text, true);
  return *this;
}

CCharString& CCharString::operator=(CCharString&& source) noexcept
{
  Base::operator=(std::move(source));
  return *this;
}

void CCharString::SetString(const char* text, bool allowShrink)
{
  if (text == nullptr)
  {
    // Dropping the text always gives the memory back; a one-byte buffer
    // (an attached empty text) is not worth releasing.
    if (m_capacity >= 2)
      ReleaseBuffer();
    else
      m_count = 0;
    return;
  }
  AssignRange(text, static_cast<int>(std::strlen(text)), allowShrink);
}

// A source with no text may have a null buffer, so it is replaced by a literal "". Assigning it
// therefore gives count 1, unlike SetString(nullptr), which gives count 0.
void CCharString::SetString(const CCharString& source, bool allowShrink)
{
  if (&source == this)
    return;
  if (source.m_count < 2)
    AssignRange("", 0, allowShrink);
  else
    AssignRange(source.m_buffer, source.m_count - 1, allowShrink);
}

void CCharString::AssignRange(const char* data, int length, bool allowShrink)
{
  // Reallocate could free the bytes data points to, and memcpy must not overlap. The copy lies
  // outside the buffer, so the nested call takes the normal path.
  if (PointsInto(data, m_buffer, m_capacity))
  {
    const std::string copy(data, static_cast<std::size_t>(length));
    AssignRange(copy.c_str(), length, allowShrink);
    return;
  }
  m_count = length + 1;
  // The policy is asked with the terminator included. A smaller answer is followed only with
  // allowShrink; otherwise the larger buffer is reused. The old text is about to be overwritten,
  // so 0 elements are passed to Reallocate.
  const int newCapacity = m_growth.GetNewCapacity(m_capacity, m_count);
  if (newCapacity > m_capacity || (allowShrink && newCapacity < m_capacity))
    Reallocate(newCapacity, 0);
  std::memcpy(m_buffer, data, static_cast<std::size_t>(length));
  m_buffer[length] = '\0';
}

void CCharString::AppendRange(const char* data, int length, bool allowShrink)
{
  if (PointsInto(data, m_buffer, m_capacity))
  {
    const std::string copy(data, static_cast<std::size_t>(length));
    AppendRange(copy.c_str(), length, allowShrink);
    return;
  }
  const int oldLength = GetLength();
  // The new bytes start on the old terminator. Appending 3 characters to a text of 5 gives
  // newCount 9: bytes 5 to 7 are written and the terminator goes to index 8. With length 0 a
  // string without text becomes the empty text, which CCharStringTokenizer uses for empty fields.
  const int newCount = oldLength + length + 1;
  // Most appends fit; skip the policy when it would keep the capacity anyway.
  if (newCount <= m_capacity && (!allowShrink || newCount >= (2 * m_capacity) / 3))
    m_count = newCount;
  else
    SetSize(newCount, allowShrink);
  std::memcpy(m_buffer + oldLength, data, static_cast<std::size_t>(length));
  m_buffer[newCount - 1] = '\0';
}

// After growing, the bytes between the old end and the new terminator are not yet text; the caller
// has to fill them, as Insert does.
void CCharString::SetLengthKeepingText(int length, bool allowShrink)
{
  SetSize(length + 1, allowShrink);
  m_buffer[length] = '\0';
}

void CCharString::AttachBuffer(char* buffer, int capacity)
{
  if (buffer == nullptr)
  {
    ReleaseBuffer();
    return;
  }
  // Attaching the buffer already held must not free it; the call then just measures the text and
  // sets the capacity again.
  if (buffer != m_buffer)
    delete[] m_buffer;
  m_buffer = buffer;
  m_count = static_cast<int>(std::strlen(buffer)) + 1;
  // A capacity below the text's length would be a lie about the buffer; the
  // text itself proves at least that much room.
  m_capacity = (capacity < 0 || capacity + 1 < m_count) ? m_count : capacity + 1;
}

char* CCharString::Detach()
{
  char* buffer = m_buffer;
  m_buffer = nullptr;
  m_count = 0;
  m_capacity = 0;
  return buffer;
}

void CCharString::Reserve(int count, bool allowShrink)
{
  const int length = GetLength();
  // Room is based on the longer of the request and the text, so a small count with allowShrink
  // cannot cut the text: length 10 and count 3 ask for 11 bytes.
  const int room = (count > length ? count : length) + 1;
  const int newCapacity = m_growth.GetNewCapacity(m_capacity, room);
  if (newCapacity > m_capacity || (allowShrink && newCapacity < m_capacity))
    Reallocate(newCapacity, m_count, &TMemoryCopier::Copy<char>);
  m_count = length + 1;
  m_buffer[length] = '\0';
}

const char* CCharString::GetStringFrom(int index) const
{
  // An index equal to the length is accepted and gives a pointer to the terminator.
  if (m_count < 2 || index < 0 || index > GetLength())
    return GetEmptyText();
  return m_buffer + index;
}

bool CCharString::operator<(const CCharString& other) const
{
  return std::strcmp(GetString(), other.GetString()) < 0;
}

bool CCharString::operator==(const CCharString& other) const
{
  // Compares what GetString returns, so a string with no text equals one holding the empty text
  // although their counts differ.
  return std::strcmp(GetString(), other.GetString()) == 0;
}

bool CCharString::operator==(const char* text) const
{
  return std::strcmp(GetString(), text != nullptr ? text : "") == 0;
}

char* CCharString::Duplicate() const
{
  const int length = GetLength();
  char* copy = new char[static_cast<std::size_t>(length) + 1];
  std::memcpy(copy, GetString(), static_cast<std::size_t>(length) + 1);
  return copy;
}

// Without freeBuffer the buffer stays for reuse and its old bytes remain, but count 0 makes
// GetString return the empty text.
void CCharString::Clear(bool freeBuffer)
{
  if (freeBuffer && m_capacity >= 2)
    ReleaseBuffer();
  else
    m_count = 0;
}

void CCharString::SetLeft(const CCharString& source, int count, bool allowShrink)
{
  const int sourceLength = source.GetLength();
  // An empty result means no text, and SetString(nullptr) may release the buffer even when
  // allowShrink is false.
  if (count < 1 || sourceLength == 0)
  {
    SetString(nullptr, allowShrink);
    return;
  }
  // Shortening in place spares the temporary copy AssignRange would make for a range of its own
  // buffer.
  const int length = count < sourceLength ? count : sourceLength;
  if (&source == this)
    Truncate(length, allowShrink);
  else
    AssignRange(source.m_buffer, length, allowShrink);
}

void CCharString::SetSubString(const CCharString& source, int first, int last, bool allowShrink)
{
  const int sourceLength = source.GetLength();
  // Only -1 stands for the end; another negative last falls below first and gives no text. For
  // "hello", first 1 and last 3 pass a length of 3, giving "ell".
  if (last == -1 || last >= sourceLength)
    last = sourceLength - 1;
  if (first < 0)
    first = 0;
  if (first >= sourceLength || last < first)
  {
    SetString(nullptr, allowShrink);
    return;
  }
  AssignRange(source.m_buffer + first, last - first + 1, allowShrink);
}

void CCharString::GetSubString(int first, int last, CCharString& out) const
{
  out.SetSubString(*this, first, last, false);
}

void CCharString::Append(const char* text, bool allowShrink)
{
  if (text == nullptr || *text == '\0')
    return;
  AppendRange(text, static_cast<int>(std::strlen(text)), allowShrink);
}

void CCharString::Append(const CCharString& text, bool allowShrink)
{
  if (text.m_count < 2)
  {
    // Appending an empty string still turns "no text" into the empty text, whereas the const char*
    // overload returns without changing the count.
    if (m_count < 1)
      SetLengthKeepingText(0, allowShrink);
    return;
  }
  AppendRange(text.m_buffer, text.m_count - 1, allowShrink);
}

void CCharString::Append(const char* data, int count, bool allowShrink)
{
  if (count < 0 || (data == nullptr && count > 0))
    return;
  AppendRange(data != nullptr ? data : "", count, allowShrink);
}

void CCharString::Insert(const char* text, int index)
{
  const int length = GetLength();
  if (text == nullptr || index < 0 || index > length)
    return;
  // Growing the buffer could free text, and the shift below would move its characters before they
  // are copied.
  if (PointsInto(text, m_buffer, m_capacity))
  {
    const std::string copy(text);
    Insert(copy.c_str(), index);
    return;
  }
  const int insertLength = static_cast<int>(std::strlen(text));
  if (insertLength == 0)
    return;
  // Grow first, then move the tail, then fill the gap. Inserting "cd" into "abef" at 2 sets length
  // 6, moves "ef" from 2 to 4 and writes "cd" at 2. The ranges can overlap, hence memmove; the
  // terminator is already in place.
  SetLengthKeepingText(length + insertLength, false);
  std::memmove(m_buffer + index + insertLength, m_buffer + index, static_cast<std::size_t>(length - index));
  std::memcpy(m_buffer + index, text, static_cast<std::size_t>(insertLength));
}

void CCharString::Truncate(int length, bool allowShrink)
{
  if (length < 0)
    length = 0;
  // A text that is short enough is left alone, so a string with no text keeps count 0.
  if (GetLength() > length)
    SetLengthKeepingText(length, allowShrink);
}

void CCharString::Format(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  FormatV(format, arguments);
  va_end(arguments);
}

namespace {

// One conversion and nothing else ("%d", "%i", "%g", "%.17g", "%f", "%.3f",
// "%e", ...) is formatted with std::to_chars, which gives the very text of
// printf in the "C" locale without switching locales. Returns the length
// written into out, or -1 (arguments untouched) for every other format.
int FormatSingleNumber(const char* format, va_list arguments, char* out, std::size_t size)
{
  if (format[0] != '%')
    return -1;
  const char* position = format + 1;
  int precision = -1;
  if (*position == '.')
  {
    ++position;
    if (*position < '0' || *position > '9')
      return -1;
    precision = 0;
    for (int digits = 0; *position >= '0' && *position <= '9'; ++position, ++digits)
    {
      // At most two precision digits are accepted. This bounds the output: the largest double with
      // "%.99f" needs 309 digits, a point, 99 decimals and perhaps a sign, 410 characters, which
      // fits the caller's 512 bytes.
      if (digits == 2)
        return -1;
      precision = precision * 10 + (*position - '0');
    }
  }
  const char conversion = *position;
  // The conversion letter must end the format. "%5d" and "%ld" stop here because a character
  // follows the one read as the conversion.
  if (conversion == '\0' || position[1] != '\0')
    return -1;
  std::to_chars_result result{};
  // One byte is held back for the terminator, which to_chars does not write.
  char* last = out + size - 1;
  switch (conversion)
  {
  case 'd':
  case 'i':
    // A precision on an integer means a minimum digit count in printf, which to_chars has no
    // argument for.
    if (precision >= 0)
      return -1;
    result = std::to_chars(out, last, va_arg(arguments, int));
    break;
  case 'g':
    result = std::to_chars(out, last, va_arg(arguments, double), std::chars_format::general,
                           precision < 0 ? 6 : precision);
    break;
  case 'f':
    result =
        std::to_chars(out, last, va_arg(arguments, double), std::chars_format::fixed, precision < 0 ? 6 : precision);
    break;
  case 'e':
    result = std::to_chars(out, last, va_arg(arguments, double), std::chars_format::scientific,
                           precision < 0 ? 6 : precision);
    break;
  default: return -1;
  }
  if (result.ec != std::errc())
    return -1; // cannot happen at this size; the caller formats with printf then
  *result.ptr = '\0';
  return static_cast<int>(result.ptr - out);
}

} // namespace

void CCharString::FormatV(const char* format, va_list arguments)
{
  if (format == nullptr)
    format = "";
  char number[512];
  va_list single;
  // The helper may consume an argument, so it works on a copy and the original list stays usable
  // for vsnprintf.
  va_copy(single, arguments);
  const int numberLength = FormatSingleNumber(format, single, number, sizeof number);
  va_end(single);
  if (numberLength >= 0)
  {
    m_count = numberLength + 1;
    if (m_count > m_capacity)
      Reallocate(m_growth.GetNewCapacity(m_capacity, m_count), 0);
    std::memcpy(m_buffer, number, static_cast<std::size_t>(numberLength) + 1);
    return;
  }
  // Numbers always come out in the "C" locale. The arguments may point into
  // this string, so the text is formatted elsewhere before it replaces ours.
  const CoreUtilities::CScopedCLocale cLocale;
  char local[256];
  va_list retry;
  // The first vsnprintf uses up arguments; a second pass for a long result needs its own copy,
  // which every path must end with va_end.
  va_copy(retry, arguments);
  const int length = std::vsnprintf(local, sizeof local, format, arguments);
  // A formatting error leaves the previous text in place.
  if (length < 0)
  {
    va_end(retry);
    return;
  }
  // The length excludes the terminator, so 255 characters still fit the 256 bytes, while 256 take
  // the heap path.
  if (length < static_cast<int>(sizeof local))
  {
    va_end(retry);
    m_count = length + 1;
    if (m_count > m_capacity)
      Reallocate(m_growth.GetNewCapacity(m_capacity, m_count), 0);
    std::memcpy(m_buffer, local, static_cast<std::size_t>(length) + 1);
    return;
  }
  const int required = length + 1;
  const int capacity = required > m_capacity ? m_growth.GetNewCapacity(m_capacity, required) : m_capacity;
  char* result = new char[static_cast<std::size_t>(capacity)];
  std::vsnprintf(result, static_cast<std::size_t>(capacity), format, retry);
  va_end(retry);
  // The old buffer is freed only after the second pass, since the format or its arguments may
  // point into it.
  delete[] m_buffer;
  m_buffer = result;
  m_capacity = capacity;
  m_count = length + 1;
}

int CCharString::Find(char c, int start) const
{
  return CoreUtilities::FindChar(GetString(), c, start < 0 ? 0 : start);
}

int CCharString::Find(const char* pattern, int start) const
{
  if (pattern == nullptr)
    return -1;
  if (start < 0)
    start = 0;
  // The length is known, so the search is the standard one over it instead
  // of a strlen and a strstr. The text ends at its first NUL, as for
  // strstr: a match at or beyond one (or a start beyond it) finds nothing.
  const char* text = GetString();
  const int length = GetLength();
  if (start >= length)
    return -1;
  const std::string_view patternView(pattern);
  const std::size_t found =
      std::string_view(text, static_cast<std::size_t>(length)).find(patternView, static_cast<std::size_t>(start));
  if (found == std::string_view::npos)
    return -1;
  // Bytes appended with an explicit count can contain a NUL. The check covers everything up to the
  // end of the match: in "ab", NUL, "cd" the pattern "cd" is found at 3, but the NUL at 2 makes
  // the result -1. An empty pattern still covers one byte, so a match on the NUL itself is
  // refused.
  const std::size_t covered = found + (patternView.empty() ? 1 : patternView.size());
  return std::memchr(text, 0, covered) == nullptr ? static_cast<int>(found) : -1;
}

int CCharString::ReverseFind(char c, int start) const
{
  const char* text = GetString();
  const int length = GetLength();
  if (start < 0 || start > length)
    start = length;
  // The scan may begin on the terminator, so searching for NUL from the default start gives the
  // length.
  for (int index = start; index >= 0; --index)
  {
    if (text[index] == c)
      return index;
  }
  return -1;
}

int CCharString::Replace(const char* pattern, const char* replacement)
{
  const int occurrences = CountOccurrences(pattern);
  if (occurrences == 0)
    return 0;
  if (replacement == nullptr)
    replacement = "";
  const int patternLength = static_cast<int>(std::strlen(pattern));
  const int replacementLength = static_cast<int>(std::strlen(replacement));
  // The size rests on CountOccurrences agreeing with the strstr loop below. Replacing "-" by "::"
  // in "a-b-c" gives 5 + 2 * (2 - 1) = 7.
  const int newLength = GetLength() + occurrences * (replacementLength - patternLength);
  // Removing the whole text leaves no text and no buffer, rather than the empty text.
  if (newLength == 0)
  {
    ReleaseBuffer();
    return occurrences;
  }
  char* result = new char[static_cast<std::size_t>(newLength) + 1];
  char* out = result;
  const char* in = m_buffer;
  // The search resumes behind the match in the old text, so inserted replacements are not searched
  // again. Pattern and replacement may lie in the old buffer, which is why it is freed after the
  // loop.
  for (const char* found = std::strstr(in, pattern); found != nullptr; found = std::strstr(in, pattern))
  {
    std::memcpy(out, in, static_cast<std::size_t>(found - in));
    out += found - in;
    std::memcpy(out, replacement, static_cast<std::size_t>(replacementLength));
    out += replacementLength;
    in = found + patternLength;
  }
  std::strcpy(out, in);
  delete[] m_buffer;
  m_buffer = result;
  m_count = newLength + 1;
  // The capacity is the exact size allocated, without the growth policy's spare room.
  m_capacity = newLength + 1;
  return occurrences;
}

int CCharString::CountOccurrences(const char* pattern) const
{
  return CoreUtilities::CountOccurrences(GetString(), pattern);
}

bool CCharString::ToInt(int& out, int base) const
{
  return CoreUtilities::ParseInt(GetString(), out, base) > 0;
}

bool CCharString::ToDouble(double& out) const
{
  // Tests the buffer, not the count: after Clear(false) a kept buffer still lets the empty text
  // reach the parser.
  if (m_buffer == nullptr)
    return false;
  return CoreUtilities::ParseDouble(GetString(), out) > 0;
}

void CCharString::MakeLower()
{
  // Works byte by byte under the current C locale. The cast to unsigned char is needed because
  // tolower is undefined for negative values other than EOF.
  const int length = GetLength();
  for (int index = 0; index < length; ++index)
    m_buffer[index] = static_cast<char>(std::tolower(static_cast<unsigned char>(m_buffer[index])));
}

const char* CCharString::GetEmptyText()
{
  static const char empty[1] = {'\0'};
  return empty;
}

} // namespace Korva::Core
