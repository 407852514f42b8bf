#pragma once

#include "Korva/Graphics/Surfaces/IDrawSurface.h"

namespace Korva::Graphics {
// Saves a draw surface's state (transform, clip, source, settings, font) for
// one scope and restores it when the scope is left, by its end or by any
// early return:
//
//   CScopedDrawState saved(surface);
//   ClipToRectangle(surface, box);
//   if (IsClipEmpty(surface))
//     return;                    // the clip is undone here too
//   surface.GetTransform().Translate(x, y);
//   ...
//
// Scopes nest as saves do. The surface must outlive the holder. The mask a
// surface keeps of its own is no part of the saved state.
class CScopedDrawState
{
public:
  [[nodiscard]] explicit CScopedDrawState(IDrawSurface& surface) : m_surface(surface) { m_surface.SaveState(); }
  ~CScopedDrawState() { m_surface.RestoreState(); }
  CScopedDrawState(const CScopedDrawState&) = delete;
  CScopedDrawState& operator=(const CScopedDrawState&) = delete;

private:
  IDrawSurface& m_surface;
};
} // namespace Korva::Graphics
