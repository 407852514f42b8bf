#include <Korva/Serialization/Streams/Base64.h>

#include <array>
#include <cstring>
#include <limits>

namespace Korva::Serialization {
namespace {

constexpr char kStandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kNameSafeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";

constexpr uint8_t kPad = 64;
constexpr uint8_t kInvalid = 255;

constexpr std::array<uint8_t, 256> MakeDecodeTable()
{
  std::array<uint8_t, 256> table{};
  for (auto& entry : table)
    entry = kInvalid;
  for (uint8_t i = 0; i < 64; ++i)
    table[static_cast<uint8_t>(kStandardAlphabet[i])] = i;
  table[static_cast<uint8_t>('=')] = kPad;
  return table;
}

constexpr std::array<uint8_t, 256> kDecodeTable = MakeDecodeTable();

// Encodes size bytes with the given alphabet; padded adds "=" to complete the
// last group, otherwise the text ends after its last significant character.
char* Encode(const void* data, uint64_t size, const char* alphabet, bool padded)
{
  if (data == nullptr && size != 0)
    return nullptr;
  const uint64_t groups = size / 3 + (size % 3 != 0 ? 1 : 0);
  if (groups > (std::numeric_limits<uint64_t>::max() - 1) / 4)
    return nullptr;
  char* text = new char[groups * 4 + 1];
  const auto* bytes = static_cast<const uint8_t*>(data);
  char* out = text;
  uint64_t i = 0;
  for (; i + 3 <= size; i += 3)
  {
    const uint32_t triple = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    *out++ = alphabet[(triple >> 18) & 63];
    *out++ = alphabet[(triple >> 12) & 63];
    *out++ = alphabet[(triple >> 6) & 63];
    *out++ = alphabet[triple & 63];
  }
  const uint64_t rest = size - i;
  if (rest != 0)
  {
    const uint32_t triple = (uint32_t(bytes[i]) << 16) | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
    *out++ = alphabet[(triple >> 18) & 63];
    *out++ = alphabet[(triple >> 12) & 63];
    if (rest == 2)
      *out++ = alphabet[(triple >> 6) & 63];
    else if (padded)
      *out++ = '=';
    if (padded)
      *out++ = '=';
  }
  *out = '\0';
  return text;
}

// The byte count of one group of four characters, or -1 when the group is
// not base64: a character outside the alphabet, or a pad anywhere but at the
// end ("xx==", "xxx=").
int GroupSize(const char* group)
{
  const uint8_t a = kDecodeTable[static_cast<uint8_t>(group[0])];
  const uint8_t b = kDecodeTable[static_cast<uint8_t>(group[1])];
  const uint8_t c = kDecodeTable[static_cast<uint8_t>(group[2])];
  const uint8_t d = kDecodeTable[static_cast<uint8_t>(group[3])];
  if (a >= kPad || b >= kPad || c == kInvalid || d == kInvalid)
    return -1;
  if (c == kPad)
    return d == kPad ? 1 : -1;
  return d == kPad ? 2 : 3;
}

// Counts the decoded bytes of length characters; false when they do not decode.
bool MeasureText(const char* text, uint64_t length, uint64_t& size)
{
  if (text == nullptr || length % 4 != 0)
    return false;
  uint64_t total = 0;
  for (uint64_t i = 0; i < length; i += 4)
  {
    const int groupSize = GroupSize(text + i);
    if (groupSize < 0)
      return false;
    total += static_cast<uint64_t>(groupSize);
  }
  size = total;
  return true;
}

// Decodes a text already checked by MeasureText.
void DecodeChecked(const char* text, uint64_t length, uint8_t* out)
{
  for (uint64_t i = 0; i < length; i += 4)
  {
    const uint8_t a = kDecodeTable[static_cast<uint8_t>(text[i])];
    const uint8_t b = kDecodeTable[static_cast<uint8_t>(text[i + 1])];
    const uint8_t c = kDecodeTable[static_cast<uint8_t>(text[i + 2])];
    const uint8_t d = kDecodeTable[static_cast<uint8_t>(text[i + 3])];
    *out++ = static_cast<uint8_t>((a << 2) | ((b >> 4) & 3));
    if (c != kPad)
      *out++ = static_cast<uint8_t>((b << 4) | ((c >> 2) & 15));
    if (d != kPad)
      *out++ = static_cast<uint8_t>((c << 6) | (d & 63));
  }
}

} // namespace

char* EncodeStandardBase64(const void* data, uint64_t size)
{
  return Encode(data, size, kStandardAlphabet, true);
}

char* EncodeBase64(const void* data, uint64_t size)
{
  return Encode(data, size, kNameSafeAlphabet, false);
}

uint8_t* DecodeBase64(const char* text, uint64_t& size)
{
  if (text == nullptr)
    return nullptr;
  const uint64_t length = std::strlen(text);
  uint64_t decodedSize = 0;
  if (!MeasureText(text, length, decodedSize))
    return nullptr;
  auto* bytes = new uint8_t[decodedSize != 0 ? decodedSize : 1];
  DecodeChecked(text, length, bytes);
  size = decodedSize;
  return bytes;
}

uint8_t* DecodeBase64(const char* text, int& size)
{
  uint64_t decodedSize = 0;
  uint8_t* bytes = DecodeBase64(text, decodedSize);
  if (bytes == nullptr || decodedSize > static_cast<uint64_t>(std::numeric_limits<int>::max()))
  {
    delete[] bytes;
    size = 0;
    return nullptr;
  }
  size = static_cast<int>(decodedSize);
  return bytes;
}

uint64_t DecodeBase64Into(void* buffer, const char* text)
{
  if (buffer == nullptr || text == nullptr)
    return 0;
  const uint64_t length = std::strlen(text);
  uint64_t decodedSize = 0;
  if (!MeasureText(text, length, decodedSize))
    return 0;
  DecodeChecked(text, length, static_cast<uint8_t*>(buffer));
  return decodedSize;
}

uint64_t GetDecodedBase64Size(const char* text, uint64_t length)
{
  uint64_t decodedSize = 0;
  return MeasureText(text, length, decodedSize) ? decodedSize : 0;
}

} // namespace Korva::Serialization
