/*
 * Checks CairoDrawSurface by drawing the same picture twice, once through IDrawSurface and once
 * with plain cairo calls, and comparing the two images. A table of closure pairs covers paths,
 * patterns, clips, groups and transforms, and separate tests cover bitmap sources, masks and
 * blits. The remaining tests read state back from a surface over a real cairo context: its matrix,
 * path and clip extents, interface pointers, error flag and device scale. FillPath, StrokePath and
 * ClipWithPath keep the current path, unlike cairo_fill, cairo_stroke and cairo_clip, so the
 * references use the preserve variants where a path is drawn again.
 */
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include "Common/Korva/Graphics/CairoReference.h"
#include "Korva/Graphics/Bitmaps/CCairoBitmap.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Bitmaps/IBitmap.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Bitmaps/IRGBPixelAccess.h"
#include "Korva/Graphics/Surfaces/CBitmapBlit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace Korva::Graphics {
namespace {
using Testing::CCairoReference;
using Testing::CImageTolerance;

// Two closures that must produce the same picture. They run on separate contexts, so neither may
// rely on state set by the other.
struct CDrawingCase
{
  const char* name;
  std::function<void(IDrawSurface&)> ours;
  std::function<void(cairo_t*)> reference;
  // Handed to CImageTolerance::AtMost as the permitted difference; 0 demands identical pixels.
  int tolerance;
};

std::vector<CDrawingCase> DrawingCases()
{
  return {
      {"filled and stroked path",
       [](IDrawSurface& s) {
         s.GetSource().SetRGB(0.2, 0.4, 0.8);
         IDrawPath& path = s.GetPath();
         path.MoveTo(4, 4);
         path.LineTo(40, 10);
         path.CurveTo(30, 30, 20, 40, 6, 30);
         path.Close();
         // The path outlives the fill, so StrokePath below outlines the same shape without
         // rebuilding it. The reference needs cairo_fill_preserve for this.
         s.FillPath();
         s.GetSource().SetRGBA(1, 0, 0, 0.5);
         s.GetSettings().SetLineWidth(3);
         s.StrokePath();
       },
       [](cairo_t* c) {
         cairo_set_source_rgb(c, 0.2, 0.4, 0.8);
         cairo_move_to(c, 4, 4);
         cairo_line_to(c, 40, 10);
         cairo_curve_to(c, 30, 30, 20, 40, 6, 30);
         cairo_close_path(c);
         cairo_fill_preserve(c);
         cairo_set_source_rgba(c, 1, 0, 0, 0.5);
         cairo_set_line_width(c, 3);
         cairo_stroke(c);
       },
       0},
      {"arcs in degrees, dashes and caps",
       [](IDrawSurface& s) {
         s.GetSource().SetRGB(0, 0.6, 0);
         s.GetSettings().SetLineWidth(4);
         s.GetSettings().SetLineCap(CAIRO_LINE_CAP_ROUND);
         const double dashes[] = {6, 3};
         // The pattern is 6 on and 3 off, entered 1 unit in, so the first dash has 5 units left to
         // run. The offset must reach cairo unchanged or all later dashes shift.
         s.GetSettings().SetDash(dashes, 2, 1);
         // Angles are in degrees here and in radians on the cairo side: 90 must arrive as pi / 2.
         s.GetPath().Arc(24, 24, 16, 0, 90);
         // The path is not restarted between the arcs, so cairo joins them with a straight line
         // from (24, 40), the end of the first, to (14, 24), the start of the second. That line is
         // stroked in both images.
         s.GetPath().ArcNegative(24, 24, 10, 180, 45);
         s.StrokePath();
       },
       [](cairo_t* c) {
         cairo_set_source_rgb(c, 0, 0.6, 0);
         cairo_set_line_width(c, 4);
         cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
         const double dashes[] = {6, 3};
         cairo_set_dash(c, dashes, 2, 1);
         cairo_arc(c, 24, 24, 16, 0, std::numbers::pi / 2);
         cairo_arc_negative(c, 24, 24, 10, std::numbers::pi, std::numbers::pi / 4);
         cairo_stroke(c);
       },
       0},
      {"linear gradient",
       [](IDrawSurface& s) {
         // The factory hands over ownership, so the pattern is held in a unique_ptr. It stays
         // alive until after the Paint that uses it.
         std::unique_ptr<IGradientDrawPattern> gradient(s.GetPatterns().NewLinearGradient(0, 0, 48, 48));
         gradient->AddColorStopRGB(0, 1, 0, 0);
         gradient->AddColorStopRGBA(1, 0, 0, 1, 0.5);
         gradient->SelectAsSource();
         s.Paint();
       },
       [](cairo_t* c) {
         cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 48, 48);
         cairo_pattern_add_color_stop_rgb(gradient, 0, 1, 0, 0);
         cairo_pattern_add_color_stop_rgba(gradient, 1, 0, 0, 1, 0.5);
         cairo_set_source(c, gradient);
         cairo_paint(c);
         cairo_pattern_destroy(gradient);
       },
       0},
      {"radial gradient reflected, extend changed after selection",
       [](IDrawSurface& s) {
         std::unique_ptr<IGradientDrawPattern> gradient(s.GetPatterns().NewRadialGradient(20, 20, 2, 24, 24, 12));
         gradient->AddColorStopRGB(0, 1, 1, 0);
         gradient->AddColorStopRGB(1, 0, 0.5, 0.5);
         gradient->SelectAsSource();
         // Set after SelectAsSource, so the change has to reach the pattern already in use as the
         // source. The reference sets the extend before selecting, which gives the picture
         // expected from either order.
         gradient->SetExtend(kExtendReflect);
         s.Paint();
       },
       [](cairo_t* c) {
         cairo_pattern_t* gradient = cairo_pattern_create_radial(20, 20, 2, 24, 24, 12);
         cairo_pattern_add_color_stop_rgb(gradient, 0, 1, 1, 0);
         cairo_pattern_add_color_stop_rgb(gradient, 1, 0, 0.5, 0.5);
         cairo_pattern_set_extend(gradient, CAIRO_EXTEND_REFLECT);
         cairo_set_source(c, gradient);
         cairo_paint(c);
         cairo_pattern_destroy(gradient);
       },
       0},
      {"clip to a circle, path kept for the stroke",
       [](IDrawSurface& s) {
         // A sweep of 360 has to stay a full circle. Folded to 0 it would leave an empty arc, and
         // the clip would hide everything.
         s.GetPath().Arc(24, 24, 14, 0, 360);
         s.ClipWithPath();
         s.GetSource().SetRGB(0.9, 0.1, 0.1);
         s.Paint();
         s.GetSource().SetRGB(0, 0, 0);
         // The circle is still the current path after clipping. Its stroke is centred on the clip
         // edge, so just the inner half of the line shows.
         s.StrokePath();
       },
       [](cairo_t* c) {
         cairo_arc(c, 24, 24, 14, 0, 2 * std::numbers::pi);
         cairo_clip_preserve(c);
         cairo_set_source_rgb(c, 0.9, 0.1, 0.1);
         cairo_paint(c);
         cairo_set_source_rgb(c, 0, 0, 0);
         cairo_stroke(c);
       },
       0},
      {"solid mask and group",
       [](IDrawSurface& s) {
         s.PushGroup();
         s.GetSource().SetRGB(0, 0, 1);
         s.GetPath().Rectangle(8, 8, 20, 30);
         s.FillPath();
         // PopGroup ends the redirection begun by PushGroup and returns what was drawn as a
         // pattern the caller owns. It does not become the source by itself, hence SelectAsSource
         // below.
         std::unique_ptr<IDrawPattern> group(s.PopGroup());
         // A failed ASSERT returns from this lambda alone; the comparison in the test body still
         // runs.
         ASSERT_NE(group, nullptr);
         group->SelectAsSource();
         // A mask contributes its alpha and its colour is ignored, so this paints the group at a
         // quarter of its opacity.
         s.GetMask().SetRGBA(0, 0, 0, 0.25);
         s.PaintWithMask();
       },
       [](cairo_t* c) {
         cairo_push_group(c);
         cairo_set_source_rgb(c, 0, 0, 1);
         cairo_rectangle(c, 8, 8, 20, 30);
         cairo_fill(c);
         cairo_pop_group_to_source(c);
         // Gets the quarter opacity through a constant alpha instead of a mask pattern, and this
         // is the one case that permits a difference of 1.
         cairo_paint_with_alpha(c, 0.25);
       },
       1},
      {"quarter turns are exact",
       [](IDrawSurface& s) {
         s.GetTransform().Translate(24, 24);
         // Folds to +90, which sends (x, y) to (-y, x). The rectangle 0..20 by 0..6 then covers x
         // 18..24 and y 24..44 after the translation. The edges fall on whole pixels, so a
         // rounding residue in the matrix could blur them and break the exact match.
         s.GetTransform().Rotate(-270);
         s.GetSource().SetRGB(1, 0, 1);
         s.GetPath().Rectangle(0, 0, 20, 6);
         s.FillPath();
       },
       [](cairo_t* c) {
         // (20 x 6 turned clockwise by 90 degrees about (24, 24)).
         cairo_set_source_rgb(c, 1, 0, 1);
         cairo_rectangle(c, 18, 24, 6, 20);
         cairo_fill(c);
       },
       0},
      {"operators and antialias pass through",
       [](IDrawSurface& s) {
         s.GetSource().SetRGB(0.5, 0.5, 0.5);
         s.Paint();
         // Over the grey of 0.5, the colour (1, 0.25, 0) leaves the differences (0.5, 0.25, 0.5)
         // inside the circle. The constant must select the same operator as
         // CAIRO_OPERATOR_DIFFERENCE.
         s.GetSettings().SetBlendMode(kDrawOpDifference);
         s.GetSettings().SetAntialias(CAIRO_ANTIALIAS_NONE);
         s.GetSource().SetRGB(1, 0.25, 0);
         s.GetPath().Arc(24, 24, 15.3, 0, 360);
         s.FillPath();
       },
       [](cairo_t* c) {
         cairo_set_source_rgb(c, 0.5, 0.5, 0.5);
         cairo_paint(c);
         cairo_set_operator(c, CAIRO_OPERATOR_DIFFERENCE);
         cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
         cairo_set_source_rgb(c, 1, 0.25, 0);
         cairo_arc(c, 24, 24, 15.3, 0, 2 * std::numbers::pi);
         cairo_fill(c);
       },
       0},
  };
}

TEST(CairoDrawSurface, DrawsAsPlainCairoDoes)
{
  for (const CDrawingCase& c : DrawingCases())
  {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so no clip, transform or blend mode carries over into the next
    // one.
    CCairoReference images;
    EXPECT_TRUE(images.Matches(c.ours, c.reference, CImageTolerance::AtMost(c.tolerance), c.name));
    // Two blank images would also match, so the case must have drawn something.
    EXPECT_TRUE(CCairoReference::HasInk(images.GetOurs()));
  }
}

// An 8x8 bitmap whose every pixel differs, so a misplaced source shows.
void PaintGradient(CDIBBitmap& bitmap)
{
  std::unique_ptr<IRGBPixelAccess> pixels(bitmap.CreatePixelAccess());
  // Red grows with x and green with y: pixel (2, 3) gets (60, 90, 200). The largest value is 7 *
  // 30 = 210, which still fits in a uint8_t.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      pixels->SetPixel({x, y}, Core::CColor(uint8_t(x * 30), uint8_t(y * 30), 200));
}

TEST(CairoDrawSurface, BitmapSourcesAndMasksPlaceTheBitmapByTheirConventions)
{
  CDIBBitmap bitmap(Core::C2DSize(8, 8), 32);
  PaintGradient(bitmap);
  // Shares the bitmap's memory instead of copying it, so the bitmap must outlive this surface. The
  // stride of 32 is 8 pixels of 4 bytes.
  cairo_surface_t* image = cairo_image_surface_create_for_data(static_cast<unsigned char*>(bitmap.GetPixels()),
                                                               CAIRO_FORMAT_ARGB32, 8, 8, 32);
  CCairoReference images;
  // The source puts pixel (2, 3) on the origin; the factory's pattern puts
  // the corner on (x, y); the mask puts pixel (x, y) on the origin.
  EXPECT_TRUE(images.Matches(
                [&](IDrawSurface& s) {
                  s.GetTransform().Translate(10, 10);
                  s.GetSource().SetBitmap(bitmap, 2, 3, kExtendRepeat, kFilterNearest);
                  s.GetPath().Rectangle(0, 0, 20, 20);
                  s.FillPath();
                  s.GetPath().Clear();
                  std::unique_ptr<IDrawPattern> pattern(s.GetPatterns().NewBitmapPattern(bitmap, 30, 2));
                  pattern->SelectAsSource();
                  s.GetMask().SetBitmap(bitmap, 1, 1, kExtendNone, kFilterNearest);
                  s.PaintWithMask();
                },
                [&](cairo_t* c) {
                  cairo_translate(c, 10, 10);
                  // cairo takes the position of the bitmap's corner, which is the negative of the
                  // pixel that SetBitmap puts on the origin.
                  cairo_set_source_surface(c, image, -2, -3);
                  // Extend and filter belong to the pattern that cairo_set_source_surface has just
                  // created, so they have to follow that call and are gone once another source is
                  // set.
                  cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_REPEAT);
                  cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_NEAREST);
                  cairo_rectangle(c, 0, 0, 20, 20);
                  cairo_fill(c);
                  cairo_set_source_surface(c, image, 30, 2);
                  cairo_pattern_t* mask = cairo_pattern_create_for_surface(image);
                  cairo_matrix_t matrix;
                  // A pattern matrix maps user space to pattern space, so +1, +1 puts pixel (1, 1)
                  // on the origin. The sign is the opposite of the one cairo_set_source_surface
                  // takes.
                  cairo_matrix_init_translate(&matrix, 1, 1);
                  cairo_pattern_set_matrix(mask, &matrix);
                  cairo_pattern_set_filter(mask, CAIRO_FILTER_NEAREST);
                  cairo_mask(c, mask);
                  cairo_pattern_destroy(mask);
                }));
  cairo_surface_destroy(image);
}

// A bitmap of zero width has no pixels to draw from. As a source it must paint nothing, and the
// pattern factory must answer null.
TEST(CairoDrawSurface, UnusableBitmapSourceDrawsNothing)
{
  CDIBBitmap empty(Core::C2DSize(0, 4), 32);
  CCairoReference images;
  images.Draw(
      [&](IDrawSurface& s) {
        // Leaving the previous source in place would not do: a new cairo context starts with
        // opaque black, and Paint would then cover the image.
        s.GetSource().SetBitmap(empty, 0, 0, kExtendNone, kFilterFast);
        s.Paint();
        EXPECT_EQ(s.GetPatterns().NewBitmapPattern(empty, 0, 0), nullptr);
      },
      [](cairo_t*) {});
  EXPECT_FALSE(CCairoReference::HasInk(images.GetOurs()));
}

// A blit is plain cairo's clipped, translated, bilinear paint of a bitmap,
// with the blit's opacity and the blend mode given, and leaves the state as
// it found it: the same translucent fill over the whole image afterwards
// shows any clip, transform or blend mode left behind.
TEST(CairoDrawSurface, BlitsPaintAsPlainCairoClipAndPaintAndRestoreTheState)
{
  CDIBBitmap bitmap(Core::C2DSize(8, 8), 32);
  PaintGradient(bitmap);
  // Painted from a surface over the same pixels: one without a native context.
  cairo_surface_t* image = cairo_image_surface_create_for_data(static_cast<unsigned char*>(bitmap.GetPixels()),
                                                               CAIRO_FORMAT_ARGB32, 8, 8, 32);
  const CCairoBitmap pixelsOnly(image);
  const CDIBBitmap empty(Core::C2DSize(0, 4), 32);
  // One blit with the area and blend mode it is painted with. The same values drive PaintBlit and
  // the cairo calls that spell it out.
  struct CBlitCase
  {
    const char* name;
    const IBitmap* bitmap;
    // Both the clip and the origin that the offset in blit is measured from.
    CDrawRectangle area;
    CBitmapBlit blit;
    int blendMode; // -1: the one set before, difference
  };
  // The offsets and scales select what shows. In the strip, y = -4 moves the bitmap up so that
  // rows 4 to 7 fill the 8 by 4 area. At scale 0.5, 8 pixels fill 4 units. The case reaching past
  // the bitmap starts at 24 + 3 = 27 and spans 8 * 1.5 = 12 units, so it ends at 39 inside an area
  // that runs to 44.
  const CBlitCase cases[] = {
      {"placed", &bitmap, {5, 6, 8, 8}, {&bitmap, 0, 0, 1, 1, 1, false}, -1},
      {"a frame of a strip", &bitmap, {10, 10, 8, 4}, {&bitmap, 0, -4, 1, 1, 1, false}, kDrawOpOver},
      {"its context given", &bitmap, {14, 40, 8, 4}, {&bitmap, 0, -4, 1, 1, 1, false, bitmap.GetNativeContext()},
       kDrawOpOver},
      {"a bitmap at device scale 2", &bitmap, {3, 20, 4, 4}, {&bitmap, 0, 0, 0.5, 0.5, 1, false}, kDrawOpOver},
      {"faded", &bitmap, {20, 4, 8, 8}, {&bitmap, 0, 0, 1, 1, 0.4, false}, kDrawOpOver},
      {"reaching past the bitmap", &bitmap, {24, 24, 20, 20}, {&bitmap, 3, 3, 1.5, 1.5, 1, true}, kDrawOpOver},
      {"its own blend mode", &bitmap, {30, 2, 8, 8}, {&bitmap, 0, 0, 1, 1, 1, false}, kDrawOpAdd},
      {"pixels without a native context", &pixelsOnly, {2, 30, 8, 8}, {&pixelsOnly, 0, -2, 1, 1, 0.7, false}, kDrawOpOver},
      // Paints nothing, as an unusable SetBitmap source does: a source blend
      // mode clears the area.
      {"an unusable bitmap", &empty, {6, 6, 10, 10}, {&empty, 0, 0, 1, 1, 1, false}, CAIRO_OPERATOR_SOURCE},
  };
  const auto background = [](cairo_t* c) {
    cairo_set_source_rgb(c, 0.45, 0.5, 0.4);
    cairo_paint(c);
    // Stays in force as the blend mode from before the blit. The case with -1 paints with it, and
    // the fill afterwards relies on it being back.
    cairo_set_operator(c, CAIRO_OPERATOR_DIFFERENCE);
  };
  const auto over = [](cairo_t* c) {
    cairo_set_source_rgba(c, 0.1, 0.2, 0.9, 0.3);
    cairo_rectangle(c, 0, 0, 48, 48);
    cairo_fill(c);
  };
  for (const CBlitCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    CCairoReference images;
    EXPECT_TRUE(images.Matches(
        [&](IDrawSurface& s) {
          // The raw context lets the same background and over closures run on both sides, so a
          // difference can come from the blit alone.
          cairo_t* context = static_cast<cairo_t*>(s.GetInterface(IDrawSurface::kCairoContextId));
          background(context);
          // A blit that added its area to this path would clip to both rectangles. The later
          // full-size fill covers the leftover, so it makes no difference there.
          s.GetPath().Rectangle(1, 1, 3, 3); // a path left over from before
          s.PaintBlit(c.area, c.blit, c.blendMode);
          over(context);
        },
        [&](cairo_t* r) {
          background(r);
          cairo_save(r);
          cairo_rectangle(r, c.area.originX, c.area.originY, c.area.sizeX, c.area.sizeY);
          cairo_clip(r);
          // Translating before scaling keeps the offset in unscaled units; the other order would
          // multiply x and y by the scale.
          cairo_translate(r, c.area.originX + c.blit.x, c.area.originY + c.blit.y);
          cairo_scale(r, c.blit.scaleX, c.blit.scaleY);
          const Core::C2DSize size = c.bitmap->GetSize();
          // This clip is set in bitmap units after the scale, so it follows the bitmap's edge. It
          // cuts off the soft fringe that bilinear filtering leaves beyond it.
          if (c.blit.clipToBitmap)
          {
            cairo_rectangle(r, 0, 0, size.width, size.height);
            cairo_clip(r);
          }
          if (c.blendMode >= 0)
            cairo_set_operator(r, static_cast<cairo_operator_t>(c.blendMode));
          if (size.width > 0)
          {
            // The image shares its pixels with both non-empty bitmaps, so it serves as the
            // reference for either of them.
            cairo_set_source_surface(r, image, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(r), CAIRO_FILTER_BILINEAR);
          }
          else
          {
            cairo_set_source_rgba(r, 0, 0, 0, 0);
          }
          cairo_paint_with_alpha(r, c.blit.opacity);
          cairo_restore(r);
          over(r);
        },
        CImageTolerance::Exact(), std::string("blit ") + c.name));
  }
  cairo_surface_destroy(image);
}

// Expects whole numbers in the matrix, compared with plain equality. The sine and cosine of pi / 2
// in floating point leave a tiny residue instead of 0, so quarter turns cannot simply go through
// them. Angles are folded into one turn first: 450 - 360 = 90.
TEST(CairoDrawSurface, RotationFoldsAnglesAndKeepsQuarterTurnsExact)
{
  const struct
  {
    double degrees;
    // Follows cairo's matrix, where x' = xx * x + xy * y and y' = yx * x + yy * y. For 90 degrees,
    // (1, 0) goes to (0, 1), which is clockwise with y pointing down.
    double xx, yx, xy, yy;
  } cases[] = {{450, 0, 1, -1, 0}, {90, 0, 1, -1, 0}, {-90, 0, -1, 1, 0}, {270, 0, -1, 1, 0},
               {180, -1, 0, 0, -1}, {360, 1, 0, 0, 1}, {0, 1, 0, 0, 1},    {-720, 1, 0, 0, 1}};
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.degrees);
    // Rotate adds to the current matrix, so each angle starts from a new context with the
    // identity.
    cairo_t* context = cairo_create(image);
    CairoDrawSurface surface(context);
    surface.Rotate(c.degrees);
    cairo_matrix_t m;
    cairo_get_matrix(context, &m);
    EXPECT_EQ(m.xx, c.xx);
    EXPECT_EQ(m.yx, c.yx);
    EXPECT_EQ(m.xy, c.xy);
    EXPECT_EQ(m.yy, c.yy);
    cairo_destroy(context);
  }
  cairo_surface_destroy(image);
}

// Provides a surface over a 40 by 30 image that the tests also reach through cairo directly, to
// change the target or to check what was drawn.
class CairoDrawSurfaceOnImage : public ::testing::Test
{
protected:
  CairoDrawSurfaceOnImage()
      : m_image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30)), m_context(cairo_create(m_image)),
        m_surface(m_context)
  {}
  ~CairoDrawSurfaceOnImage() override
  {
    cairo_destroy(m_context);
    cairo_surface_destroy(m_image);
  }

  // Members are initialised in the order declared here, and the context needs the image and the
  // surface needs the context, so this order must stay.
  cairo_surface_t* m_image;
  cairo_t* m_context;
  CairoDrawSurface m_surface;
};

TEST_F(CairoDrawSurfaceOnImage, PathsSurviveDrawingUntilCleared)
{
  m_surface.GetPath().Rectangle(5, 5, 10, 20);
  m_surface.FillPath();
  m_surface.StrokePath();
  m_surface.ClipWithPath();
  // Read after a fill, a stroke and a clip, any of which would have emptied the path had it used
  // the plain cairo call. The corners are 5 + 10 = 15 and 5 + 20 = 25.
  CPathExtents extents = m_surface.GetPath().GetExtents();
  EXPECT_EQ(extents.x1, 5);
  EXPECT_EQ(extents.y1, 5);
  EXPECT_EQ(extents.x2, 15);
  EXPECT_EQ(extents.y2, 25);
  m_surface.GetPath().Clear();
  extents = m_surface.GetPath().GetExtents();
  EXPECT_EQ(extents.x2 - extents.x1, 0);
}

// A clip made of rectangles can be listed one by one through an iterator the caller owns, while
// any other shape gives null. Callers must therefore test the pointer before they iterate.
TEST_F(CairoDrawSurfaceOnImage, ClipRectanglesAreListedOnlyForRectangularClips)
{
  std::unique_ptr<Containers::IConstIterator<CDrawRectangle>> rectangles;
  m_surface.GetPath().Rectangle(0, 0, 10, 10);
  m_surface.GetPath().Rectangle(20, 10, 5, 5);
  m_surface.ClipWithPath();
  rectangles.reset(m_surface.GetClipRectangles());
  ASSERT_NE(rectangles, nullptr);
  // A new iterator counts as done until Start is called, so a loop that skips Start sees no
  // rectangles.
  EXPECT_TRUE(rectangles->IsDone());
  std::vector<CDrawRectangle> seen;
  for (rectangles->Start(); !rectangles->IsDone(); rectangles->Next())
    seen.push_back(*rectangles->GetCurrent());
  EXPECT_EQ(seen, (std::vector<CDrawRectangle>{{0, 0, 10, 10}, {20, 10, 5, 5}}));
  EXPECT_EQ(rectangles->GetCurrent(), nullptr);
  EXPECT_TRUE(m_surface.IsInClip(22, 12));
  // Lies within the bounding box of the clip but in neither rectangle, so testing against the
  // extents would be wrong here.
  EXPECT_FALSE(m_surface.IsInClip(15, 5));
  // The box around both rectangles: x to 20 + 5 = 25 and y to 10 + 5 = 15.
  EXPECT_EQ(m_surface.GetClipExtents(), (CDrawRectangle{0, 0, 25, 15}));

  // Clipping kept the two rectangles in the path, so they are removed for the circle to stand
  // alone.
  m_surface.GetPath().Clear();
  m_surface.GetPath().Arc(5, 5, 4, 0, 360);
  m_surface.ClipWithPath();
  rectangles.reset(m_surface.GetClipRectangles());
  EXPECT_EQ(rectangles, nullptr);
}

TEST_F(CairoDrawSurfaceOnImage, InterfacesAnswerTheirIdsOnly)
{
  EXPECT_EQ(m_surface.GetInterface(nullptr), nullptr);
  EXPECT_EQ(m_surface.GetInterface("{00000000-0000-0000-0000-000000000000}"), nullptr);
  EXPECT_EQ(m_surface.GetInterface(IDrawSurface::kCairoContextId), m_context);
  // The target is an image surface, which has no native context to offer.
  EXPECT_EQ(m_surface.GetInterface(IDrawSurface::kNativeContextId), nullptr);
  void* bitmap = m_surface.GetInterface(IDrawSurface::kTargetBitmapId);
  ASSERT_NE(bitmap, nullptr);
  // Asking again must give the same object, so a pointer obtained earlier stays the current one.
  EXPECT_EQ(m_surface.GetInterface(IDrawSurface::kTargetBitmapId), bitmap);
  EXPECT_EQ(static_cast<IBitmap*>(bitmap)->GetSize(), Core::C2DSize(40, 30));
  // Equal addresses show that the bitmap is a view of the target's memory and not a copy.
  EXPECT_EQ(static_cast<IBitmap*>(bitmap)->GetPixels(), cairo_image_surface_get_data(m_image));
}

TEST_F(CairoDrawSurfaceOnImage, ErrorsOfTheContextAreReported)
{
  EXPECT_FALSE(m_surface.HasError());
  // Restoring without a matching save puts a cairo context into an error state that it does not
  // leave again.
  m_surface.RestoreState();
  EXPECT_TRUE(m_surface.HasError());
}

// With no mask set, the source is painted unmasked over the whole clip. The last pixel of the 40
// by 30 image is checked, so a partial paint would show.
TEST_F(CairoDrawSurfaceOnImage, PaintWithMaskWithoutMaskPaintsTheClip)
{
  m_surface.GetSource().SetRGB(1, 0, 0);
  m_surface.PaintWithMask();
  EXPECT_EQ(CCairoReference::Pixel(m_image, 39, 29), 0xFFFF0000u);
}

TEST_F(CairoDrawSurfaceOnImage, DeviceScaleAndSnappingFollowTheTarget)
{
  cairo_surface_set_device_scale(m_image, 2, 2);
  cairo_surface_set_device_offset(m_image, 1, 0);
  m_surface.Scale(1.5, 1);
  // Combines the user scale with the target's own: 1.5 * 2 = 3 across and 1 * 2 = 2 down. The
  // device offset has no part in it.
  EXPECT_EQ(m_surface.GetDeviceScale(), (CDoublePair{3, 2}));
  double x = 1.2, y = 2.3;
  // Changes both arguments in place: to device pixels, rounded, and back to user units.
  m_surface.SnapToDevicePixels(x, y);
  // Device pixels: x 1.2 * 1.5 * 2 + 1 = 4.6 -> 5, back to user (5 - 1) / 2 / 1.5.
  EXPECT_DOUBLE_EQ(x, 4.0 / 3.0);
  // 2.3 * 2 = 4.6 rounds to 5, and 5 / 2 = 2.5; there is no vertical offset.
  EXPECT_DOUBLE_EQ(y, 2.5);
}
} // namespace
} // namespace Korva::Graphics
