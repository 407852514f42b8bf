/*
 * Measures text on the caller's surface or, when none is given, on one small surface shared by the
 * whole process. In that second case MeasureText takes the lock before it fetches the surface and
 * keeps it until the extents are read. MeasureTextSize turns those extents into whole units.
 */
#include "Korva/Graphics/Text/TextMeasuring.h"

#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <cmath>
#include <memory>

namespace Korva::Graphics {
namespace {
// The shared surface and the bitmap it draws on; guarded by MeasuringLock().
struct CMeasuringRecord
{
  CDIBBitmap bitmap{Core::C2DSize(2, 2), 32};
  std::unique_ptr<IDrawSurface> surface;

  // The surface draws on the bitmap, so it goes first.
  ~CMeasuringRecord() { surface.reset(); }
};

System::CCriticalSection& MeasuringLock()
{
  static System::CCriticalSection lock;
  return lock;
}

CMeasuringRecord& MeasuringRecord()
{
  static CMeasuringRecord record;
  return record;
}
} // namespace

CMeasuringLock::CMeasuringLock() { MeasuringLock().Lock(); }

CMeasuringLock::~CMeasuringLock() { MeasuringLock().Unlock(); }

IDrawSurface* GetMeasuringSurface()
{
  CMeasuringRecord& record = MeasuringRecord();
  // A surface in error, or a bitmap without a native context, leads to a new surface. Creation can
  // still give null, which MeasureText answers with an empty rectangle.
  if (record.surface && !record.surface->HasError() && record.bitmap.GetNativeContext() != nullptr)
    return record.surface.get();
  record.surface.reset(record.bitmap.CreateDrawSurface());
  return record.surface.get();
}

Geometry::Rectangle<double> MeasureText(const char* text, const IFont* font, IDrawSurface* surface, double scale)
{
  // Stays empty when the caller brings a surface, so no lock is taken then.
  std::unique_ptr<CMeasuringLock> lock;
  if (surface == nullptr)
  {
    lock = std::make_unique<CMeasuringLock>();
    surface = GetMeasuringSurface();
    if (surface == nullptr)
      return {};
  }
  // Restored before the lock on the shared surface goes.
  const CScopedDrawState saved(*surface);
  // A unit scale changes nothing but would make cairo look its font up again.
  if (scale != 1.0)
    surface->GetTransform().Scale(scale, scale);
  if (font != nullptr)
    surface->GetFont().SetFont(font);
  return surface->GetFont().GetTextExtents(text, kTextAsTypographicLine);
}

Core::C2DSize MeasureTextSize(const char* text, const IFont* font, IDrawSurface* surface, double scale)
{
  const Geometry::Rectangle<double> extents = MeasureText(text, font, surface, scale);
  // A width of 10.4 becomes 13.4 and then 13; 10.5 becomes 13.5 and then 14.
  return Core::C2DSize(static_cast<int>(std::round(extents.sizeX + 3)), static_cast<int>(std::round(extents.sizeY + 3)));
}
} // namespace Korva::Graphics
