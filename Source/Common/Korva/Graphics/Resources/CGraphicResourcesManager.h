#pragma once

#include "Korva/Graphics/Resources/CGraphicResourcesManagerBase.h"

namespace Korva::Graphics {
// The process-wide manager: loads images from files (PNG through libpng, SVG
// through our reader, other formats through the platform decoder).
class CGraphicResourcesManager : public CGraphicResourcesManagerBase
{
public:
  CGraphicResourcesManager() = default;
  ~CGraphicResourcesManager() override = default;

protected:
  ISharedBitmap* LoadGrayBitmap(const CResourceKey& key) override;
  ISharedBitmap* LoadAlphaBitmap(const CResourceKey& key) override;
  ISharedBitmap* LoadImage(const CResourceKey& key, bool& hasTransparency) override;
  ISharedBitmap* LoadComposedImage(const char* name, const char* maskName, bool& doNotCache, bool& hasTransparency,
                                   double scale) override;
  IConstSVGImage* LoadSVGImage(const char* path) override;
};
} // namespace Korva::Graphics
