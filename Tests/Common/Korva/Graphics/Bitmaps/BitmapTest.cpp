/*
 * Checks the bitmap classes through their public calls: size and depth rules, pixel access,
 * reference counts, drawing, cairo interop and a PNG round trip. Many cases write through a pixel
 * accessor or a draw surface and then inspect the raw memory, so byte order and row padding are
 * tested as well as colours. Accessors, draw surfaces and shares are returned as raw pointers that
 * the caller must delete, hence the std::unique_ptr wrappers. The PNG case also runs the external
 * pngcheck program.
 */
#include "Korva/Graphics/Bitmaps/BitmapContextFunctions.h"
#include "Korva/Graphics/Bitmaps/CBitmapAdapter.h"
#include "Korva/Graphics/Bitmaps/CCairoBitmap.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Surfaces/CairoBridges.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/Graphics/Bitmaps/TDIBPixelAccess.h"
#include "Support/TestFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Graphics {
namespace {
TEST(CDIBBitmap, EmptySizeMakesNoMemory)
{
  // One zero side empties the whole bitmap: 0 x 10 is reported as 0 x 0, while the requested depth
  // is kept.
  CDIBBitmap bitmap(Core::C2DSize(0, 10), 32);
  EXPECT_EQ(bitmap.GetNativeContext(), nullptr);
  EXPECT_EQ(bitmap.GetSize(), Core::C2DSize(0, 0));
  EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
  EXPECT_EQ(bitmap.GetPixels(), nullptr);
  EXPECT_EQ(std::unique_ptr<IDrawSurface>(bitmap.CreateDrawSurface()), nullptr);
  EXPECT_EQ(std::unique_ptr<IRGBPixelAccess>(bitmap.CreatePixelAccess()), nullptr);
  // No expectation follows; the call only has to return normally when there is no pixel memory.
  bitmap.Clear();
}

TEST(CDIBBitmap, TwentyFourBitsAreStoredAsThirtyTwo)
{
  CDIBBitmap bitmap(Core::C2DSize(3, 2), 24);
  EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
  std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  // The iterator is part of the accessor's type, so the cast gives null if a 3-byte layout was
  // picked for the 4-byte pixels.
  EXPECT_NE(dynamic_cast<TDIBPixelAccess<CDIB32BGRIterator>*>(access.get()), nullptr);
}

TEST(CDIBBitmap, PixelAccessorsStoreTheLayoutsBytes)
{
  CDIBBitmap colour(Core::C2DSize(5, 3), 32);
  std::unique_ptr<IRGBPixelAccess> access(colour.CreatePixelAccess());
  access->SetPixel({4, 2}, Core::CColor(200, 100, 50));
  // The last pixel, at byte (2 * 5 + 4) * 4 = 56; rows of 4-byte pixels need no padding.
  const auto* bytes = static_cast<const unsigned char*>(colour.GetPixels()) + (2 * 5 + 4) * 4;
  // Memory order is blue, green, red, alpha, and alpha is stored as 255 although the colour was
  // given by three components.
  EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{50, 100, 200, 255}));
  EXPECT_EQ(access->GetPixel({4, 2}), Core::CColor(200, 100, 50));

  CDIBBitmap grey(Core::C2DSize(5, 3), 8);
  EXPECT_EQ(grey.GetBitsPerPixel(), 8);
  access.reset(grey.CreatePixelAccess());
  // The colour is reduced to one grey byte, so reading gives 112 in all three channels. An
  // equal-weight average would be 116, so the expected value also fixes the channel weighting.
  access->SetPixel({4, 2}, Core::CColor(200, 100, 50));
  // Rows of 8-bit bitmaps are padded to 4 bytes.
  EXPECT_EQ(static_cast<const unsigned char*>(grey.GetPixels())[2 * 8 + 4], 112);
  EXPECT_EQ(access->GetPixel({4, 2}), Core::CColor(112, 112, 112));
}

TEST(TDIBPixelAccess, TwentyFourAndSixteenBitLayouts)
{
  std::vector<unsigned char> memory(64, 0);
  TDIBPixelAccess<CDIB24BGRIterator> bgr(memory.data(), 3, 2);
  bgr.SetPixel({2, 1}, Core::CColor(1, 2, 3));
  // Rows of 3 pixels take 9 bytes, padded to 12.
  EXPECT_EQ(std::vector<int>(memory.begin() + 12 + 6, memory.begin() + 12 + 9), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(bgr.GetPixel({2, 1}), Core::CColor(1, 2, 3));

  std::vector<std::uint16_t> words(16, 0);
  TDIBPixelAccess<CDIB16BGRIterator> rgb555(words.data(), 3, 2);
  // Each channel keeps its top five bits: 255 becomes 31, 128 becomes 16 and 8 becomes 1.
  rgb555.SetPixel({1, 1}, Core::CColor(255, 128, 8));
  // Rows of odd width are padded to an even count of words.
  EXPECT_EQ(words[4 + 1], (31 << 10) | (16 << 5) | 1);
  // Reading returns the five-bit values without scaling them up to 0-255, so it does not give back
  // the colour that was written.
  EXPECT_EQ(rgb555.GetPixel({1, 1}), Core::CColor(31, 16, 1));
}

TEST(TDIBPixelAccess, PointsOutsideTheBitmapReadBlackAndWriteNothing)
{
  // Covers a step past each edge, the far corner and the int extremes, where computing y * width +
  // x before the range check would overflow.
  const Core::C2DPoint outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {4, 3}, {-2147483647 - 1, 0}, {2147483647, 1}};
  // Guard words around the memory catch a write past either end.
  std::vector<std::uint32_t> memory(4 * 3 + 2, 0xDEADBEEF);
  // The 12 pixels occupy words 1 to 12, leaving words 0 and 13 as guards.
  TDIBPixelAccess<CDIB32BGRIterator> access(memory.data() + 1, 4, 3);
  // A non-black fill makes a read that wrongly lands on a real pixel differ from the expected
  // black.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      access.SetPixelUnchecked({x, y}, Core::CColor(9, 9, 9));
  for (const Core::C2DPoint& point : outside)
  {
    SCOPED_TRACE(testing::Message() << point.x << ", " << point.y);
    access.SetPixel(point, Core::CColor(255, 255, 255));
    EXPECT_EQ(access.GetPixel(point), Core::CColor());
  }
  EXPECT_EQ(memory.front(), 0xDEADBEEF);
  EXPECT_EQ(memory.back(), 0xDEADBEEF);
  // The guards cannot catch every stray write: {4, 0} taken as a plain index would land on pixel
  // (0, 1), inside the memory.
  for (size_t index = 1; index + 1 < memory.size(); ++index)
    EXPECT_EQ(memory[index], 0xFF090909u);
}

TEST(CSharedBitmap, SharesKeepThePixelMemory)
{
  // Allocated on the heap so that it can be deleted while the share is still alive.
  auto* bitmap = new CDIBBitmap(Core::C2DSize(4, 4), 32);
  std::unique_ptr<IRGBPixelAccess>(bitmap->CreatePixelAccess())->SetPixel({1, 1}, Core::CColor(10, 20, 30));
  std::unique_ptr<ISharedBitmap> share(bitmap->Share());
  // Both objects report one common count, which falls from 2 to 1 when the bitmap is deleted.
  EXPECT_EQ(bitmap->GetRefCount(), 2);
  EXPECT_EQ(share->GetRefCount(), 2);
  EXPECT_EQ(share->GetPixels(), bitmap->GetPixels());
  delete bitmap;
  EXPECT_EQ(share->GetRefCount(), 1);
  EXPECT_EQ(std::unique_ptr<IRGBPixelAccess>(share->CreatePixelAccess())->GetPixel({1, 1}), Core::CColor(10, 20, 30));
}

TEST(CBitmap, SetSizeKeepsReplacesOrEmpties)
{
  CDIBBitmap bitmap(Core::C2DSize(4, 4), 32);
  const void* pixels = bitmap.GetPixels();
  // An unchanged size must keep the same memory, so pointers obtained earlier stay usable.
  bitmap.SetSize(Core::C2DSize(4, 4));
  EXPECT_EQ(bitmap.GetPixels(), pixels);
  // Only size and depth are compared here, since a new allocation could happen to reuse the old
  // address.
  bitmap.SetSize(Core::C2DSize(6, 2));
  EXPECT_EQ(bitmap.GetSize(), Core::C2DSize(6, 2));
  EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
  bitmap.SetSize(Core::C2DSize(0, 5));
  EXPECT_EQ(bitmap.GetNativeContext(), nullptr);
  EXPECT_EQ(bitmap.GetSize(), Core::C2DSize(0, 0));
}

TEST(CBitmap, DrawingReachesThePixelsAndClearWipesThem)
{
  CDIBBitmap bitmap(Core::C2DSize(4, 3), 32);
  {
    // The surface lives in its own block so that drawing has ended before the pixels are read.
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    ASSERT_NE(surface, nullptr);
    surface->GetSource().SetRGB(0, 0, 1);
    surface->Paint();
  }
  std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  EXPECT_EQ(access->GetPixel({3, 2}), Core::CColor(0, 0, 255));
  bitmap.Clear();
  const auto* bytes = static_cast<const unsigned char*>(bitmap.GetPixels());
  // All 48 bytes must be zero, alpha included, so a cleared bitmap is fully transparent and not
  // opaque black.
  EXPECT_TRUE(std::all_of(bytes, bytes + 4 * 4 * 3, [](unsigned char b) { return b == 0; }));
}

TEST(CBitmapAdapter, BorrowedContextsOutliveTheAdapter)
{
  NativeContextRef context = CreateBitmapContext(Core::C2DSize(2, 2), 32);
  // The extra reference keeps the context alive if an adapter releases it by mistake, so the count
  // can still be read and the test fails cleanly.
  context->Retain();
  {
    CBitmapAdapter adapter(context);
    // Without this the adapter's destructor would release the context and the count below would be
    // 1.
    adapter.SetNotOwned();
    EXPECT_EQ(adapter.GetSize(), Core::C2DSize(2, 2));
  }
  EXPECT_EQ(context->GetRetainCount(), 2);
  {
    CBitmapAdapter adapter(context);
    // Detaching hands the context back and leaves the adapter empty, so its destructor has nothing
    // to release.
    EXPECT_EQ(adapter.DetachNativeContext(), context);
    EXPECT_EQ(adapter.GetNativeContext(), nullptr);
  }
  EXPECT_EQ(context->GetRetainCount(), 2);
  // Two releases balance the creation and the Retain call above.
  context->Release();
  context->Release();
}

TEST(CCairoBitmap, ReportsTheSurfaceAndClearsItsRealRows)
{
  const struct
  {
    cairo_format_t format;
    // The expected colour depth, not the storage size: cairo keeps RGB24 pixels in 32 bits, yet 24
    // is reported.
    int bits;
  } cases[] = {{CAIRO_FORMAT_ARGB32, 32}, {CAIRO_FORMAT_RGB24, 24}, {CAIRO_FORMAT_A8, 8},
               {CAIRO_FORMAT_A1, 1},      {CAIRO_FORMAT_RGB16_565, 16}, {CAIRO_FORMAT_RGB30, 24}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.bits);
    cairo_surface_t* image = cairo_image_surface_create(c.format, 5, 3);
    cairo_t* context = cairo_create(image);
    // New image surfaces start zeroed, so without white paint the check after Clear would pass
    // even if it did nothing.
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    cairo_destroy(context);
    CCairoBitmap bitmap(image);
    EXPECT_EQ(bitmap.GetBitsPerPixel(), c.bits);
    EXPECT_EQ(bitmap.GetSize(), Core::C2DSize(5, 3));
    EXPECT_EQ(bitmap.GetNativeContext(), nullptr);
    bitmap.Clear();
    const unsigned char* bytes = cairo_image_surface_get_data(image);
    // The stride includes padding, so the whole allocation is checked: a 5-pixel A8 row takes 8
    // bytes, giving 24 rather than 15.
    const int total = cairo_image_surface_get_stride(image) * 3;
    EXPECT_TRUE(std::all_of(bytes, bytes + total, [](unsigned char b) { return b == 0; }));
    cairo_surface_destroy(image);
  }
}

TEST(CreateCairoSurfaceForBitmap, PaintsFromTheBitmapsOwnMemory)
{
  CDIBBitmap bitmap(Core::C2DSize(2, 2), 32);
  cairo_surface_t* surface = CreateCairoSurfaceForBitmap(bitmap, nullptr);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(cairo_image_surface_get_data(surface), bitmap.GetPixels());
  // Written after the surface was created, so the colour reaches the target only if the surface
  // reads the bitmap's memory and not a copy.
  std::unique_ptr<IRGBPixelAccess>(bitmap.CreatePixelAccess())->SetPixel({1, 0}, Core::CColor(1, 2, 3));
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
  cairo_t* context = cairo_create(target);
  cairo_set_source_surface(context, surface, 0, 0);
  cairo_paint(context);
  cairo_destroy(context);
  // Cairo requires a flush before the image data is read directly.
  cairo_surface_flush(target);
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(target))[1], 0xFF010203u);
  cairo_surface_destroy(target);
  // The surface points into the bitmap's memory, so it is destroyed while the bitmap still exists.
  cairo_surface_destroy(surface);

  CDIBBitmap empty(Core::C2DSize(0, 0), 32);
  EXPECT_EQ(CreateCairoSurfaceForBitmap(empty, nullptr), nullptr);
}

// Returns the status from std::system: 0 means pngcheck ran and accepted the file. A missing
// program gives a nonzero status too, so the test then fails instead of being skipped.
int RunPngcheck(const std::string& path)
{
  const std::string command = "pngcheck -q '" + path + "' > /dev/null 2>&1";
  return std::system(command.c_str());
}

TEST(SaveBitmapAsPNG, WritesFilesThatPngcheckAcceptsAndThatLoadBack)
{
  Korva::Testing::CTestFolder folder;
  CDIBBitmap colour(Core::C2DSize(3, 2), 32);
  {
    std::unique_ptr<IRGBPixelAccess> access(colour.CreatePixelAccess());
    // Different colours in opposite corners reveal flipped rows or swapped red and blue after
    // loading.
    access->SetPixel({0, 0}, Core::CColor(250, 10, 20));
    access->SetPixel({2, 1}, Core::CColor(0, 0, 255));
  }
  const std::string colourPath = folder.Join("colour.png");
  ASSERT_TRUE(SaveBitmapAsPNG(colour, colourPath.c_str()));
  EXPECT_EQ(RunPngcheck(colourPath), 0);

  // A width of 5 gives 8-byte rows, so the writer has to leave out 3 padding bytes per row.
  CDIBBitmap grey(Core::C2DSize(5, 4), 8);
  const std::string greyPath = folder.Join("grey.png");
  ASSERT_TRUE(SaveBitmapAsPNG(grey, greyPath.c_str()));
  EXPECT_EQ(RunPngcheck(greyPath), 0);

  CDIBBitmap empty(Core::C2DSize(0, 0), 32);
  EXPECT_FALSE(SaveBitmapAsPNG(empty, folder.Join("empty.png").c_str()));

  // Starts as true so that the false seen below proves the loader wrote to it.
  bool flag = true;
  NativeContextRef loaded = LoadImageFileAsBitmapContext(colourPath.c_str(), &flag);
  EXPECT_FALSE(flag);
  ASSERT_NE(loaded, nullptr);
  CBitmap bitmap(loaded);
  EXPECT_EQ(bitmap.GetSize(), Core::C2DSize(3, 2));
  EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
  std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  EXPECT_EQ(access->GetPixel({0, 0}), Core::CColor(250, 10, 20));
  EXPECT_EQ(access->GetPixel({2, 1}), Core::CColor(0, 0, 255));
  // A file that cannot be opened yields null, and the flag pointer may be null as well.
  EXPECT_EQ(LoadImageFileAsBitmapContext(folder.Join("missing.png").c_str(), nullptr), nullptr);
  EXPECT_EQ(LoadImageFileAsBitmapContext("", nullptr), nullptr);
}
} // namespace
} // namespace Korva::Graphics
