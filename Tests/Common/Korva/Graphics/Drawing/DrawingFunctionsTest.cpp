/*
 * Checks the drawing helpers and the simple graphics objects against images made with plain cairo
 * calls, single pixels and counted events. CCairoReference runs one callback on an IDrawSurface
 * and another on a cairo_t: Matches compares the two results, while Draw is used where the test
 * inspects our image or state itself. The event tests attach listeners that live on the test's
 * stack and remove them again before they go out of scope. Shapes are given in whole units, and
 * the references spell out which pixels those units should cover.
 */
#include "Korva/Graphics/Drawing/DrawingFunctions.h"

#include "Common/Korva/Graphics/CairoReference.h"
#include "Common/Korva/Graphics/RedrawRecorder.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"
#include "Korva/Graphics/Drawing/C2DRectangleGraphics.h"
#include "Korva/Graphics/Drawing/CColorDrawer.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Bitmaps/IRGBPixelAccess.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Korva::Graphics {
namespace {
using Testing::CCairoReference;
using Testing::CImageTolerance;

TEST(DrawingFunctions, OneUnitShapesLightWholePixels)
{
  const struct
  {
    const char* name;
    std::function<void(IDrawSurface&)> ours;
    std::function<void(cairo_t*)> reference;
  } cases[] = {
      {"stroked rectangle lies on its outer pixels",
       [](IDrawSurface& s) {
         SetSourceColor(s, Core::CColor(255, 0, 0), 1);
         s.GetSettings().SetLineWidth(1);
         // A rectangle of zero width must draw nothing; the reference has no counterpart for it.
         StrokeRectangle(s, Core::C2DRectangle(20, 20, 0, 5));
         StrokeRectangle(s, Core::C2DRectangle(0, 0, 10, 5));
       },
       [](cairo_t* c) {
         cairo_set_source_rgb(c, 1, 0, 0);
         // Four bars that do not overlap make up the outline: rows 0 and 4 in full, then columns 0
         // and 9 for rows 1 to 3. The 10 by 5 outline thus stays inside its rectangle instead of
         // straddling the edge.
         cairo_rectangle(c, 0, 0, 10, 1);
         cairo_rectangle(c, 0, 4, 10, 1);
         cairo_rectangle(c, 0, 1, 1, 3);
         cairo_rectangle(c, 9, 1, 1, 3);
         cairo_fill(c);
       }},
      {"horizontal and vertical lines",
       [](IDrawSurface& s) {
         // An opacity of 2 has to act as fully opaque, as the reference uses a source without
         // alpha.
         SetSourceColor(s, Core::CColor(0, 0, 255), 2);
         s.GetSettings().SetLineWidth(1);
         DrawLine(s, Core::C2DPoint(0, 3), Core::C2DPoint(10, 3));
         DrawLine(s, Core::C2DPoint(20, 0), Core::C2DPoint(20, 8));
       },
       [](cairo_t* c) {
         cairo_set_source_rgb(c, 0, 0, 1);
         cairo_set_line_width(c, 1);
         // A 1-unit stroke centred on y 3.5 fills pixel row 3 exactly. Centred on y 3 it would
         // half cover rows 2 and 3 and come out blurred.
         cairo_move_to(c, 0, 3.5);
         cairo_line_to(c, 10.5, 3.5);
         cairo_stroke(c);
         cairo_move_to(c, 20.5, 0.5);
         cairo_line_to(c, 20.5, 8.5);
         cairo_stroke(c);
       }},
      {"translucent fill, nothing stray from an earlier path",
       [](IDrawSurface& s) {
         // This rectangle is left in the current path on purpose: FillRectangle must drop it, as
         // the reference fills just the one at (2, 2).
         s.GetPath().Rectangle(30, 30, 10, 10);
         SetSourceColor(s, Core::CColor(0, 128, 0), 0.25);
         FillRectangle(s, Core::C2DRectangle(2, 2, 6, 7));
       },
       [](cairo_t* c) {
         cairo_set_source_rgba(c, 0, 128 / 255.0, 0, 0.25);
         cairo_rectangle(c, 2, 2, 6, 7);
         cairo_fill(c);
       }},
      {"excluded rectangle leaves a hole",
       [](IDrawSurface& s) {
         ExcludeClipRectangle(s, Core::C2DRectangle(10, 10, 8, 6));
         SetSourceColor(s, Core::CColor(10, 20, 30), 1);
         s.Paint();
       },
       [](cairo_t* c) {
         // With the even-odd rule a point in the inner rectangle lies inside two shapes and so
         // counts as outside, which cuts the hole out of the clip.
         cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
         cairo_rectangle(c, 0, 0, 48, 48);
         cairo_rectangle(c, 10, 10, 8, 6);
         cairo_clip(c);
         cairo_set_source_rgb(c, 10 / 255.0, 20 / 255.0, 30 / 255.0);
         cairo_paint(c);
       }},
      {"clip to a rectangle",
       [](IDrawSurface& s) {
         ClipToRectangle(s, Core::C2DRectangle(5, 6, 7, 8));
         SetSourceColor(s, Core::CColor(200, 0, 200), 1);
         s.Paint();
       },
       [](cairo_t* c) {
         cairo_rectangle(c, 5, 6, 7, 8);
         cairo_clip(c);
         cairo_set_source_rgb(c, 200 / 255.0, 0, 200 / 255.0);
         cairo_paint(c);
       }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new pair of images for each case, so that clips, colours and paths do not carry over to
    // the next.
    CCairoReference images;
    EXPECT_TRUE(images.Matches(c.ours, c.reference, CImageTolerance::Exact(), c.name));
    // Two blank images would match as well, so our side must also have drawn something.
    EXPECT_TRUE(CCairoReference::HasInk(images.GetOurs()));
  }
}

TEST(DrawingFunctions, ExclusionLeavesTheFillRuleAtWinding)
{
  CCairoReference images;
  images.Draw(
      [](IDrawSurface& s) {
        // Starts from the other rule, so the check below proves that the exclusion sets winding
        // itself. The caller's even-odd setting is not brought back.
        s.GetSettings().SetFillRule(CAIRO_FILL_RULE_EVEN_ODD);
        ExcludeClipRectangle(s, Core::C2DRectangle(1, 1, 2, 2));
        // Reaches the cairo context behind the surface, so the fill rule is read from cairo
        // directly.
        cairo_t* context = static_cast<cairo_t*>(s.GetInterface(IDrawSurface::kCairoContextId));
        EXPECT_EQ(cairo_get_fill_rule(context), CAIRO_FILL_RULE_WINDING);
        EXPECT_FALSE(IsClipEmpty(s));
        // Clips to exactly the area that was excluded above; the two have nothing in common, so
        // the clip becomes empty.
        ClipToRectangle(s, Core::C2DRectangle(1, 1, 2, 2));
        EXPECT_TRUE(IsClipEmpty(s));
      },
      [](cairo_t*) {});
}

TEST(DrawingFunctions, BitmapsArePlacedAndScaledAsCairoDoes)
{
  CDIBBitmap bitmap(Core::C2DSize(10, 10), 32);
  std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  // Red grows with x and green with y, up to 225, so each pixel has its own colour and a shifted
  // or flipped copy would show.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      access->SetPixel({x, y}, Core::CColor(uint8_t(25 * x), uint8_t(25 * y), 90));
  // The cairo surface reads the bitmap's own memory, with a stride of 40 bytes for 10 pixels of 4
  // bytes. The bitmap therefore has to outlive it, and the surface is destroyed before the test
  // ends.
  cairo_surface_t* image = cairo_image_surface_create_for_data(static_cast<unsigned char*>(bitmap.GetPixels()),
                                                               CAIRO_FORMAT_ARGB32, 10, 10, 40);
  CCairoReference images;
  EXPECT_TRUE(images.Matches(
                [&](IDrawSurface& s) {
                  // The first point is the offset into the bitmap and the second the destination:
                  // bitmap pixel (2, 3) lands on (1, 1), and 5 by 4 pixels are copied.
                  DrawBitmap(s, bitmap, Core::C2DPoint(2, 3), Core::C2DPoint(1, 1), Core::C2DSize(5, 4));
                  DrawBitmapScaled(s, bitmap, Core::C2DRectangle(0, 0, 10, 10), Core::C2DRectangle(20, 4, 20, 40),
                                   kFilterNearest, 1);
                  DrawBitmapScaled(s, bitmap, Core::C2DRectangle(0, 0, 10, 10), Core::C2DRectangle(8, 20, 10, 10),
                                   kFilterGood, 0.5);
                  // A source of width 0 has no usable scale (48 / 0), so this call must leave the
                  // image alone; the reference does nothing for it.
                  DrawBitmapScaled(s, bitmap, Core::C2DRectangle(0, 0, 0, 10), Core::C2DRectangle(0, 0, 48, 48),
                                   kFilterGood, 1);
                },
                [&](cairo_t* c) {
                  cairo_save(c);
                  cairo_translate(c, 1, 1);
                  cairo_set_source_surface(c, image, -2, -3);
                  // The filter belongs to the pattern that cairo_set_source_surface has just
                  // created, so it has to be set after each new source.
                  cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_BILINEAR);
                  cairo_rectangle(c, 0, 0, 5, 4);
                  cairo_clip(c);
                  cairo_paint(c);
                  cairo_restore(c);
                  cairo_save(c);
                  cairo_translate(c, 20, 4);
                  // 10 by 10 pixels go into 20 by 40 units, hence 2 and 4. The clip rectangle
                  // below is in these scaled units.
                  cairo_scale(c, 2, 4);
                  cairo_set_source_surface(c, image, 0, 0);
                  cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_NEAREST);
                  cairo_rectangle(c, 0, 0, 10, 10);
                  cairo_clip(c);
                  cairo_paint(c);
                  cairo_restore(c);
                  cairo_save(c);
                  cairo_translate(c, 8, 20);
                  cairo_set_source_surface(c, image, 0, 0);
                  cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_GOOD);
                  cairo_rectangle(c, 0, 0, 10, 10);
                  cairo_clip(c);
                  cairo_paint_with_alpha(c, 0.5);
                  cairo_restore(c);
                }));
  cairo_surface_destroy(image);
}

using Testing::CRedrawRecorder;

// Counts how often an event notifies it.
struct CCounter : Core::ICommand
{
  int count = 0;
  void Execute() override { ++count; }
};

TEST(C2DGraphicsBase, SizesAreNeverNegativeAndNotifyOnlyChanges)
{
  C2DEmptyGraphics graphics(false, true);
  CCounter sizeChanges;
  graphics.GetSizeChangedEvent().AddListener(sizeChanges);
  graphics.SetSize(Core::C2DSize(-5, 10));
  EXPECT_EQ(graphics.GetSize(), Core::C2DSize(0, 10));
  // The width of -5 was stored as 0, so this is the size the object already has and no second
  // notification follows.
  graphics.SetSize(Core::C2DSize(0, 10));
  EXPECT_EQ(sizeChanges.count, 1);
  graphics.GetSizeChangedEvent().RemoveListener(&sizeChanges);
}

TEST(C2DEmptyGraphics, IsOpaqueOnlyInsideAHitArea)
{
  // The first argument makes the object transparent, the second makes it answer hit tests.
  C2DEmptyGraphics hit(false, true), plain(true, false);
  // With no size yet, even the origin lies outside.
  EXPECT_FALSE(hit.IsOpaqueAt({0, 0}));
  hit.SetSize(Core::C2DSize(4, 3));
  plain.SetSize(Core::C2DSize(4, 3));
  EXPECT_TRUE(hit.IsOpaqueAt({0, 0}));
  // The area is half open: for 4 by 3, (3, 2) is the last point inside, while x 4 and y 3 are
  // already outside.
  EXPECT_TRUE(hit.IsOpaqueAt({3, 2}));
  EXPECT_FALSE(hit.IsOpaqueAt({4, 2}));
  EXPECT_FALSE(hit.IsOpaqueAt({3, 3}));
  EXPECT_FALSE(hit.IsOpaqueAt({-1, 0}));
  EXPECT_FALSE(plain.IsOpaqueAt({1, 1}));
  EXPECT_TRUE(plain.SetOpacity(0.5));
  EXPECT_TRUE(plain.IsTransparent());
  EXPECT_FALSE(hit.IsTransparent());
}

// DrawAt excludes an opaque object's rectangle from the clip: painting
// afterwards leaves it untouched.
TEST(C2DGraphicsBase, DrawAtExcludesOpaqueAreasOnly)
{
  // A hole is expected just for an object that is both opaque and not empty.
  const struct
  {
    bool transparent;
    Core::C2DSize size;
    bool holeExpected;
  } cases[] = {{false, {6, 6}, true}, {true, {6, 6}, false}, {false, {0, 0}, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.transparent << " " << c.size.width);
    C2DEmptyGraphics graphics(c.transparent, false);
    graphics.SetSize(c.size);
    CCairoReference images(16, 16);
    images.Draw(
        [&](IDrawSurface& s) {
          // The hole is the part of (4, 4, 6, 6) inside the clip (0, 0, 8, 8).
          graphics.DrawAt(s, Core::C2DPoint(4, 4), Core::C2DRectangle(0, 0, 8, 8));
          s.GetSource().SetRGB(1, 1, 1);
          s.Paint();
        },
        [](cairo_t*) {});
    // The object covers 4 to 10 and the clip ends at 8, so (5, 5) is in the hole and keeps the
    // value 0 of an unpainted pixel.
    EXPECT_EQ(CCairoReference::Pixel(images.GetOurs(), 5, 5) == 0, c.holeExpected);
    // This point is inside the object but beyond the clip passed to DrawAt. It is painted, so that
    // clip limits the hole without staying on the surface afterwards.
    EXPECT_NE(CCairoReference::Pixel(images.GetOurs(), 9, 9), 0u);
    EXPECT_NE(CCairoReference::Pixel(images.GetOurs(), 3, 3), 0u);
  }
}

TEST(C2DRectangleGraphics, FramesAndRedrawsOnRealChanges)
{
  C2DRectangleGraphics frame;
  CRedrawRecorder redraws;
  frame.GetRedrawEvent().AddListener(redraws);
  frame.SetSize(Core::C2DSize(5, 4));
  // White is already the default colour, and setting the size sends no redraw, so nothing has been
  // recorded up to here.
  frame.SetColor(Core::CColor(255, 255, 255));
  EXPECT_TRUE(redraws.areas.empty());
  frame.SetColor(Core::CColor(0, 255, 0));
  // The area is in the object's own coordinates and covers its full size.
  EXPECT_EQ(redraws.areas, (std::vector<Core::C2DRectangle>{{0, 0, 5, 4}}));
  // An outline leaves its inside see-through, so a point within the bounds does not count as
  // opaque.
  EXPECT_FALSE(frame.IsOpaqueAt({1, 1}));
  EXPECT_TRUE(frame.IsTransparent());
  EXPECT_TRUE(frame.SetOpacity(0.5));
  frame.GetRedrawEvent().RemoveListener(&redraws);

  CCairoReference images(8, 8);
  EXPECT_TRUE(images.Matches([&](IDrawSurface& s) { frame.Draw(s); },
                           [](cairo_t* c) {
                             cairo_set_source_rgba(c, 0, 1, 0, 0.5);
                             cairo_set_line_width(c, 1);
                             // A 1-unit stroke around (0.5, 0.5, 4, 3) covers the outermost pixels
                             // of the 5 by 4 size. The alpha of 0.5 comes from the SetOpacity call
                             // above.
                             cairo_rectangle(c, 0.5, 0.5, 4, 3);
                             cairo_stroke(c);
                           }));

  // Too thin for an outline: nothing, and at 0 x 0 not even the colour.
  for (const Core::C2DSize size : {Core::C2DSize(0, 3), Core::C2DSize(0, 0)})
  {
    C2DRectangleGraphics thin;
    thin.SetSize(size);
    CCairoReference blank(8, 8);
    blank.Draw(
        [&](IDrawSurface& s) {
          // Blue is set first so that the fill after thin.Draw reveals whether Draw changed the
          // source colour.
          s.GetSource().SetRGB(0, 0, 1);
          thin.Draw(s);
          s.GetPath().Clear();
          s.GetPath().Rectangle(0, 0, 1, 1);
          s.FillPath();
        },
        [](cairo_t*) {});
    // Pixels read as ARGB. At 0 x 3 Draw still sets its default white, which the small fill then
    // picks up; at 0 x 0 it returns with blue untouched.
    const unsigned expected = size.height == 0 ? 0xFF0000FFu : 0xFFFFFFFFu;
    EXPECT_EQ(CCairoReference::Pixel(blank.GetOurs(), 0, 0), expected);
    // The test's own fill covers just the pixel at (0, 0), so ink in this one would have to come
    // from the outline.
    EXPECT_EQ(CCairoReference::Pixel(blank.GetOurs(), 0, 2), 0u);
  }
}

TEST(CColorDrawer, FillsItsAreaAndReportsItsOpacity)
{
  CColorDrawer fill(Core::CColor(0, 0, 200), true);
  fill.SetSize(Core::C2DSize(3, 2));
  // The answer comes from the constructor's flag and ignores the bounds: (100, 100) is far outside
  // 3 by 2.
  EXPECT_TRUE(fill.IsOpaqueAt({100, 100}));
  EXPECT_FALSE(fill.IsTransparent());
  CColorDrawer clear(Core::CColor(0, 0, 200), false);
  EXPECT_FALSE(clear.IsOpaqueAt({0, 0}));
  CRedrawRecorder redraws;
  fill.GetRedrawEvent().AddListener(redraws);
  // The same colour again must not ask for a redraw, so the two calls record one area.
  fill.SetColor(Core::CColor(0, 0, 200));
  fill.SetColor(Core::CColor(200, 0, 0));
  EXPECT_EQ(redraws.areas.size(), 1u);
  EXPECT_EQ(fill.GetColor(), Core::CColor(200, 0, 0));
  fill.GetRedrawEvent().RemoveListener(&redraws);
  CCairoReference images(8, 8);
  EXPECT_TRUE(images.Matches([&](IDrawSurface& s) { fill.Draw(s); },
                           [](cairo_t* c) {
                             cairo_set_source_rgb(c, 200 / 255.0, 0, 0);
                             cairo_rectangle(c, 0, 0, 3, 2);
                             cairo_fill(c);
                           }));
}

// A listener that fires the event again is not re-entered; the others are
// called for the nested notification too.
struct CFiringGraphics : C2DEmptyGraphics
{
  CFiringGraphics() : C2DEmptyGraphics(false, false) {}
  // Makes RedrawAll callable from the test, so that the event can be fired on demand.
  void Fire() { RedrawAll(); }
};

TEST(C2DGraphicsBase, RedrawListenersAreNotReentered)
{
  CFiringGraphics graphics;
  graphics.SetSize(Core::C2DSize(3, 4));
  struct CRefiring : Core::TIArgCommand<const Core::C2DRectangle&>
  {
    CFiringGraphics* graphics = nullptr;
    int calls = 0;
    void Execute(const Core::C2DRectangle&) override
    {
      // Fires again on the first call alone. If the event did re-enter this listener, the count
      // would stop at 2 and fail the test instead of recursing without end.
      if (++calls == 1)
        graphics->Fire();
    }
  } refiring;
  refiring.graphics = &graphics;
  CRedrawRecorder other;
  graphics.GetRedrawEvent().AddListener(refiring);
  graphics.GetRedrawEvent().AddListener(other);
  graphics.Fire();
  EXPECT_EQ(refiring.calls, 1);
  // The outer Fire calls refiring, whose nested Fire skips refiring and notifies other; the outer
  // round then goes on to other as well, which makes two areas.
  EXPECT_EQ(other.areas, (std::vector<Core::C2DRectangle>{{0, 0, 3, 4}, {0, 0, 3, 4}}));
  graphics.GetRedrawEvent().RemoveListener(&refiring);
  graphics.GetRedrawEvent().RemoveListener(&other);
}
} // namespace
} // namespace Korva::Graphics
