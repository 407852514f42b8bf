#pragma once

#include <cstdint>

namespace Korva::Graphics {
class IDrawSurface;

// The surface a script's drawing handler draws on while it runs, one slot
// per thread: a render on one thread never sees the surface of another.
//
// A drawer publishes its surface for the time of one handler call with a
// CCurrentDrawSurfaceScope; scopes nest, and each gets a render number of
// its own, so what a script kept from a render can ask whether that render
// is still running (IsDrawSurfaceRendering) before it touches the surface,
// which may be gone once the render has returned. Nothing here allocates or
// locks; the slot never owns the surface.
class CCurrentDrawSurfaceScope
{
public:
  explicit CCurrentDrawSurfaceScope(IDrawSurface* surface);
  ~CCurrentDrawSurfaceScope();
  CCurrentDrawSurfaceScope(const CCurrentDrawSurfaceScope&) = delete;
  CCurrentDrawSurfaceScope& operator=(const CCurrentDrawSurfaceScope&) = delete;

  std::uint64_t GetRenderId() const { return m_renderId; }

private:
  friend bool IsDrawSurfaceRendering(const IDrawSurface* surface, std::uint64_t renderId);
  friend IDrawSurface* GetCurrentDrawSurface();
  friend std::uint64_t GetCurrentDrawSurfaceRenderId();

  IDrawSurface* m_surface;
  std::uint64_t m_renderId;
  CCurrentDrawSurfaceScope* m_outer;
};

// The surface of the innermost render running on this thread; null outside
// any render.
IDrawSurface* GetCurrentDrawSurface();
// The render number of that render; 0 outside any render.
std::uint64_t GetCurrentDrawSurfaceRenderId();
// Whether the render renderId, which published surface, is still running on
// this thread (it may be an outer render of the current one).
bool IsDrawSurfaceRendering(const IDrawSurface* surface, std::uint64_t renderId);
} // namespace Korva::Graphics
