/*
 * Tests the crossings between native bitmap contexts, cairo contexts and the library's bitmaps,
 * mostly by drawing on one side and reading the pixels or the clip on the other. Cairo contexts
 * made for a native context must draw into its memory at its scale, and a cairo transform and clip
 * must carry over to native drawing. One-bit bitmaps are compared with plain cairo drawing and
 * with a PNG read back by an outside command. The last test covers the measure of empty text.
 */
#include "Korva/Graphics/Surfaces/CairoBridges.h"

#include "Common/Korva/Graphics/CairoReference.h"
#include "Common/Korva/Graphics/ImageTools.h"
#include "Korva/Graphics/Bitmaps/BitmapContextFunctions.h"
#include "Korva/Graphics/Bitmaps/CCairoBitmap.h"
#include "Korva/Graphics/Surfaces/CAdaptedCairoSurface.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Bitmaps/IRGBPixelAccess.h"
#include "Korva/Graphics/Text/TextMeasuring.h"
#include "Platform/CoreGraphics/GraphicsHandles.h"
#include "Support/TestFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Graphics {
namespace {
// Holds a 32-bit bitmap context and releases it at the end of the test. It is declared ahead of
// the cairo contexts and surfaces made from it, so that it outlives them.
struct CNativeContext
{
  explicit CNativeContext(int width, int height) : context(CreateBitmapContext(Core::C2DSize(width, height), 32)) {}
  ~CNativeContext() { ReleaseNativeObject(context); }
  NativeContextRef context;
};

// 200 x 100 pixels at scale 2 are 100 x 50 user units, which is the size passed in and the clip
// expected back. The scale has to arrive as the surface's device scale.
TEST(CreateCairoForNativeContext, DrawsInDevicePixelsOfAScaledContext)
{
  CNativeContext native(200, 100);
  native.context->ScaleTransform(2, 2);
  cairo_t* cairo = CreateCairoForNativeContext(native.context, 100, 50);
  ASSERT_NE(cairo, nullptr);
  // Borrowed from the cairo context, so it is not destroyed here.
  cairo_surface_t* target = cairo_get_target(cairo);
  double sx = 0, sy = 0;
  cairo_surface_get_device_scale(target, &sx, &sy);
  EXPECT_EQ(sx, 2);
  EXPECT_EQ(sy, 2);
  double x1, y1, x2, y2;
  cairo_clip_extents(cairo, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x2, 100);
  EXPECT_EQ(y2, 50);
  // The last user unit lights the last two device pixels of the native memory.
  cairo_set_source_rgb(cairo, 1, 0, 0);
  // User unit 99, 49 covers device columns 198 and 199 in rows 98 and 99. The pixel at 197, 97
  // lies one step outside and must stay untouched.
  cairo_rectangle(cairo, 99, 49, 1, 1);
  cairo_fill(cairo);
  cairo_destroy(cairo);
  auto* pixels = static_cast<const std::uint32_t*>(GetBitmapContextPixels(native.context));
  EXPECT_EQ(pixels[199 + 99 * 200], 0xFFFF0000u);
  EXPECT_EQ(pixels[198 + 98 * 200], 0xFFFF0000u);
  EXPECT_EQ(pixels[197 + 97 * 200], 0u);
}

// The clip is smaller than the 64 x 32 bitmap, so 40 x 20 can only have come from the clip.
TEST(CreateCairoForNativeContext, NegativeSizesComeFromTheNativeClip)
{
  CNativeContext native(64, 32);
  const double box[] = {0, 0, 40, 20};
  native.context->ClipToRects(box, 1);
  cairo_t* cairo = CreateCairoForNativeContext(native.context, -1, -1);
  ASSERT_NE(cairo, nullptr);
  double x1, y1, x2, y2;
  cairo_clip_extents(cairo, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x2, 40);
  EXPECT_EQ(y2, 20);
  cairo_destroy(cairo);
  EXPECT_EQ(CreateCairoForNativeContext(nullptr, 10, 10), nullptr);
}

// The pixel is read after detaching, to show that the paint has reached the native memory; index
// 63 is the last of 8 x 8. A second Detach has nothing left to give and returns null.
TEST(CAdaptedCairoSurface, DetachHandsTheNativeContextBackOnce)
{
  CNativeContext native(8, 8);
  std::unique_ptr<IAdaptedDrawSurface> surface(CreateAdaptedDrawSurface(native.context, 8, 8));
  ASSERT_NE(surface, nullptr);
  surface->GetSource().SetRGB(0, 1, 0);
  surface->Paint();
  EXPECT_EQ(surface->Detach(), native.context);
  EXPECT_EQ(surface->Detach(), nullptr);
  EXPECT_EQ(static_cast<const std::uint32_t*>(GetBitmapContextPixels(native.context))[63], 0xFF00FF00u);
  EXPECT_EQ(CreateAdaptedDrawSurface(nullptr, 8, 8), nullptr);
}

// Fills the native context after taking cairo's transform and clip, as
// native drawing inside a cairo drawing does.
unsigned NativeFillThroughCairoClip(const std::function<void(cairo_t*)>& clip)
{
  CNativeContext native(16, 16);
  cairo_t* cairo = CreateCairoForNativeContext(native.context, 16, 16);
  clip(cairo);
  native.context->SaveState();
  ApplyCairoTransformToNativeContext(cairo, native.context);
  ClipNativeContextToCairoClip(cairo, native.context);
  // The paint has no bounds of its own: only the clip handed over above can limit it.
  cairo_t* drawing = native.context->GetDrawingContext();
  cairo_set_source_rgb(drawing, 1, 1, 1);
  cairo_paint(drawing);
  native.context->RestoreState();
  cairo_destroy(cairo);
  const auto* pixels = static_cast<const std::uint32_t*>(GetBitmapContextPixels(native.context));
  // Counts pixels that are not zero, so one covered only in part counts in full.
  unsigned lit = 0;
  for (int index = 0; index < 256; ++index)
    lit += pixels[index] != 0;
  return lit;
}

// Without a clip all 16 x 16 = 256 pixels light up. The moved 4 x 3 rectangle has whole-pixel
// edges, so exactly 12 do, with no soft border to add more.
TEST(ClipNativeContextToCairoClip, NativeDrawingStaysInsideTheCairoClip)
{
  EXPECT_EQ(NativeFillThroughCairoClip([](cairo_t*) {}), 256u);
  EXPECT_EQ(NativeFillThroughCairoClip([](cairo_t* c) {
              cairo_translate(c, 2, 2);
              cairo_rectangle(c, 0, 0, 4, 3);
              cairo_clip(c);
            }),
            12u);
}

// An empty clip must not be mistaken for no clip, which would light 256 pixels instead of none.
TEST(ClipNativeContextToCairoClip, AnEmptyClipClipsEverything)
{
  const std::function<void(cairo_t*)> emptyClips[] = {
      [](cairo_t* c) {
        cairo_rectangle(c, 4, 4, 0, 6);
        cairo_clip(c);
      },
      [](cairo_t* c) {
        // cairo_clip intersects with the clip already set, and these two squares do not meet.
        cairo_rectangle(c, 0, 0, 4, 4);
        cairo_clip(c);
        cairo_rectangle(c, 8, 8, 4, 4);
        cairo_clip(c);
      },
      // A clip that is no set of rectangles and has no area.
      [](cairo_t* c) {
        // 6.3 is just over a full turn, so the circle closes. It spans 4 to 12 both ways and
        // cannot reach the square at 0 to 2.
        cairo_arc(c, 8, 8, 4, 0, 6.3);
        cairo_clip(c);
        cairo_rectangle(c, 0, 0, 2, 2);
        cairo_clip(c);
      },
  };
  for (const auto& clip : emptyClips)
    EXPECT_EQ(NativeFillThroughCairoClip(clip), 0u);
}

// A 1-bit bitmap (a view of an A1 surface) paints as a mask and as a source
// as cairo paints the A1 surface itself, and is saved as a PNG in which
// ImageMagick finds its set bits white.
TEST(CreateCairoSurfaceForBitmap, OneBitBitmapsPaintAndSaveAsCairoOnes)
{
  const Platform::CairoSurfaceHandle bits(cairo_image_surface_create(CAIRO_FORMAT_A1, 10, 4));
  {
    const Platform::CairoContextHandle c(cairo_create(bits.get()));
    cairo_rectangle(c.get(), 2, 1, 3, 2);
    cairo_fill(c.get());
  }
  CCairoBitmap bitmap(bits.get());
  ASSERT_EQ(bitmap.GetBitsPerPixel(), 1);
  Testing::CCairoReference images(16, 8);
  EXPECT_TRUE(images.Matches(
      [&](IDrawSurface& s) {
        s.GetSource().SetRGB(0.9, 0.1, 0.1);
        s.GetMask().SetBitmap(bitmap, 0, 0, kExtendNone, kFilterNearest);
        s.PaintWithMask();
        // The offsets have the opposite sign to cairo's 6, 3 below: here they name the bitmap
        // point that falls on the origin. The set bits land at columns 8 to 10, clear of the
        // mask's at 2 to 4.
        s.GetSource().SetBitmap(bitmap, -6, -3, kExtendNone, kFilterNearest);
        s.Paint();
      },
      [&](cairo_t* c) {
        cairo_set_source_rgb(c, 0.9, 0.1, 0.1);
        const Platform::CairoPatternHandle mask(cairo_pattern_create_for_surface(bits.get()));
        cairo_pattern_set_filter(mask.get(), CAIRO_FILTER_NEAREST);
        cairo_mask(c, mask.get());
        cairo_set_source_surface(c, bits.get(), 6, 3);
        // Set after the source, because cairo_set_source_surface installs a new pattern with the
        // default filter.
        cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_NEAREST);
        cairo_paint(c);
      }));
  // Two blank pictures would match as well, so something must have been painted.
  EXPECT_TRUE(Testing::CCairoReference::HasInk(images.GetOurs()));

  const Korva::Testing::CTestFolder folder;
  const std::string path = folder.Join("bits.png");
  ASSERT_TRUE(SaveBitmapAsPNG(bitmap, path.c_str()));
  std::vector<unsigned char> expected(10 * 4, 0);
  for (int y = 1; y < 3; ++y)
    for (int x = 2; x < 5; ++x)
      expected[y * 10 + x] = 255;
  // Needs ImageMagick's convert on the machine. Its gray output is one byte a pixel with no
  // header, row after row, so the first set bit, at 2, 1, is byte 12.
  EXPECT_EQ(Testing::ReadCommandOutput("convert '" + path + "' -depth 8 gray:-"), expected);
}

TEST(MeasureText, EmptyTextHasTheMarginAndTheLineHeight)
{
  const Geometry::Rectangle<double> line = MeasureText("", nullptr, nullptr, 1.0);
  EXPECT_EQ(line.sizeX, 0);
  EXPECT_GT(line.sizeY, 0);
  const Core::C2DSize size = MeasureTextSize("", nullptr, nullptr, 1.0);
  EXPECT_EQ(size.width, 3);
  EXPECT_EQ(size.height, static_cast<int>(std::round(line.sizeY + 3)));
}
} // namespace
} // namespace Korva::Graphics
