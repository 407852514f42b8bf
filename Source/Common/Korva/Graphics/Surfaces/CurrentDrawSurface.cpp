#include "Korva/Graphics/Surfaces/CurrentDrawSurface.h"

#include <atomic>

namespace Korva::Graphics {
namespace {
// The innermost scope of this thread; the scopes chain outwards.
thread_local CCurrentDrawSurfaceScope* t_innermostScope = nullptr;
// Render numbers are unique in the process, so a number kept on one thread
// never matches a render of another.
std::atomic<std::uint64_t> g_lastRenderId{0};
} // namespace

CCurrentDrawSurfaceScope::CCurrentDrawSurfaceScope(IDrawSurface* surface)
    : m_surface(surface), m_renderId(g_lastRenderId.fetch_add(1, std::memory_order_relaxed) + 1),
      m_outer(t_innermostScope)
{
  t_innermostScope = this;
}

CCurrentDrawSurfaceScope::~CCurrentDrawSurfaceScope() { t_innermostScope = m_outer; }

IDrawSurface* GetCurrentDrawSurface() { return t_innermostScope != nullptr ? t_innermostScope->m_surface : nullptr; }

std::uint64_t GetCurrentDrawSurfaceRenderId()
{
  return t_innermostScope != nullptr ? t_innermostScope->m_renderId : 0;
}

bool IsDrawSurfaceRendering(const IDrawSurface* surface, std::uint64_t renderId)
{
  for (const CCurrentDrawSurfaceScope* scope = t_innermostScope; scope != nullptr; scope = scope->m_outer)
    if (scope->m_renderId == renderId)
      return scope->m_surface == surface && surface != nullptr;
  return false;
}
} // namespace Korva::Graphics
