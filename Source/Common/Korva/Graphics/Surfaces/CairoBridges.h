#pragma once

#include "Korva/Graphics/Bitmaps/IBitmap.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace Korva::Graphics {
class IDrawSurface;

// Bridges between cairo and native bitmap contexts.

// A new cairo context (caller owns) drawing into the native context in device
// pixels, its device scale the native transform's scale, so user units stay
// those of the native context. A negative width or height is taken from the
// native clip box. Null for a null context or on a cairo error.
cairo_t* CreateCairoForNativeContext(NativeContextRef context, int width, int height);

// A new reference (caller owns) to a cairo surface from which the bitmap can
// be painted, over the bitmap's own memory, so later changes of the bitmap
// show: the image surface of the bitmap's native context when it has one
// (the same surface every time), else a new image surface over its pixels.
// Depths 1, 8 and 32 only; null without usable pixels. The target is the
// surface it will be painted onto (image targets need nothing special).
cairo_surface_t* CreateCairoSurfaceForBitmap(const IBitmap& bitmap, cairo_surface_t* target);
// The image surface of the bitmap's native context, made ready to be painted
// from as CreateCairoSurfaceForBitmap makes it, without a reference of its
// own: the bitmap keeps it for as long as it lives. Null when the bitmap has
// no native context or its surface is in error (CreateCairoSurfaceForBitmap
// may still make one over its pixels then).
cairo_surface_t* GetPaintableContextSurface(const IBitmap& bitmap);
// The same for a bitmap's native context, which may be null.
cairo_surface_t* GetPaintableSurfaceOfContext(NativeContextRef context);

// The native context behind a cairo surface or context's target. Cairo
// targets here are image surfaces with no native context behind them, so
// these answer null; native window targets come with the native GUI layer.
NativeContextRef GetNativeContextOfCairoSurface(cairo_surface_t* surface);
NativeContextRef GetNativeContextOfCairo(cairo_t* context);

// A new bitmap view (caller owns) of a cairo image surface or of a
// context's target; null for other surface types.
IBitmap* CreateBitmapForCairoTarget(cairo_t* context);
IBitmap* CreateBitmapForCairoSurface(cairo_surface_t* surface);

// A new draw surface (caller owns) drawing into the cairo surface, or null on
// a cairo error.
IDrawSurface* CreateDrawSurfaceForCairoSurface(cairo_surface_t* surface);

// Writes a 32-bit bitmap as an ARGB PNG, an 8-bit one as alpha only. True
// when cairo reports success.
bool SaveBitmapAsPNG(const IBitmap& bitmap, const char* path);

// Native drawing inside a cairo drawing: the native context takes cairo's
// transform (device transform included) and clip. An empty cairo clip clips
// everything away.
void ApplyCairoTransformToNativeContext(cairo_t* context, NativeContextRef native);
void ClipNativeContextToCairoClip(cairo_t* context, NativeContextRef native);
// Native contexts carry the device scale already, so native drawing uses a
// scale of 1.
bool IsNativeContextScaled(cairo_t* context, NativeContextRef native);
} // namespace Korva::Graphics
