/*
 * Tests shared images, image catalogs and the drawer that shows an image plain, repeated or
 * stretched. Fake resources of a chosen size stand in for image files and can be told to refuse
 * opacity or to give no bitmap. Drawing goes to a small cairo canvas whose alpha tells where
 * something was painted, while hit tests, opacity and redraw events are checked through return
 * values and recorded calls.
 */
#include "Common/Korva/Graphics/FakeImageResource.h"
#include "Common/Korva/Graphics/RedrawRecorder.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Graphics/Images/CImageGraphics.h"
#include "Korva/Graphics/Images/CSharedImage.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>

namespace Korva::Graphics {
namespace {
using Testing::CFakeImageResource;

TEST(CSharedImage, AnImageOfABitmapKeepsItsPixelsAfterTheBitmapGoes)
{
  // Held by a raw pointer so that it can be deleted while the image made from it lives on.
  auto* bitmap = new CDIBBitmap(Core::C2DSize(3, 2), 32);
  // A marker in the first byte, looked for again at the end once both the bitmap and the first
  // image are gone.
  static_cast<unsigned char*>(bitmap->GetPixels())[0] = 77;
  std::unique_ptr<CSharedImage> image(bitmap->CreateImage());
  ASSERT_NE(image, nullptr);
  delete bitmap;
  EXPECT_EQ(image->GetSize(), Core::C2DSize(3, 2));
  EXPECT_EQ(image->GetBitsPerPixel(), 32);
  std::unique_ptr<ISharedImage> share(image->Share());
  // The image and its share are counted together, so dropping the image below leaves a count of 1.
  EXPECT_EQ(image->GetRefCount(), 2);
  image.reset();
  EXPECT_EQ(share->GetRefCount(), 1);
  EXPECT_EQ(share->GetNativeImage()->GetContext()->GetData()[0], 77);
}

TEST(CSharedImage, WithoutImageIsEmpty)
{
  CSharedImage image(static_cast<NativeImageRef>(nullptr));
  EXPECT_EQ(image.GetSize(), Core::C2DSize(0, 0));
  EXPECT_EQ(image.GetBitsPerPixel(), 0);
  // A bitmap of no size gives a null image rather than an empty one.
  EXPECT_EQ(std::unique_ptr<CDIBBitmap>(new CDIBBitmap(Core::C2DSize(), 32))->CreateImage(), nullptr);
}

TEST(CImageCatalog, InvalidIndexesAndEmptyEntriesAnswerAsEmpty)
{
  // Two entries, neither with an image. The calls below mix these empty entries with indexes
  // outside 0 to 1, and none of them may fail.
  CDynamicImageCatalog catalog(2);
  EXPECT_EQ(catalog.GetResource(0), nullptr);
  EXPECT_TRUE(catalog.IsTransparent(5));
  EXPECT_TRUE(catalog.SetOpacity(-1, 0.5));
  EXPECT_FALSE(catalog.IsOpaqueAt(1, {0, 0}, {0, 0}));
  EXPECT_EQ(catalog.GetImageSize(7), Core::C2DSize(0, 0));
  // Two empty entries do not count as having the same source.
  EXPECT_FALSE(catalog.IsSameSource(0, 1));
  catalog.SetImage(3, new CFakeImageResource({1, 1}), nullptr); // out of range: deleted, not leaked
  catalog.SetImage(1, new CFakeImageResource({10, 10}), nullptr);
  // Shrinking drops entry 1; growing again must bring back an empty entry, not the old image.
  catalog.SetCount(1);
  EXPECT_EQ(catalog.GetCount(), 1);
  catalog.SetCount(3);
  EXPECT_EQ(catalog.GetResource(1), nullptr);
}

TEST(CImageCatalog, HitTestsTheResourceRectangleOrTheMask)
{
  CImageCatalog catalog(2);
  catalog.SetImage(0, new CFakeImageResource({10, 10}), nullptr);
  struct Case
  {
    Core::C2DPoint point;
    bool opaque;
  };
  // The rectangle is half open: 9 is the last coordinate inside a 10 x 10 resource and 10 is
  // already outside.
  for (const Case& c : {Case{{0, 0}, true}, Case{{9, 9}, true}, Case{{10, 0}, false}, Case{{0, 10}, false},
                        Case{{-1, 3}, false}})
    EXPECT_EQ(catalog.IsOpaqueAt(0, c.point, {0, 0}), c.opaque) << c.point.x << "," << c.point.y;
  // The last argument is where the image stands, so (12, 12) is tested at (7, 7).
  EXPECT_TRUE(catalog.IsOpaqueAt(0, {12, 12}, {5, 5}));
  auto* mask = new CFakeImageResource({2, 2});
  catalog.SetImage(1, new CFakeImageResource({10, 10}), mask);
  // The point lies in the 10 x 10 resource but outside the 2 x 2 mask, and the mask decides.
  EXPECT_FALSE(catalog.IsOpaqueAt(1, {5, 5}, {0, 0}));
  EXPECT_TRUE(catalog.IsOpaqueAt(1, {4, 4}, {3, 3}));
  EXPECT_EQ(mask->lastHit, Core::C2DPoint(1, 1));
}

TEST(CImageCatalog, SameSourceComparesTheHandles)
{
  // Two variables give two distinct addresses to serve as source handles.
  int file = 0, other = 0;
  CImageCatalog catalog(3);
  catalog.SetImage(0, new CFakeImageResource({4, 4}, true, true, &file), nullptr);
  catalog.SetImage(1, new CFakeImageResource({4, 4}, true, true, &file), nullptr);
  catalog.SetImage(2, new CFakeImageResource({4, 4}, true, true, &other), nullptr);
  EXPECT_TRUE(catalog.IsSameSource(0, 1));
  EXPECT_FALSE(catalog.IsSameSource(0, 2));
}


// An ARGB32 image with a draw surface on it. Width and height are device pixels: at a scale of 2,
// a 12 x 8 canvas spans only 6 x 4 units.
class CCanvas
{
public:
  CCanvas(int width, int height, double sx = 1, double sy = 1)
      : m_image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
  {
    cairo_surface_set_device_scale(m_image, sx, sy);
    m_context = cairo_create(m_image);
    m_surface = std::make_unique<CairoDrawSurface>(m_context);
  }
  ~CCanvas()
  {
    // The draw surface works on the context and the context on the image, so they go in reverse
    // order. The reset must be explicit, because members are destroyed only after this body has
    // run.
    m_surface.reset();
    cairo_destroy(m_context);
    cairo_surface_destroy(m_image);
  }
  IDrawSurface& Surface() { return *m_surface; }
  // Takes device pixels, not scaled units, and does not check them against the size. Alpha is the
  // fourth byte of a pixel on little-endian machines.
  int Alpha(int x, int y)
  {
    cairo_surface_flush(m_image);
    const unsigned char* data = cairo_image_surface_get_data(m_image);
    return data[y * cairo_image_surface_get_stride(m_image) + x * 4 + 3];
  }

private:
  cairo_surface_t* m_image;
  cairo_t* m_context;
  // Being a unique_ptr, it also keeps the canvas from being copied, which would release the two
  // raw handles twice.
  std::unique_ptr<CairoDrawSurface> m_surface;
};

TEST(CImageGraphics, NewDrawerIsEmptyAndTransparent)
{
  CImageGraphics graphics;
  EXPECT_EQ(graphics.GetImageSize(), Core::C2DSize(0, 0));
  EXPECT_TRUE(graphics.IsTransparent());
  CCanvas canvas(4, 4);
  graphics.SetSize({4, 4});
  graphics.Draw(canvas.Surface());
  EXPECT_EQ(canvas.Alpha(1, 1), 0);
}

TEST(CImageGraphics, SettingsFireARedrawOnlyWhenTheyChange)
{
  CImageGraphics graphics;
  graphics.SetSize({6, 4});
  Testing::CRedrawRecorder redraws;
  graphics.GetRedrawEvent().AddListener(redraws);
  // These three calls repeat the values a new drawer starts with, so nothing may fire.
  graphics.SetFillMode(CImageGraphics::kFillNormal);
  graphics.SetSnappedEdges(0);
  graphics.SetStretchVertically(false);
  EXPECT_TRUE(redraws.areas.empty());
  graphics.SetFillMode(CImageGraphics::kFillRepeat);
  graphics.SetSnappedEdges(CImageGraphics::kSnapTop);
  graphics.SetStretchHorizontally(true);
  // One redraw for each of the three real changes, each covering the whole drawer.
  EXPECT_EQ(redraws.areas, (std::vector<Core::C2DRectangle>(3, Core::C2DRectangle(0, 0, 6, 4))));
  graphics.SetImage(new CFakeImageResource({3, 3}), nullptr);
  // Setting an image neither fires a redraw nor resizes the drawer.
  EXPECT_EQ(redraws.areas.size(), 3u);
  EXPECT_EQ(graphics.GetSize(), Core::C2DSize(6, 4));
  // redraws is destroyed before graphics, so it has to be unregistered here.
  graphics.GetRedrawEvent().RemoveListener(&redraws);
}

TEST(CImageGraphics, HitTestsFollowTheFillMode)
{
  CImageGraphics graphics;
  auto* resource = new CFakeImageResource({10, 10});
  graphics.SetImage(resource, nullptr);
  graphics.SetSize({20, 40});
  graphics.SetFillMode(CImageGraphics::kFillRepeat);
  EXPECT_FALSE(graphics.IsOpaqueAt({-1, 5}));
  // Beyond the 10 pixel wide image but inside the 20 pixel wide drawer: the second tile covers x
  // 10 to 19.
  EXPECT_TRUE(graphics.IsOpaqueAt({12, 5}));
  graphics.SetFillMode(CImageGraphics::kFillStretch);
  // The middle of the 20 x 40 drawer corresponds to (5, 5) in the stretched image.
  EXPECT_TRUE(graphics.IsOpaqueAt({10, 20}));
  graphics.SetFillMode(CImageGraphics::kFillNormal);
  EXPECT_FALSE(graphics.IsOpaqueAt({12, 5}));
  // Transparency: a smaller image leaves part of the drawer open only in
  // normal mode.
  EXPECT_TRUE(graphics.IsTransparent());
  graphics.SetFillMode(CImageGraphics::kFillRepeat);
  EXPECT_FALSE(graphics.IsTransparent());
}

TEST(CImageGraphics, OpacityIsRefusedInNormalModeWhenTheResourceRefusesIt)
{
  CImageGraphics graphics;
  // The second argument makes the fake refuse opacity. Repeat mode below accepts it all the same.
  graphics.SetImage(new CFakeImageResource({10, 10}, false), nullptr);
  EXPECT_FALSE(graphics.SetOpacity(0.5));
  graphics.SetFillMode(CImageGraphics::kFillRepeat);
  EXPECT_TRUE(graphics.SetOpacity(0.5));
}

TEST(CImageGraphics, RepeatAndStretchDrawFromTheCache)
{
  CImageGraphics graphics;
  auto* resource = new CFakeImageResource({4, 4});
  graphics.SetImage(resource, nullptr);
  graphics.SetSize({10, 6});
  graphics.SetFillMode(CImageGraphics::kFillRepeat);
  // Larger than the 10 x 6 drawer, so that painting past its edge would show.
  CCanvas repeat(12, 8);
  graphics.Draw(repeat.Surface());
  EXPECT_EQ(repeat.Alpha(9, 5), 255);
  // The third column of tiles would reach from 8 to 11, but the drawer ends at 10.
  EXPECT_EQ(repeat.Alpha(10, 5), 0);
  graphics.SetFillMode(CImageGraphics::kFillStretch);
  CCanvas stretch(12, 8, 2, 2);
  graphics.Draw(stretch.Surface());
  // Whole-number division gives device pixel (9, 5), which is (4.5, 2.5) in units at this scale.
  EXPECT_EQ(stretch.Alpha(19 / 2, 11 / 2), 255);
  EXPECT_EQ(resource->stretchHints, 1);
}

TEST(CImageGraphics, RepeatWithoutABitmapIsTransparent)
{
  CImageGraphics graphics;
  graphics.SetImage(new CFakeImageResource({4, 4}), nullptr);
  graphics.SetSize({8, 8});
  graphics.SetFillMode(CImageGraphics::kFillRepeat);
  // This first draw fills the cache with opaque pixels, so that stale contents would be noticed
  // later.
  CCanvas first(8, 8);
  graphics.Draw(first.Surface());
  EXPECT_EQ(first.Alpha(1, 1), 255);
  // The next image gives no bitmap: the cache keeps its size and shows nothing.
  graphics.SetImage(new CFakeImageResource({4, 4}, true, false), nullptr);
  // A fresh canvas, since the first one already holds painted pixels.
  CCanvas canvas(8, 8);
  graphics.Draw(canvas.Surface());
  EXPECT_EQ(canvas.Alpha(1, 1), 0);
}

// With both device-scale components fractional the snapped edges fall on
// device pixels: the drawer at x = 0.5 units (0.75 device pixels) starts at
// device pixel 1, leaving pixel 0 untouched.
TEST(CImageGraphics, SnapsOnlyWhenBothScalesAreFractional)
{
  struct Case
  {
    double sx, sy;
    bool snapped;
  };
  for (const Case& c : {Case{1.5, 1.5, true}, Case{1.5, 2.0, false}, Case{2.0, 2.0, false}})
  {
    CImageGraphics graphics;
    graphics.SetImage(new CFakeImageResource({10, 10}), nullptr);
    graphics.SetSize({10, 10});
    graphics.SetSnappedEdges(CImageGraphics::kSnapLeft | CImageGraphics::kSnapTop);
    CCanvas canvas(40, 40, c.sx, c.sy);
    // The left edge falls inside device pixel 0 in each case: 0.5 x 1.5 = 0.75, and 0.25 x 2 =
    // 0.5.
    canvas.Surface().GetTransform().Translate(c.sx == 2.0 ? 0.25 : 0.5, 0);
    graphics.Draw(canvas.Surface());
    const int edge = canvas.Alpha(0, 5);
    // Without snapping, pixel 0 is partly covered and has some alpha; an alpha of 0 means the edge
    // moved on to pixel 1.
    EXPECT_EQ(edge == 0, c.snapped) << c.sx << "x" << c.sy << " alpha " << edge;
  }
}
} // namespace
} // namespace Korva::Graphics
