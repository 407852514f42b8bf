/*
 * Runs one reference-count check over five kinds of handle. Each table row pairs a function that
 * puts an extra reference into a short-lived holder with one that reads the count, and the loop
 * compares the counts before and after. A holder that released nothing would leave the count one
 * higher, and one that released twice one lower.
 */
#include "Platform/CoreGraphics/GraphicsHandles.h"

#include "Platform/CoreGraphics/CGBitmapContext.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>

namespace Korva::Platform {
namespace {
// Each holder gives back exactly the one reference it holds, through the
// release function of its type.
TEST(GraphicsHandles, GiveBackTheirOneReference)
{
  const CairoSurfaceHandle surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4));
  const CairoContextHandle context(cairo_create(surface.get()));
  const CairoPatternHandle pattern(cairo_pattern_create_for_surface(surface.get()));
  const CairoFontFaceHandle face(cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                                            CAIRO_FONT_WEIGHT_NORMAL));
  const CGContextHandle bitmap(CGBitmapContext::Create(4, 4, 32));
  const struct
  {
    const char* name;
    std::function<void()> holdOneMore; // takes a reference into a holder that then goes
    std::function<unsigned()> count;
  } cases[] = {
      {"surface", [&] { CairoSurfaceHandle held(cairo_surface_reference(surface.get())); },
       [&] { return cairo_surface_get_reference_count(surface.get()); }},
      {"context", [&] { CairoContextHandle held(cairo_reference(context.get())); },
       [&] { return cairo_get_reference_count(context.get()); }},
      {"pattern", [&] { CairoPatternHandle held(cairo_pattern_reference(pattern.get())); },
       [&] { return cairo_pattern_get_reference_count(pattern.get()); }},
      {"font face", [&] { CairoFontFaceHandle held(cairo_font_face_reference(face.get())); },
       [&] { return cairo_font_face_get_reference_count(face.get()); }},
      {"bitmap context",
       [&] {
         // A holder takes over a reference without adding one, and get() only lends the pointer.
         // Without this Retain, held would give back the reference that bitmap still owns.
         bitmap->Retain();
         CGContextHandle held(bitmap.get());
       },
       [&] { return unsigned(bitmap->GetRetainCount()); }},
  };
  for (const auto& c : cases)
  {
    // Compared with itself, not with 1: the context and the pattern hold references to the surface
    // too.
    const unsigned before = c.count();
    c.holdOneMore();
    EXPECT_EQ(c.count(), before) << c.name;
  }
}
} // namespace
} // namespace Korva::Platform
