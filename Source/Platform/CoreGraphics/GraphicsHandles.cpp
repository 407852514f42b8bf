/*
 * Gives back what the owning holders hold: unique_ptr calls the function object, and the pointer's
 * type selects the overload. cairo and fontconfig handles go to their library's destroy function,
 * the platform's own classes to their Release, which needs the full class definitions included
 * here.
 */
#include "Platform/CoreGraphics/GraphicsHandles.h"

#include "Platform/CoreGraphics/CGBitmapContext.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/CoreText/CTFont.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace Korva::Platform {
void CGraphicsHandleRelease::operator()(cairo_t* context) const noexcept { cairo_destroy(context); }

void CGraphicsHandleRelease::operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }

void CGraphicsHandleRelease::operator()(cairo_pattern_t* pattern) const noexcept { cairo_pattern_destroy(pattern); }

void CGraphicsHandleRelease::operator()(cairo_font_face_t* face) const noexcept { cairo_font_face_destroy(face); }

void CGraphicsHandleRelease::operator()(cairo_font_options_t* options) const noexcept
{
  cairo_font_options_destroy(options);
}

void CGraphicsHandleRelease::operator()(cairo_rectangle_list_t* list) const noexcept
{
  cairo_rectangle_list_destroy(list);
}

void CGraphicsHandleRelease::operator()(FcPattern* pattern) const noexcept { FcPatternDestroy(pattern); }

// Drops one reference; the context lives on while others hold it.
void CGraphicsHandleRelease::operator()(CGBitmapContext* context) const noexcept { context->Release(); }

// Images are not counted: Release deletes the image at once, so only one holder may own it.
void CGraphicsHandleRelease::operator()(CGImage* image) const noexcept { image->Release(); }

void CGraphicsHandleRelease::operator()(CTFont* font) const noexcept { font->Release(); }
} // namespace Korva::Platform
