#pragma once

#include "Korva/Core/Locks/ILock.h"

#include <cstdint>

namespace Korva::Graphics {
class ISharedBitmap;
class ISharedImageResource;

// Skin images by file name and scale, decoded once and shared. Every lookup
// returns a new reference (the caller releases it) or null; the manager keeps
// its own. Scale 1 is the image's natural pixel size. Every operation takes
// the manager's recursive lock; Lock and Unlock hold it across calls.
class IGraphicResourcesManager : public virtual Core::ILock
{
public:
  ~IGraphicResourcesManager() override = default;
  // An 8-bit grey copy.
  virtual ISharedBitmap* GetGrayBitmap(const char* name, double scale) = 0;
  // The alpha channel as 8-bit grey; null when the image is opaque.
  virtual ISharedBitmap* GetAlphaBitmap(const char* name, double scale) = 0;
  virtual ISharedBitmap* GetImage(const char* name, bool* hasTransparency, double scale) = 0;
  // The colour image with the mask image's brightness as alpha.
  virtual ISharedBitmap* GetComposedImage(const char* name, const char* maskName, bool* hasTransparency,
                                          double scale) = 0;
  // New resources owned by the caller, or null.
  virtual ISharedImageResource* CreateGrayBitmapResource(const char* name, double scale) = 0;
  virtual ISharedImageResource* CreateAlphaBitmapResource(const char* name, double scale) = 0;
  virtual ISharedImageResource* CreateImageResource(const char* name, double scale) = 0;
  virtual ISharedImageResource* CreateComposedImageResource(const char* name, const char* maskName,
                                                            double scale) = 0;
  // Derived from the cached natural-size entry; only SVG names are rendered.
  virtual ISharedBitmap* GetScaledBitmap(const char* name, bool grayBitmaps, double scale) = 0;
  // All: everything, failed loads included; otherwise what only the cache holds.
  virtual void Purge(bool all) = 0;
  virtual void TrimToMemoryLimit() = 0;
  virtual void SetMemoryLimit(std::int64_t bytes) = 0;
};
} // namespace Korva::Graphics
