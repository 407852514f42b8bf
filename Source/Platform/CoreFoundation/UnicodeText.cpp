/*
 * Turns UTF-8 text into normalized, case-mapped or repaired copies and finds character boundaries
 * for cutting it, using ICU. The copying functions share CopyText, so their results are
 * array-new'ed, and ToUTF16 doubles as the test for well-formed input. The two boundary functions
 * first work out a code-point position by hand, then let WithCharacterBreaks run an ICU character
 * iterator that refines it to a grapheme boundary. The last two functions use no ICU: the repair
 * walks the bytes and asks the sequence decoder at each position what to keep.
 */
#include "Platform/CoreFoundation/UnicodeText.h"

#include <cstdint>

#include <unicode/ubrk.h>
#include <unicode/ucasemap.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <cstring>
#include <memory>
#include <vector>

namespace Korva::Platform {
namespace {
// Takes exactly length bytes, so the source needs no terminator there; the copy gets its own. The
// caller owns the array and frees it with delete[].
char* CopyText(const char* text, size_t length)
{
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

// UTF-16 of a UTF-8 text; false when the text is not well-formed.
bool ToUTF16(const char* text, std::vector<UChar>& out)
{
  // The first call has no buffer and only measures, so an overflow status is the expected answer
  // and not a failure. Any other failure, such as an ill-formed sequence, ends here.
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, text, -1, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
    return false;
  // One extra unit gives ICU room for its terminator; the second resize drops it, so out.size() is
  // the text's length alone.
  out.resize(static_cast<size_t>(length) + 1);
  status = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), length + 1, nullptr, text, -1, &status);
  out.resize(static_cast<size_t>(length));
  return U_SUCCESS(status);
}

// Measures and then converts, as ToUTF16 does in the other direction. UTF-16 that cannot be
// encoded, such as an unpaired surrogate, gives an empty text and not null.
char* FromUTF16(const std::vector<UChar>& text)
{
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strToUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
    return CopyText("", 0);
  // The unique_ptr frees the buffer on the failure return below; release() hands it to the caller
  // only once the conversion has worked.
  std::unique_ptr<char[]> result(new char[static_cast<size_t>(length) + 1]);
  status = U_ZERO_ERROR;
  u_strToUTF8(result.get(), length + 1, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status))
    return CopyText("", 0);
  result[static_cast<size_t>(length)] = '\0';
  return result.release();
}

enum class ECase
{
  kUpper,
  kLower
};

// Maps the UTF-8 directly; any ICU failure after the null check yields an unchanged copy, so a
// non-null text never gives null.
char* CreateCaseMapped(const char* text, ECase which)
{
  if (text == nullptr)
    return nullptr;
  const size_t length = std::strlen(text);
  // The UTF-16 is thrown away: the conversion serves only to detect ill-formed input, which is
  // copied as it is.
  std::vector<UChar> ignored;
  if (!ToUTF16(text, ignored))
    return CopyText(text, length);
  UErrorCode status = U_ZERO_ERROR;
  // The default ICU locale follows the environment (LC_ALL, LC_MESSAGES, LANG).
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open(nullptr, 0, &status), ucasemap_close);
  if (U_FAILURE(status))
    return CopyText(text, length);
  auto convert = which == ECase::kUpper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower;
  // A first guess at the room needed, since a mapping can change the byte count. "straße" is 7
  // bytes, so the buffer gets 25 and the first attempt succeeds.
  std::vector<char> result(length * 3 + 4);
  for (int attempt = 0; attempt < 2; ++attempt)
  {
    // ICU functions return at once when they are handed a failed status, so the overflow of the
    // first attempt must be cleared before the second.
    status = U_ZERO_ERROR;
    const int32_t made = convert(map.get(), result.data(), static_cast<int32_t>(result.size()), text,
                                 static_cast<int32_t>(length), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR)
    {
      // On overflow, made is the full length that the result needs, so the second attempt has
      // enough room.
      result.resize(static_cast<size_t>(made) + 1);
      continue;
    }
    if (U_FAILURE(status))
      break;
    return CopyText(result.data(), static_cast<size_t>(made));
  }
  return CopyText(text, length);
}

// Falls back on code-point steps when ICU cannot segment the text.
int PreviousCodePointStart(const char* text, int length)
{
  // Steps back over continuation bytes (10xxxxxx), three at the most, as a UTF-8 sequence has no
  // more than four bytes. For 61 C3 A9 and length 3 it goes from index 2 to the lead byte at 1.
  int index = length - 1;
  while (index > 0 && (static_cast<unsigned char>(text[index]) & 0xC0) == 0x80 && length - index < 4)
    --index;
  return index < 0 ? 0 : index;
}

// Runs step on a character iterator over the first length bytes and returns its result, or
// fallback when ICU cannot open the text or the iterator. The UText reads the UTF-8 in place, so
// positions in step are byte offsets and need no conversion from UTF-16.
template <typename Step>
int WithCharacterBreaks(const char* text, int length, int fallback, Step step)
{
  UErrorCode status = U_ZERO_ERROR;
  UText* utext = utext_openUTF8(nullptr, text, length, &status);
  if (U_FAILURE(status))
    return fallback;
  UBreakIterator* breaks = ubrk_open(UBRK_CHARACTER, nullptr, nullptr, 0, &status);
  int result = fallback;
  if (U_SUCCESS(status))
  {
    ubrk_setUText(breaks, utext, &status);
    if (U_SUCCESS(status))
      result = step(breaks);
  }
  // Both objects are closed on the shared way out, whether or not step ran; the iterator goes
  // first because it reads through the UText.
  ubrk_close(breaks);
  utext_close(utext);
  return result;
}
} // namespace

char* CreatePrecomposedUTF8(const char* text)
{
  if (text == nullptr)
    return nullptr;
  // Plain ASCII, most labels, is valid and in NFC already.
  const char* end = text;
  // Bytes are compared as unsigned, since a plain char of 0x80 or more may be negative and would
  // pass as ASCII.
  while (*end != '\0' && static_cast<unsigned char>(*end) < 0x80)
    ++end;
  if (*end == '\0')
    return CopyText(text, static_cast<size_t>(end - text));
  std::vector<UChar> source;
  if (!ToUTF16(text, source))
    return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status))
    return nullptr;
  const auto sourceLength = static_cast<int32_t>(source.size());
  // Text already in NFC is copied from the original bytes, which spares the composition and the
  // way back to UTF-8. If the check itself fails, the status is reset and the text is normalized
  // anyway.
  if (unorm2_isNormalized(nfc, source.data(), sourceLength, &status) && U_SUCCESS(status))
    return CopyText(text, std::strlen(text));
  status = U_ZERO_ERROR;
  // Composition never lengthens a text by more than a factor of three.
  std::vector<UChar> composed(source.size() * 3 + 1);
  const int32_t made = unorm2_normalize(nfc, source.data(), sourceLength, composed.data(),
                                        static_cast<int32_t>(composed.size()), &status);
  if (U_FAILURE(status))
    return CopyText("", 0);
  composed.resize(static_cast<size_t>(made));
  return FromUTF16(composed);
}

char* CreateUpperCaseUTF8(const char* text) { return CreateCaseMapped(text, ECase::kUpper); }

char* CreateLowerCaseUTF8(const char* text) { return CreateCaseMapped(text, ECase::kLower); }

// Only the first length bytes are segmented, so what follows them has no influence. For "e" plus a
// combining acute (65 CC 81) and length 3 the result is 0, where stepping by code points would
// give 1.
int GetPreviousCharacterBoundary(const char* text, int length)
{
  if (text == nullptr || length <= 0)
    return 0;
  const int fallback = PreviousCodePointStart(text, length);
  return WithCharacterBreaks(text, length, fallback, [&](UBreakIterator* breaks) {
    const int32_t boundary = ubrk_preceding(breaks, length);
    return boundary == UBRK_DONE ? 0 : static_cast<int>(boundary);
  });
}

int GetCharacterBoundaryAtOrBefore(const char* text, int length)
{
  if (text == nullptr || length <= 0)
    return 0;
  const int total = static_cast<int>(std::strlen(text));
  // The end of the text is a boundary. Returning here also keeps the read of text[start] below
  // inside the text.
  if (length >= total)
    return total;
  // A cut inside a UTF-8 sequence moves back to the sequence's start first.
  int start = length;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && length - start < 3)
    --start;
  // A boundary is judged with the text after it in view: a combining mark
  // that follows belongs to the character before the cut.
  return WithCharacterBreaks(text, total, start, [&](UBreakIterator* breaks) {
    // For 65 CC 81 78 and length 1, offset 1 lies between the letter and its accent and is no
    // boundary, so the answer is 0. With length 2 the cut first moves back to 1 and then takes the
    // same path.
    if (ubrk_isBoundary(breaks, start))
      return start;
    const int32_t boundary = ubrk_preceding(breaks, start);
    return boundary == UBRK_DONE ? 0 : static_cast<int>(boundary);
  });
}
// Decodes the sequence as well as measuring it, because the bit patterns alone do not rule out
// overlong forms, surrogates or values past U+10FFFF.
size_t GetUTF8SequenceLength(const unsigned char* data, size_t size)
{
  if (size == 0)
    return 0;
  const unsigned char lead = data[0];
  if (lead < 0x80)
    return 1;
  size_t length = 0;
  uint32_t code = 0;
  // The smallest code point that needs a sequence of this length; anything below it is an overlong
  // form. C0 80 decodes to 0, which is less than 0x80, and is refused.
  uint32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0)
    length = 2, code = lead & 0x1F, minimum = 0x80;
  else if ((lead & 0xF0) == 0xE0)
    length = 3, code = lead & 0x0F, minimum = 0x800;
  else if ((lead & 0xF8) == 0xF0)
    length = 4, code = lead & 0x07, minimum = 0x10000;
  else
    return 0;
  // A sequence cut off by the end of the data is refused before its missing bytes could be read.
  if (length > size)
    return 0;
  for (size_t i = 1; i < length; ++i)
  {
    if ((data[i] & 0xC0) != 0x80)
      return 0;
    // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29, which
    // is 0xE9.
    code = (code << 6) | (data[i] & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

std::string ReplaceIllFormedUTF8(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t at = 0; at < text.size();)
  {
    const size_t length = GetUTF8SequenceLength(data + at, text.size() - at);
    if (length == 0)
    {
      out += "\xEF\xBF\xBD";
      // Moves on by one byte only, so a good sequence right after a bad byte is still found. A
      // lone E2 82 at the end therefore gives two replacement characters.
      ++at;
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}
} // namespace Korva::Platform
