#pragma once

#include "Korva/Graphics/Bitmaps/IBitmap.h"

namespace Korva::Graphics {

// A face's whole drawing as one bitmap painted into the face's rectangle:
// what a widget tree paints itself, with the few surface calls of a plain
// blit, instead of calling the face's drawing for each of hundreds of
// leaves. Coordinates are the face's own (its top-left corner is 0, 0).
struct CBitmapBlit
{
  // Painted from; the face keeps it alive while it draws.
  const IBitmap* bitmap = nullptr;
  // Where the bitmap's top-left corner lies.
  double x = 0;
  double y = 0;
  // Face units per bitmap pixel: 1 for a bitmap at the face's own size,
  // 0.5 for one made at device scale 2.
  double scaleX = 1;
  double scaleY = 1;
  double opacity = 1;
  // Clip to the bitmap's own bounds as well: the face's rectangle reaches
  // past them.
  bool clipToBitmap = false;
  // The bitmap's native context, when the face keeps it at hand: painted
  // from without a visit to the bitmap. Null: asked of the bitmap.
  NativeContextRef context = nullptr;
};
} // namespace Korva::Graphics
