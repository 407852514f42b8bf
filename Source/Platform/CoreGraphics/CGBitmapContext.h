#pragma once

#include "Platform/CoreGraphics/GraphicsHandles.h"

#include <atomic>

typedef struct _cairo_matrix cairo_matrix_t;

namespace Korva::Platform {
// The stand-in for the desktop's bitmap graphics contexts: pixel memory in a
// cairo image surface, top-down like every bitmap of the system, plus the
// drawing state that native code sets on a context (transform, clip, a stack
// of saved states), held in a cairo context of its own. Formats: 8-bit grey
// (an A8 surface) and 32-bit premultiplied BGRA (ARGB32, bytes blue, green,
// red, alpha on little-endian machines); cairo has no 1:5:5:5 format, so
// 16-bit contexts cannot be made here.
//
// Reference counted (atomically, so references may be dropped on any
// thread); everything else belongs to one thread at a time.
class CGBitmapContext
{
public:
  // Null for a zero size or an unsupported depth (anything but 8 and 32).
  static CGBitmapContext* Create(int width, int height, int bitsPerPixel);
  // Decodes a PNG file into a new 32-bit context; null on any failure.
  static CGBitmapContext* CreateFromPNGFile(const char* path);

  CGBitmapContext(const CGBitmapContext&) = delete;
  CGBitmapContext& operator=(const CGBitmapContext&) = delete;

  void Retain();
  void Release();
  int GetRetainCount() const { return m_references.load(std::memory_order_acquire); }

  cairo_surface_t* GetSurface() const { return m_surface.get(); }
  int GetWidth() const;
  int GetHeight() const;
  int GetBitsPerPixel() const;
  int GetBytesPerRow() const;
  // Flushes cairo's pending drawing first, so the bytes are current.
  unsigned char* GetData() const;

  // Native drawing state. The transform maps the caller's units to pixels.
  void SaveState();
  void RestoreState();
  void ConcatTransform(const cairo_matrix_t& matrix);
  void ScaleTransform(double sx, double sy);
  void GetTransform(cairo_matrix_t& matrix) const;
  // Intersects the clip with the union of count rectangles (x, y, width,
  // height each, in the caller's units); no rectangle clips everything.
  void ClipToRects(const double* rectangles, int count);
  // The clip's bounding box in the caller's units: x, y, width, height.
  void GetClipBoundingBox(double box[4]) const;
  // The cairo context that native drawing uses; it carries the state above.
  cairo_t* GetDrawingContext() const { return m_state.get(); }

private:
  explicit CGBitmapContext(CairoSurfaceHandle surface);
  ~CGBitmapContext() = default;

  std::atomic<int> m_references{1};
  CairoSurfaceHandle m_surface;
  // Destroyed before the surface it draws into.
  CairoContextHandle m_state;
};

using CGContextRef = CGBitmapContext*;
} // namespace Korva::Platform
