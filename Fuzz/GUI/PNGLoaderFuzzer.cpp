// PNG files from skins through the loader: whatever libpng accepts decodes
// within the image budget to valid premultiplied pixels (no colour above its
// alpha), the transparency flag says exactly whether some alpha is below
// 255, the report gives the decoded size or refuses only a header size
// outside the budget, and loading by extension gives the same pixels.

#include "FuzzCheck.h"

#include "Korva/Graphics/Bitmaps/BitmapContextFunctions.h"
#include "Korva/Graphics/Images/ImageFileFunctions.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
using namespace Korva::Graphics;

std::string WriteInput(const std::uint8_t* data, std::size_t size)
{
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr ? folder : "/tmp") + "/korva-png-fuzz-" + std::to_string(getpid()) + ".png";
  }();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return {};
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  return path;
}

void CheckPixels(NativeContextRef context, bool transparent)
{
  KORVA_FUZZ_CHECK(context->GetWidth() > 0 && context->GetHeight() > 0);
  KORVA_FUZZ_CHECK(IsWithinImageBudget(context->GetWidth(), context->GetHeight()));
  bool anyTransparent = false;
  for (int y = 0; y < context->GetHeight(); ++y)
  {
    const unsigned char* p = context->GetData() + std::size_t(y) * context->GetBytesPerRow();
    for (int x = 0; x < context->GetWidth(); ++x, p += 4)
    {
      KORVA_FUZZ_CHECK(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]);
      anyTransparent = anyTransparent || p[3] < 255;
    }
  }
  KORVA_FUZZ_CHECK(anyTransparent == transparent);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string path = WriteInput(data, size);
  if (path.empty())
    return 0;
  bool transparent = true;
  CImageLoadReport report;
  NativeContextRef context = LoadPNGFile(path.c_str(), &transparent, &report);
  if (context == nullptr)
  {
    KORVA_FUZZ_CHECK(!transparent && report.outcome != CImageLoadReport::kLoaded);
    if (report.outcome == CImageLoadReport::kOverBudget)
      KORVA_FUZZ_CHECK(!IsWithinImageBudget(report.width, report.height));
    std::remove(path.c_str());
    return 0;
  }
  KORVA_FUZZ_CHECK(report.outcome == CImageLoadReport::kLoaded && report.width == context->GetWidth() &&
                   report.height == context->GetHeight());
  CheckPixels(context, transparent);
  bool again = !transparent;
  NativeContextRef byExtension = LoadImageFile(path.c_str(), &again);
  KORVA_FUZZ_CHECK(byExtension != nullptr && again == transparent);
  KORVA_FUZZ_CHECK(byExtension->GetWidth() == context->GetWidth() && byExtension->GetHeight() == context->GetHeight());
  for (int y = 0; y < context->GetHeight(); ++y)
    KORVA_FUZZ_CHECK(std::memcmp(context->GetData() + std::size_t(y) * context->GetBytesPerRow(),
                                 byExtension->GetData() + std::size_t(y) * byExtension->GetBytesPerRow(),
                                 std::size_t(context->GetWidth()) * 4) == 0);
  byExtension->Release();
  context->Release();
  std::remove(path.c_str());
  return 0;
}
