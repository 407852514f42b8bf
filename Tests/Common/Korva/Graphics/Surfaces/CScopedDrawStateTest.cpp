/*
 * Checks that a scoped save of a draw surface puts transform, clip and source back, and that
 * drawing code leaves cairo's save stack level. The canvas changes state through the surface
 * wrapper but reads it straight from the cairo context underneath, so the wrapper's own idea of
 * its state is not taken on trust. One test compares state records around a scope left in three
 * ways; the other runs each drawer on a canvas of its own. The balance check puts the context in
 * error on success, so it has to be the last use of a canvas.
 */
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"

#include "Common/Korva/Graphics/FakeImageResource.h"
#include "Korva/Core/Values/TValue.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Drawing/DrawingFunctions.h"
#include "Korva/Graphics/Images/CImageCatalog.h"
#include "Korva/Graphics/Images/CImageGraphics.h"
#include "Korva/Graphics/Resources/CSharedBitmapResource.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Graphics/Text/CFont.h"
#include "Korva/Graphics/Text/CTextDrawer.h"
#include "Korva/Graphics/Text/TextLayout.h"
#include "Korva/Graphics/Text/TextMeasuring.h"
#include "Platform/CoreGraphics/GraphicsHandles.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace Korva::Graphics {
namespace {
using Testing::CFakeImageResource;

// A cairo draw surface on a small image, with what the tests read of its
// state.
class CCanvas
{
public:
  CCanvas()
      : m_image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32)), m_context(cairo_create(m_image.get())),
        m_surface(m_context.get())
  {}

  IDrawSurface& Surface() { return m_surface; }

  // Transform, clip and source as one comparable record.
  struct CState
  {
    cairo_matrix_t matrix;
    double clip[4];
    double source[4];
    bool operator==(const CState& other) const
    {
      // Exact comparison is right because a restore brings back the stored values and recomputes
      // nothing. The matrix is six doubles without padding, so its bytes can be compared.
      return std::memcmp(&matrix, &other.matrix, sizeof matrix) == 0 && std::equal(clip, clip + 4, other.clip) &&
             std::equal(source, source + 4, other.source);
    }
  };
  CState State() const
  {
    // Zeroed first, since cairo writes the colour only for a solid source; with another kind of
    // pattern it stays 0, 0, 0, 0.
    CState state{};
    cairo_get_matrix(m_context.get(), &state.matrix);
    // The extents are in user units, so a change of transform shows here too: after Translate(3,
    // 4) the unclipped 32 x 32 image reads -3, -4, 29, 28.
    cairo_clip_extents(m_context.get(), &state.clip[0], &state.clip[1], &state.clip[2], &state.clip[3]);
    cairo_pattern_get_rgba(cairo_get_source(m_context.get()), &state.source[0], &state.source[1], &state.source[2],
                           &state.source[3]);
    return state;
  }

  // True when no save is left open: one restore more than there were saves
  // puts cairo in error.
  bool SavesAreBalanced()
  {
    // A drawer that restored once too often has already caused the very status looked for below,
    // so an earlier error must count as a failure.
    if (m_surface.HasError())
      return false;
    // With a save still open this restore would succeed and the status would not be the expected
    // error.
    cairo_restore(m_context.get());
    return cairo_status(m_context.get()) == CAIRO_STATUS_INVALID_RESTORE;
  }

private:
  // The order of these members matters: each is built from the one before and destroyed ahead of
  // it.
  Platform::CairoSurfaceHandle m_image;
  Platform::CairoContextHandle m_context;
  CairoDrawSurface m_surface;
};

// Everything a drawing changes inside the scope is undone at its end, at an
// early return and when an exception passes through; nested scopes undo
// their own changes only.
TEST(CScopedDrawState, RestoresTheStateHoweverTheScopeIsLeft)
{
  CCanvas canvas;
  IDrawSurface& surface = canvas.Surface();
  enum class EExit { kEnd, kEarlyReturn, kException };
  // Starts from a state other than cairo's default, so that resetting to defaults cannot pass for
  // restoring.
  surface.GetTransform().Translate(3, 4);
  surface.GetSource().SetRGB(0, 0, 1);
  const CCanvas::CState before = canvas.State();
  auto draw = [&](EExit exit) {
    const CScopedDrawState saved(surface);
    surface.GetTransform().Scale(2, 2);
    ClipToRectangle(surface, Core::C2DRectangle(1, 1, 5, 5));
    surface.GetSource().SetRGB(1, 0, 0);
    const CCanvas::CState changed = canvas.State();
    {
      const CScopedDrawState inner(surface);
      surface.GetTransform().Translate(7, 0);
      surface.GetSource().SetRGB(0, 1, 0);
    }
    // The inner scope has ended, and the outer one's scale, clip and red source must still be in
    // force.
    EXPECT_TRUE(canvas.State() == changed);
    if (exit == EExit::kEarlyReturn)
      return;
    if (exit == EExit::kException)
      throw std::runtime_error("a listener failed");
    surface.Paint();
  };
  for (EExit exit : {EExit::kEnd, EExit::kEarlyReturn, EExit::kException})
  {
    // Catching here ensures that the stack is unwound, and the scope closed, before the states are
    // compared, and lets the checks after it run.
    try
    {
      draw(exit);
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_TRUE(canvas.State() == before) << static_cast<int>(exit);
  }
  EXPECT_TRUE(canvas.SavesAreBalanced());
}

// Every drawer that saves the state gives it back on each of its ways out,
// the early ones included.
TEST(CScopedDrawState, DrawersLeaveNoSaveOpen)
{
  CDIBBitmap bitmap(Core::C2DSize(8, 8), 32);
  bitmap.Clear();
  CFontDescription description;
  description.SetFaceName("Liberation Sans");
  description.SetSize(12, 1);
  CFont font(description);
  Core::TValue<const char*> text;
  text.SetValue("Output Gain");
  CTextDrawer textDrawer(text, false);
  textDrawer.SetSize(Core::C2DSize(20, 10));
  textDrawer.SetFont(font);
  CImageGraphics image;
  image.SetImage(new CFakeImageResource({6, 6}), nullptr);
  image.SetSize({12, 12});
  CNormalImageElement element(new CFakeImageResource({6, 6}), nullptr);
  CSharedBitmapResource resource(new CDIBBitmap(Core::C2DSize(6, 6), 32), false, 1.0, 1.0, false, nullptr, "six");

  const struct
  {
    const char* name;
    std::function<void(IDrawSurface&)> draw;
  } cases[] = {
      {"DrawBitmap", [&](IDrawSurface& s) { DrawBitmap(s, bitmap, {1, 1}, {2, 2}, {4, 4}); }},
      {"DrawBitmapScaled",
       [&](IDrawSurface& s) {
         DrawBitmapScaled(s, bitmap, Core::C2DRectangle(0, 0, 8, 8), Core::C2DRectangle(0, 0, 16, 16),
                          kFilterNearest, 0.5);
       }},
      {"DrawTextInRect, turned",
       [&](IDrawSurface& s) {
         CTextFormat format;
         format.angle = 30;
         s.GetFont().SetFont(&font);
         DrawTextInRect(s, "Gain", Core::C2DRectangle(0, 0, 30, 30), format, nullptr);
       }},
      {"MeasureText on the surface", [&](IDrawSurface& s) { MeasureText("Gain", &font, &s, 2.0); }},
      {"CTextDrawer", [&](IDrawSurface& s) { textDrawer.Draw(s); }},
      {"CImageGraphics", [&](IDrawSurface& s) { image.Draw(s); }},
      {"CImageGraphics, clipped away",
       [&](IDrawSurface& s) {
         // The image covers 0 to 12 both ways and the clip starts at 20, so nothing of it can
         // show.
         ClipToRectangle(s, Core::C2DRectangle(20, 20, 4, 4));
         image.Draw(s);
       }},
      {"CNormalImageElement::DrawAt", [&](IDrawSurface& s) { element.DrawAt(s, {3, 3}); }},
      {"CNormalImageElement::DrawPart",
       [&](IDrawSurface& s) { element.DrawPart(s, Core::C2DRectangle(1, 1, 3, 3), {5, 5}); }},
      {"CSharedBitmapResource", [&](IDrawSurface& s) { resource.Draw(s); }},
  };
  for (const auto& c : cases)
  {
    // A fresh canvas for each case keeps one drawer's clip, font or error from reaching the next.
    CCanvas canvas;
    c.draw(canvas.Surface());
    EXPECT_TRUE(canvas.SavesAreBalanced()) << c.name;
  }
}
} // namespace
} // namespace Korva::Graphics
