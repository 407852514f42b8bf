#include "Korva/Graphics/Surfaces/CurrentDrawSurface.h"

namespace Korva::Graphics {
namespace {
IDrawSurface* g_currentDrawSurface = nullptr;
}

IDrawSurface* SetCurrentDrawSurface(IDrawSurface* surface)
{
  IDrawSurface* previous = g_currentDrawSurface;
  g_currentDrawSurface = surface;
  return previous;
}

IDrawSurface* GetCurrentDrawSurface() { return g_currentDrawSurface; }
} // namespace Korva::Graphics
