#pragma once

namespace Korva::Graphics {
class IDrawSurface;

// The surface a script's drawing handler draws on while it runs. A user sets
// it, runs the handler and sets back the value the setter returned, so nested
// handlers see their own surface. Plain loads and stores: it is used on the
// one thread that draws, inside one drawing call. Never owns the surface.
IDrawSurface* SetCurrentDrawSurface(IDrawSurface* surface);
IDrawSurface* GetCurrentDrawSurface();
} // namespace Korva::Graphics
