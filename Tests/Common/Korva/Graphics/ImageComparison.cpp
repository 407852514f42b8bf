/*
 * Compares two 32-bit images byte by byte and, when they are further apart than a tolerance
 * allows, leaves PNG pictures of both and of their differences. CompareImages drives it: sizes are
 * checked first, Measure gathers the figures, IsWithin judges them, and the outcome decides
 * whether the pictures under that name are written or removed. The views only point at pixels
 * owned elsewhere, so the surface, context or vector behind them must outlive the comparison. Runs
 * are linked by the picture name alone, so the same name has to come back for old pictures to be
 * replaced or removed.
 */
#include "Common/Korva/Graphics/ImageComparison.h"

#include "Platform/CoreGraphics/CGBitmapContext.h"
#include "Platform/CoreGraphics/GraphicsHandles.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace Korva::Graphics::Testing {
namespace {
constexpr int kBytesPerPixel = 4;

// Does no bounds check; callers stay within the size or ask Contains first. The stride may exceed
// width x 4: with a stride of 96, pixel (2, 2) lies at byte 2 x 96 + 2 x 4 = 200.
const unsigned char* PixelOf(const CImageView& image, int x, int y)
{
  return image.pixels + static_cast<std::size_t>(y) * image.stride + static_cast<std::size_t>(x) * kBytesPerPixel;
}

std::string SizeOf(const CImageView& image)
{
  return image.pixels == nullptr ? "no image" : std::to_string(image.width) + " x " + std::to_string(image.height);
}

// Checks the upper bounds only, as the picture loops count up from 0. An empty view contains no
// such pixel, so its null pointer is never read.
bool Contains(const CImageView& image, int x, int y) { return x < image.width && y < image.height; }

// The largest difference of the four bytes, alpha included, not their sum: opaque blue against
// opaque red gives 255.
int PixelDifference(const unsigned char* a, const unsigned char* b)
{
  int largest = 0;
  for (int k = 0; k < kBytesPerPixel; ++k)
    largest = std::max(largest, std::abs(int(a[k]) - int(b[k])));
  return largest;
}

// Needs two views with pixels and of equal size, as it walks the size of out and reads expected at
// the same places. It adds to the counts already in result, so result must be fresh.
void Measure(const CImageView& out, const CImageView& expected, const CImageTolerance& tolerance,
             CImageComparison& result)
{
  double total = 0;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
    {
      const unsigned char* a = PixelOf(out, x, y);
      const unsigned char* b = PixelOf(expected, x, y);
      for (int k = 0; k < kBytesPerPixel; ++k)
      {
        const int difference = std::abs(int(a[k]) - int(b[k]));
        total += difference;
        result.maxDifference = std::max(result.maxDifference, difference);
        // Strictly greater: a byte exactly farDifference off is not counted, and with 255 none can
        // be.
        result.bytesFarOff += difference > tolerance.farDifference ? 1 : 0;
      }
      // The count goes up only for a differing pixel, and only the first one finds it at 0, so the
      // position is set once.
      if (PixelDifference(a, b) != 0 && result.differingPixels++ == 0)
      {
        result.firstX = x;
        result.firstY = y;
      }
    }
  const double bytes = double(out.width) * out.height * kBytesPerPixel;
  // An image without pixels would give 0 / 0, a NaN that fails every comparison in IsWithin.
  result.meanDifference = bytes > 0 ? total / bytes : 0;
}

// All three limits must hold, each inclusive. A far fraction of 0.01 on a 24 x 16 image (1536
// bytes) allows 15 far bytes.
bool IsWithin(const CImageComparison& result, const CImageTolerance& tolerance, const CImageView& out)
{
  const double bytes = double(out.width) * out.height * kBytesPerPixel;
  return result.maxDifference <= tolerance.maxDifference && result.meanDifference <= tolerance.maxMeanDifference &&
         double(result.bytesFarOff) <= tolerance.maxFarFraction * bytes;
}

// A new ARGB32 surface of the given size, every pixel from pixelAt(x, y).
template <typename PixelAt>
Platform::CairoSurfaceHandle MakePicture(int width, int height, PixelAt pixelAt)
{
  // At least 1 x 1 even for an empty view. The loops below keep to the real size, so pixelAt is
  // not called then and the lone pixel stays transparent.
  Platform::CairoSurfaceHandle picture(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1)));
  unsigned char* data = cairo_image_surface_get_data(picture.get());
  const int stride = cairo_image_surface_get_stride(picture.get());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride)[x] = pixelAt(x, y);
  // The pixels were written behind cairo's back, so it has to be told before it uses the surface
  // again.
  cairo_surface_mark_dirty(picture.get());
  return picture;
}

// Built by shifts into the 0xAARRGGBB word that ARGB32 stores: bytes 255, 0, 0, 255 become
// 0xFF0000FF, opaque blue.
std::uint32_t WordOf(const unsigned char* bgra)
{
  return std::uint32_t(bgra[0]) | std::uint32_t(bgra[1]) << 8 | std::uint32_t(bgra[2]) << 16 |
         std::uint32_t(bgra[3]) << 24;
}

std::uint32_t Opaque(unsigned red, unsigned green, unsigned blue) { return 0xFF000000u | red << 16 | green << 8 | blue; }

// A premultiplied channel over white, faded three quarters of the way to
// white: 191 and lighter.
unsigned FadedOverWhite(unsigned channel, unsigned alpha) { return 255 - (alpha - channel) / 4; }

// Where the images agree: the expected drawing over white, faded, so a
// person can see where on it the differences are. Where they differ: red,
// salmon for a difference of one level deepening to pure red at 32 levels
// and more, so that even the smallest difference stands out. Outside one of
// two images of different sizes: magenta.
std::uint32_t DiffPixel(const CImageView& out, const CImageView& expected, int x, int y)
{
  // Must come before PixelOf, which would read outside the smaller image.
  if (!Contains(out, x, y) || !Contains(expected, x, y))
    return Opaque(255, 0, 255);
  const unsigned char* a = PixelOf(out, x, y);
  const unsigned char* b = PixelOf(expected, x, y);
  if (const int difference = PixelDifference(a, b); difference != 0)
  {
    // A difference of 1 gives 93, 16 gives 48, and 32 or more gives 0. The cap keeps the
    // subtraction from going below zero.
    const unsigned pale = 96 - std::min(96, 3 * difference);
    return Opaque(255, pale, pale);
  }
  // Premultiplied: no channel exceeds the alpha of a valid pixel.
  const unsigned alpha = b[3];
  // Bytes lie in B, G, R order while Opaque takes red first. Capping at alpha keeps the unsigned
  // alpha - channel from wrapping. Opaque blue becomes (192, 192, 255), and a transparent pixel
  // white.
  return Opaque(FadedOverWhite(std::min<unsigned>(b[2], alpha), alpha),
                FadedOverWhite(std::min<unsigned>(b[1], alpha), alpha),
                FadedOverWhite(std::min<unsigned>(b[0], alpha), alpha));
}

bool WritePicture(const CImageView& image, const std::string& path)
{
  const Platform::CairoSurfaceHandle picture =
      MakePicture(image.width, image.height, [&](int x, int y) { return WordOf(PixelOf(image, x, y)); });
  return cairo_surface_write_to_png(picture.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// The canvas takes the larger width and the larger height, so a corner outside both images is
// magenta too.
bool WriteDiff(const CImageView& out, const CImageView& expected, const std::string& path)
{
  const Platform::CairoSurfaceHandle picture =
      MakePicture(std::max(out.width, expected.width), std::max(out.height, expected.height),
                  [&](int x, int y) { return DiffPixel(out, expected, x, y); });
  return cairo_surface_write_to_png(picture.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// Writing and removing both build their paths here; the kinds listed in RemovePictures must match
// those in WritePictures, or old pictures stay behind.
std::string PicturePath(const std::string& name, const char* kind)
{
  return FailuresFolder() + "/" + name + "." + kind + ".png";
}

void WritePictures(const CImageView& out, const CImageView& expected, const std::string& name,
                   CImageComparison& result)
{
  // The error code keeps a failure from throwing; a missing folder then shows up as pictures not
  // written.
  std::error_code ignored;
  std::filesystem::create_directories(FailuresFolder(), ignored);
  result.outPath = PicturePath(name, "out");
  result.expectedPath = PicturePath(name, "expected");
  result.diffPath = PicturePath(name, "diff");
  // A picture that cannot be written is named as missing rather than
  // failing a comparison that has failed already.
  if (!WritePicture(out, result.outPath))
    result.outPath += " (not written)";
  if (!WritePicture(expected, result.expectedPath))
    result.expectedPath += " (not written)";
  if (!WriteDiff(out, expected, result.diffPath))
    result.diffPath += " (not written)";
}

void RemovePictures(const std::string& name)
{
  // Usually there is nothing to remove, which is not an error for remove.
  std::error_code ignored;
  for (const char* kind : {"out", "expected", "diff"})
    std::filesystem::remove(PicturePath(name, kind), ignored);
}
} // namespace

CImageView ImageOf(cairo_surface_t* surface)
{
  // Drawing still pending in cairo must reach the memory before its address is handed out.
  cairo_surface_flush(surface);
  if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    return {};
  return {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
          cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
}

CImageView ImageOf(NativeContextRef context)
{
  if (context == nullptr || context->GetBitsPerPixel() != 32)
    return {};
  return {context->GetData(), context->GetWidth(), context->GetHeight(), context->GetBytesPerRow()};
}

CImageView ImageOf(const std::vector<unsigned char>& bgra, int width, int height)
{
  // A vector of the wrong length, such as the output of a failed decode, would otherwise be read
  // past its end. A 3 x 2 image needs exactly 24 bytes.
  if (bgra.size() != std::size_t(width) * height * kBytesPerPixel)
    return {};
  return {bgra.data(), width, height, width * kBytesPerPixel};
}

std::string CImageComparison::Describe() const
{
  std::ostringstream text;
  if (matches)
    return "the images match";
  if (!sameSize)
    text << "the images differ in size: " << outSize << " drawn, " << expectedSize << " expected";
  else
    text << "the images differ in " << differingPixels << " pixels, the first at (" << firstX << ", " << firstY
         << "); largest byte difference " << maxDifference << ", mean " << meanDifference;
  // No byte can be more than 255 off, so with that limit the count would say nothing.
  if (sameSize && farDifference < 255)
    text << ", " << bytesFarOff << " bytes more than " << farDifference << " off";
  text << "\n  out:      " << outPath << "\n  expected: " << expectedPath << "\n  diff:     " << diffPath;
  return text.str();
}

std::string FailuresFolder()
{
  // Appended rather than concatenated: g++ 12 misreads the temporary's
  // bounds in operator+ on a literal and warns of an overread.
  std::string folder = KORVA_TEST_BINARY_DIR;
  folder += "/Tests/Failures";
  return folder;
}

std::string PictureName(const std::string& caseName)
{
  // Null when no test is running, for instance during suite setup.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "NoTest";
  if (!caseName.empty())
    name += "." + caseName;
  // Applied to the case name as well, so a slash cannot lead into another folder: "Sizes/0"
  // becomes "Sizes_0". Names that differ only in replaced characters share their pictures.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
      c = '_';
  return name;
}

CImageComparison CompareImages(const CImageView& out, const CImageView& expected, const CImageTolerance& tolerance,
                               const std::string& name)
{
  CImageComparison result;
  result.farDifference = tolerance.farDifference;
  result.outSize = SizeOf(out);
  result.expectedSize = SizeOf(expected);
  // Two empty views have equal sizes, so the pointers are checked too; otherwise Measure would
  // accept them and they would match.
  result.sameSize = out.pixels != nullptr && expected.pixels != nullptr && out.width == expected.width &&
                    out.height == expected.height;
  if (result.sameSize)
  {
    Measure(out, expected, tolerance, result);
    result.matches = IsWithin(result, tolerance, out);
  }
  if (result.matches)
    RemovePictures(name);
  else
    WritePictures(out, expected, name, result);
  return result;
}

::testing::AssertionResult AsAssertion(const CImageComparison& comparison)
{
  if (comparison.matches)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << comparison.Describe();
}

::testing::AssertionResult ImagesMatch(const CImageView& out, const CImageView& expected,
                                       const CImageTolerance& tolerance, const std::string& caseName)
{
  // Comparisons within one test need different case names: under a shared name, a later match
  // removes the pictures of an earlier mismatch.
  return AsAssertion(CompareImages(out, expected, tolerance, PictureName(caseName)));
}
} // namespace Korva::Graphics::Testing
