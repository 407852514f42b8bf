/*
 * Tests the image comparison on two small cairo pictures that differ in exactly 13 known pixels.
 * One test reads the written PNG files back and checks the diff pixel by pixel, one runs the same
 * pair through several tolerances, and one compares unequal sizes and an unsupported format. Since
 * these mismatches are deliberate, each test ends by comparing an image with itself under the same
 * name, which clears the pictures from the failures folder.
 */
#include "Common/Korva/Graphics/ImageComparison.h"

#include "Platform/CoreGraphics/GraphicsHandles.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace Korva::Graphics::Testing {
namespace {
using Platform::CairoContextHandle;
using Platform::CairoSurfaceHandle;

constexpr int kWidth = 24, kHeight = 16;

// A grey background with a blue block; the "out" image also has a red block
// at (10, 6) to (13, 8) and one pixel one level off at (2, 2).
CairoSurfaceHandle DrawPicture(bool withFaults)
{
  CairoSurfaceHandle image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight));
  const CairoContextHandle cr(cairo_create(image.get()));
  cairo_set_source_rgb(cr.get(), 0.5, 0.5, 0.5);
  cairo_paint(cr.get());
  cairo_set_source_rgb(cr.get(), 0, 0, 1);
  // Whole-number edges cover whole pixels, so no anti-aliased border adds differing pixels to the
  // counts expected below.
  cairo_rectangle(cr.get(), 3, 3, 16, 9);
  cairo_fill(cr.get());
  if (withFaults)
  {
    // The red block lies entirely inside the blue one, so each of its 12 pixels changes two bytes,
    // blue and red, by 255, while green and alpha stay.
    cairo_set_source_rgb(cr.get(), 1, 0, 0);
    cairo_rectangle(cr.get(), 10, 6, 4, 3);
    cairo_fill(cr.get());
    // Direct access to the pixels needs a flush before it and a dirty mark after it, or cairo may
    // work with stale contents.
    cairo_surface_flush(image.get());
    unsigned char* pixel =
        cairo_image_surface_get_data(image.get()) + 2 * cairo_image_surface_get_stride(image.get()) + 2 * 4;
    // The green byte of a grey pixel. It stays below alpha, so the pixel remains valid
    // premultiplied data.
    pixel[1] += 1;
    cairo_surface_mark_dirty(image.get());
  }
  return image;
}

// A PNG file as an ARGB32 surface (cairo reads opaque files as RGB24).
CairoSurfaceHandle ReadPNG(const std::string& path)
{
  // The file is painted onto an ARGB32 surface because ImageOf gives an empty view for other
  // formats. That surface starts out transparent, so painting over it leaves the colours as they
  // are.
  const CairoSurfaceHandle file(cairo_image_surface_create_from_png(path.c_str()));
  CairoSurfaceHandle image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(file.get()),
                                                      cairo_image_surface_get_height(file.get())));
  const CairoContextHandle cr(cairo_create(image.get()));
  cairo_set_source_surface(cr.get(), file.get(), 0, 0);
  cairo_paint(cr.get());
  cairo_surface_flush(image.get());
  return image;
}

// Has to agree with the faults in DrawPicture: the 4 x 3 rectangle at (10, 6) covers x 10 to 13
// and y 6 to 8.
bool IsFault(int x, int y) { return (x == 2 && y == 2) || (x >= 10 && x < 14 && y >= 6 && y < 9); }

std::uint32_t PixelOf(cairo_surface_t* surface, int x, int y)
{
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

TEST(ImageComparison, AMismatchLeavesThePicturesAndTheDiffShowsWhereTheyDiffer)
{
  const CairoSurfaceHandle out = DrawPicture(true), expected = DrawPicture(false);
  const std::string name = PictureName("deliberate");
  // The empty braces are the default tolerance, which allows no difference at all.
  const CImageComparison result = CompareImages(ImageOf(out.get()), ImageOf(expected.get()), {}, name);
  ASSERT_FALSE(result.matches);
  EXPECT_EQ(result.differingPixels, 4 * 3 + 1);
  // Row 2 comes before the red block's first row 6, so the pixel that is one level off is found
  // first.
  EXPECT_EQ(result.firstX, 2);
  EXPECT_EQ(result.firstY, 2);
  EXPECT_EQ(result.maxDifference, 255);
  for (const std::string& path : {result.outPath, result.expectedPath, result.diffPath})
  {
    EXPECT_TRUE(Exists(path)) << path;
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(path.rfind(FailuresFolder() + "/" + name + ".", 0), 0u) << path;
    EXPECT_NE(std::string(AsAssertion(result).message()).find(path), std::string::npos);
  }

  // The pictures are what was compared, and the diff is red exactly where
  // the images differ (even by one level) and light elsewhere.
  EXPECT_TRUE(ImagesMatch(ImageOf(ReadPNG(result.outPath).get()), ImageOf(out.get()), {}, "out"));
  // The surface from ReadPNG is a temporary that lives to the end of the full expression, so the
  // view into it stays valid during the comparison.
  EXPECT_TRUE(ImagesMatch(ImageOf(ReadPNG(result.expectedPath).get()), ImageOf(expected.get()), {}, "expected"));
  const CairoSurfaceHandle diff = ReadPNG(result.diffPath);
  ASSERT_EQ(cairo_image_surface_get_width(diff.get()), kWidth);
  ASSERT_EQ(cairo_image_surface_get_height(diff.get()), kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
    {
      const std::uint32_t pixel = PixelOf(diff.get(), x, y);
      const unsigned red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
      // The one-level pixel has green and blue at 93 and the red block has them at 0, while the
      // faded drawing never gets that dark.
      if (IsFault(x, y))
        EXPECT_TRUE(red == 255 && green <= 96 && blue <= 96) << x << ", " << y;
      else
        EXPECT_TRUE(red >= 191 && green >= 191 && blue >= 191) << x << ", " << y;
    }

  // Once the images match again, the pictures go.
  EXPECT_TRUE(CompareImages(ImageOf(expected.get()), ImageOf(expected.get()), {}, name).matches);
  // The paths come from the earlier mismatch; the match above used the same name and so removed
  // those very files.
  EXPECT_FALSE(Exists(result.outPath) || Exists(result.expectedPath) || Exists(result.diffPath));
}

TEST(ImageComparison, ToleranceDecidesTheMatch)
{
  const CairoSurfaceHandle out = DrawPicture(true), expected = DrawPicture(false);
  const double faultBytes = 4 * 3 * 2 + 1; // the red block changes two bytes a pixel
  const double allBytes = kWidth * kHeight * 4;
  // The largest difference is 255, so 254 fails. Of the 25 changed bytes, 24 are more than 16 off:
  // a limit of 25 accepts them and one of 23 does not. The mean is (24 x 255 + 1) / 1536, about 4,
  // well above 0.5.
  const struct
  {
    const char* name;
    CImageTolerance tolerance;
    bool matches;
  } cases[] = {
      {"exact", CImageTolerance::Exact(), false},
      {"at-most-254", CImageTolerance::AtMost(254), false},
      {"at-most-255", CImageTolerance::AtMost(255), true},
      {"few-far-bytes", CImageTolerance::OnAverage(255, 16, faultBytes / allBytes), true},
      {"too-many-far-bytes", CImageTolerance::OnAverage(255, 16, (faultBytes - 2) / allBytes), false},
      {"mean-too-low", CImageTolerance::OnAverage(0.5, 16, 1), false},
  };
  for (const auto& c : cases)
  {
    const CImageComparison result = CompareImages(ImageOf(out.get()), ImageOf(expected.get()), c.tolerance,
                                                  PictureName(c.name));
    EXPECT_EQ(result.matches, c.matches) << c.name << ": " << result.Describe();
    // Leave no pictures behind from the deliberate mismatches.
    CompareImages(ImageOf(expected.get()), ImageOf(expected.get()), {}, PictureName(c.name));
  }
}

TEST(ImageComparison, ImagesOfDifferentSizesNeverMatch)
{
  const CairoSurfaceHandle out = DrawPicture(false);
  const CairoSurfaceHandle small(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight - 4));
  const std::string name = PictureName("sizes");
  // AtMost(255) accepts any two images of one size, so only the size can cause this mismatch.
  const CImageComparison result =
      CompareImages(ImageOf(out.get()), ImageOf(small.get()), CImageTolerance::AtMost(255), name);
  EXPECT_FALSE(result.matches);
  EXPECT_NE(result.Describe().find("24 x 16 drawn, 24 x 12 expected"), std::string::npos) << result.Describe();
  const CairoSurfaceHandle diff = ReadPNG(result.diffPath);
  ASSERT_EQ(cairo_image_surface_get_height(diff.get()), kHeight);
  // Row 15 exists in the 16-row image but not in the 12-row one.
  EXPECT_EQ(PixelOf(diff.get(), 0, kHeight - 1), 0xFFFF00FFu); // outside the smaller image
  // An A8 surface gives a view without pixels, so even compared with itself it must not match.
  const CairoSurfaceHandle none(cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4));
  EXPECT_FALSE(CompareImages(ImageOf(none.get()), ImageOf(none.get()), {}, name).matches); // no ARGB32 view
  // Both mismatches above used this name, so one match clears the pictures of both.
  CompareImages(ImageOf(out.get()), ImageOf(out.get()), {}, name);
}
} // namespace
} // namespace Korva::Graphics::Testing
