#pragma once

#include "Korva/Graphics/Resources/ISharedImageResource.h"

#include <string>

namespace Korva::Graphics {
class IGraphicResourcesManager;
class ISharedBitmap;

// A cached bitmap as an image resource, drawn at its display scale; on
// surfaces with a whole device size it draws from a copy rescaled for that
// device scale. Main thread only.
class CSharedBitmapResource : public ISharedImageResource
{
public:
  // Takes over the bitmap reference. grayBitmaps says which of the manager's
  // maps the bitmap came from; the name is the key of its cache entries.
  CSharedBitmapResource(ISharedBitmap* bitmap, bool grayBitmaps, double loadScale, double displayScale,
                        bool hasTransparency, IGraphicResourcesManager* manager, const char* name);
  CSharedBitmapResource(const CSharedBitmapResource&) = delete;
  CSharedBitmapResource& operator=(const CSharedBitmapResource&) = delete;
  ~CSharedBitmapResource() override;

  void Draw(IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  Core::C2DSize GetSize() override;
  ISharedBitmap* GetBitmap(double scale) override;
  bool IsTransparent() override { return m_hasTransparency; }
  void SetStretched(bool stretched) override { m_stretched = stretched; }
  const void* GetSourceHandle() override;
  bool IsStretched() const { return m_stretched; }

private:
  bool m_grayBitmaps;
  double m_loadScale;
  ISharedBitmap* m_bitmap;
  double m_displayScale;
  bool m_hasTransparency;
  IGraphicResourcesManager* m_manager;
  std::string m_name;
  ISharedBitmap* m_deviceBitmap = nullptr;
  double m_opacity = 1.0;
  bool m_stretched = false;
};
} // namespace Korva::Graphics
