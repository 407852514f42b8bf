#pragma once

#include <memory>

// Owning holders for the handles of cairo, fontconfig and the platform's
// bitmap contexts, images and fonts, so that a function that makes several of
// them gives each back once, on every way out, without a release call per
// early return. The releases are out of line: headers that hold a handle do
// not need cairo's or fontconfig's headers.
//
//   CairoSurfaceHandle surface(cairo_image_surface_create(format, w, h));
//   if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
//     return nullptr;                        // the surface is destroyed here
//   CairoContextHandle shared(cairo_reference(context)); // a reference of our own
//   return surface.release();                // the caller owns it now

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;
typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_font_options cairo_font_options_t;
typedef struct _cairo_rectangle_list cairo_rectangle_list_t;
typedef struct _FcPattern FcPattern;

namespace Korva::Platform {
class CGBitmapContext;
class CGImage;
class CTFont;

// Gives back the holder's one reference (or, for the objects cairo and
// fontconfig do not count, destroys the object). Never called with null.
struct CGraphicsHandleRelease
{
  void operator()(cairo_t* context) const noexcept;
  void operator()(cairo_surface_t* surface) const noexcept;
  void operator()(cairo_pattern_t* pattern) const noexcept;
  void operator()(cairo_font_face_t* face) const noexcept;
  void operator()(cairo_font_options_t* options) const noexcept;
  void operator()(cairo_rectangle_list_t* list) const noexcept;
  void operator()(FcPattern* pattern) const noexcept;
  void operator()(CGBitmapContext* context) const noexcept;
  void operator()(CGImage* image) const noexcept;
  void operator()(CTFont* font) const noexcept;
};

template <typename T>
using TGraphicsHandle = std::unique_ptr<T, CGraphicsHandleRelease>;

using CairoContextHandle = TGraphicsHandle<cairo_t>;
using CairoSurfaceHandle = TGraphicsHandle<cairo_surface_t>;
using CairoPatternHandle = TGraphicsHandle<cairo_pattern_t>;
using CairoFontFaceHandle = TGraphicsHandle<cairo_font_face_t>;
using CairoFontOptionsHandle = TGraphicsHandle<cairo_font_options_t>;
using CairoRectangleListHandle = TGraphicsHandle<cairo_rectangle_list_t>;
using FcPatternHandle = TGraphicsHandle<FcPattern>;
using CGContextHandle = TGraphicsHandle<CGBitmapContext>;
using CGImageHandle = TGraphicsHandle<CGImage>;
using CTFontHandle = TGraphicsHandle<CTFont>;
} // namespace Korva::Platform
