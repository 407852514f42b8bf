// Base64 both ways: any bytes encode to a text that decodes back to them, and
// any text that decodes gives the same bytes through every decoder and
// re-encodes to a text that decodes to them again.

#include "FuzzCheck.h"

#include <Korva/Serialization/Streams/Base64.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Korva::Serialization;

void CheckEncodeDecode(const uint8_t* data, size_t size)
{
  std::unique_ptr<char[]> text(EncodeStandardBase64(data, size));
  KORVA_FUZZ_CHECK(text != nullptr);
  KORVA_FUZZ_CHECK(std::strlen(text.get()) == (size + 2) / 3 * 4);
  uint64_t decodedSize = 0;
  std::unique_ptr<uint8_t[]> decoded(DecodeBase64(text.get(), decodedSize));
  KORVA_FUZZ_CHECK(decoded != nullptr && decodedSize == size);
  KORVA_FUZZ_CHECK(size == 0 || std::memcmp(decoded.get(), data, size) == 0);
  std::unique_ptr<char[]> nameSafe(EncodeBase64(data, size));
  KORVA_FUZZ_CHECK(nameSafe != nullptr && std::strpbrk(nameSafe.get(), "+/=") == nullptr);
}

void CheckDecode(const std::string& text)
{
  uint64_t size = 12345;
  std::unique_ptr<uint8_t[]> decoded(DecodeBase64(text.c_str(), size));
  const uint64_t announced = GetDecodedBase64Size(text.c_str(), text.size());
  if (decoded == nullptr)
  {
    KORVA_FUZZ_CHECK(size == 12345);
    KORVA_FUZZ_CHECK(announced == 0);
    return;
  }
  KORVA_FUZZ_CHECK(announced == size);
  std::vector<uint8_t> buffer(size + 1);
  KORVA_FUZZ_CHECK(DecodeBase64Into(buffer.data(), text.c_str()) == size);
  KORVA_FUZZ_CHECK(size == 0 || std::memcmp(buffer.data(), decoded.get(), size) == 0);
  std::unique_ptr<char[]> again(EncodeStandardBase64(decoded.get(), size));
  uint64_t againSize = 0;
  std::unique_ptr<uint8_t[]> twice(DecodeBase64(again.get(), againSize));
  KORVA_FUZZ_CHECK(twice != nullptr && againSize == size);
  KORVA_FUZZ_CHECK(size == 0 || std::memcmp(twice.get(), decoded.get(), size) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CheckEncodeDecode(data, size);
  // The text up to its first NUL, as a reader sees it.
  const char* text = reinterpret_cast<const char*>(data);
  CheckDecode(std::string(text, strnlen(text, size)));
  return 0;
}
