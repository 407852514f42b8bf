#pragma once

#include <optional>

namespace Korva::Graphics {
class IDrawSurface;

// Where the surface's user space lands on its target's pixels: one scale per
// axis and the device pixel the user origin falls on, the target's own
// device scale and offset included.
struct CDevicePlacement
{
  double scaleX = 1;
  double scaleY = 1;
  double originX = 0;
  double originY = 0;

  // The user origin falls on a pixel corner and a user extent of the given
  // size covers whole device pixels: drawing there matches drawing into a
  // bitmap of that many pixels placed at the origin.
  bool IsPixelAlignedFor(double width, double height) const;
};

// The current placement, or none when the transform rotates, skews, mirrors
// or flattens an axis, the surface is not a cairo one, or its target has no
// pixels of its own (a PDF, SVG or recording surface keeps vectors, which a
// drawer must not turn into a bitmap there).
std::optional<CDevicePlacement> GetDevicePlacement(IDrawSurface& surface);
} // namespace Korva::Graphics
