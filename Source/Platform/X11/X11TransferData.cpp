/*
 * Translates clipboard and drop data between X targets and pasteboard types, names and bytes
 * alike. Incoming data takes its type from PasteboardTypeOfTarget and its bytes from
 * DecodeTransferData; outgoing data uses TargetsOfPasteboardType and EncodeTransferData. Both
 * directions ask the same two predicates which targets are text, so a name added to one of them
 * changes the type lookup and the conversion together. Nothing is kept between calls.
 */
#include "Platform/X11/X11TransferData.h"

#include "Platform/CoreFoundation/UnicodeText.h"

#include <cstdint>

namespace Korva::Platform::X11 {
namespace {
const char kTextType[] = "public.utf8-plain-text";
const char kFileURLType[] = "public.file-url";

bool IsUTF8Target(const std::string& target)
{
  return target == "UTF8_STRING" || target == "text/plain;charset=utf-8" || target == "text/plain;charset=UTF-8" ||
         target == "TEXT" || target == "text/plain";
}

bool IsLatin1Target(const std::string& target)
{
  return target == "STRING" || target == "text/plain;charset=ISO-8859-1";
}

// The size of code picks the shortest form: U+00E9 gives C3 A9, U+FFFD gives EF BF BD. Surrogates
// are not filtered out; the callers here pass only Latin-1 bytes and U+FFFD.
void AppendUTF8(std::vector<unsigned char>& out, uint32_t code)
{
  if (code < 0x80)
    out.push_back(static_cast<unsigned char>(code));
  else if (code < 0x800)
  {
    out.push_back(static_cast<unsigned char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<unsigned char>(0x80 | (code & 0x3F)));
  }
  else if (code < 0x10000)
  {
    out.push_back(static_cast<unsigned char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<unsigned char>(0x80 | (code & 0x3F)));
  }
  else
  {
    out.push_back(static_cast<unsigned char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<unsigned char>(0x80 | (code & 0x3F)));
  }
}

} // namespace

std::string PasteboardTypeOfTarget(const std::string& target)
{
  if (IsUTF8Target(target) || IsLatin1Target(target))
    return kTextType;
  if (target == "text/uri-list")
    return kFileURLType;
  if (target.empty() || target == "TARGETS" || target == "MULTIPLE" || target == "TIMESTAMP" ||
      target == "SAVE_TARGETS" || target == "DELETE" || target == "INCR")
    return {};
  // Any other name stands for itself, and TargetsOfPasteboardType hands it back unchanged.
  return target;
}

std::vector<std::string> TargetsOfPasteboardType(const std::string& type)
{
  if (type == kTextType)
    return {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"};
  if (type == kFileURLType)
    return {"text/uri-list"};
  return {type};
}

std::vector<unsigned char> EncodeTransferData(const std::string& target, const unsigned char* data, size_t size)
{
  if (data == nullptr)
    return {};
  if (!IsLatin1Target(target))
    return std::vector<unsigned char>(data, data + size);
  std::vector<unsigned char> encoded;
  encoded.reserve(size);
  for (size_t at = 0; at < size;)
  {
    const size_t length = GetUTF8SequenceLength(data + at, size - at);
    // Three bytes or more lie beyond Latin-1, so the whole sequence becomes one "?". A malformed
    // byte becomes one too, and the scan then moves on by a single byte so that the loop always
    // advances.
    if (length == 0 || length > 2)
    {
      encoded.push_back('?');
      at += length == 0 ? 1 : length;
      continue;
    }
    // Two bytes reach U+07FF; only up to U+00FF is Latin-1.
    const uint32_t code = length == 1 ? data[at] : ((data[at] & 0x1Fu) << 6) | (data[at + 1] & 0x3Fu);
    // C3 A9 gives 0xC0 | 0x29 = 0xE9 and is kept; C4 80 gives 0x100 and becomes "?".
    encoded.push_back(code <= 0xFF ? static_cast<unsigned char>(code) : static_cast<unsigned char>('?'));
    at += length;
  }
  return encoded;
}

bool IsValidUTF8(const unsigned char* data, size_t size)
{
  for (size_t at = 0; at < size;)
  {
    const size_t length = GetUTF8SequenceLength(data + at, size - at);
    if (length == 0)
      return false;
    at += length;
  }
  return true;
}

bool DecodeTransferData(const std::string& target, const unsigned char* data, size_t size,
                        std::vector<unsigned char>& decoded)
{
  // Cleared before the checks, so a refused transfer leaves decoded empty; data must not point
  // into decoded.
  decoded.clear();
  if (size > kMaxTransferBytes || (data == nullptr && size != 0))
    return false;
  const bool utf8 = IsUTF8Target(target);
  const bool latin1 = IsLatin1Target(target);
  if (!utf8 && !latin1)
  {
    decoded.assign(data, data + size);
    return true;
  }
  if (size > 0 && data[size - 1] == 0)
    --size;
  // Only a first guess: a Latin-1 byte from 0x80 up grows to two bytes and a replaced byte to
  // three. kMaxTransferBytes bounds the input, not the result.
  decoded.reserve(size);
  for (size_t at = 0; at < size;)
  {
    if (latin1)
    {
      AppendUTF8(decoded, data[at++]);
      continue;
    }
    const size_t length = GetUTF8SequenceLength(data + at, size - at);
    if (length == 0)
    {
      AppendUTF8(decoded, 0xFFFD);
      ++at;
      continue;
    }
    decoded.insert(decoded.end(), data + at, data + at + length);
    at += length;
  }
  return true;
}
} // namespace Korva::Platform::X11
