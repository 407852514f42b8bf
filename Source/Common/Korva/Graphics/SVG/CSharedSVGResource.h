#pragma once

#include "Korva/Graphics/Resources/CGraphicResourcesManagerBase.h"
#include "Korva/Graphics/Resources/ISharedImageResource.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::Graphics {
// A cached SVG document as an image resource, drawn at scale times its size;
// hit tests read a bitmap rendered once. Where the surface puts the image on
// whole device pixels (a widget at a whole position, at display scale 1 or
// 2), it paints a raster of the document made once for that device size:
// the vectors' pixels (translucent shapes over one another may round a level
// apart, the raster compositing them at once), without going through every
// path of the document again on each frame (a film strip's part would
// otherwise draw all of its frames). Main thread only.
class CSharedSVGResource : public ISharedImageResource
{
public:
  // Keeps a reference of its own on the document.
  CSharedSVGResource(const CSVGImagePtr& holder, double scale, IGraphicResourcesManager* manager, const char* name);
  CSharedSVGResource(const CSharedSVGResource&) = delete;
  CSharedSVGResource& operator=(const CSharedSVGResource&) = delete;
  ~CSharedSVGResource() override;

  void Draw(IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool SetOpacity(double) override { return false; }
  Core::C2DSize GetSize() override { return m_size; }
  ISharedBitmap* GetBitmap(double scale) override;
  bool IsTransparent() override;
  void SetStretched(bool) override {}
  const void* GetSourceHandle() override { return m_holder->GetPointer(); }

private:
  // A raster of the whole document at one device scale per axis.
  struct CDeviceRaster
  {
    double scaleX = 0;
    double scaleY = 0;
    std::unique_ptr<ISharedBitmap> bitmap;
  };
  // Most resources are drawn at one device size; a few more cover a resource
  // shared by widgets of different sizes without thrashing.
  static constexpr size_t kMaxDeviceRasters = 4;

  void MakeHitBitmap();
  // The raster for the surface's placement when it lies on whole device
  // pixels, made on first use; null where the vectors must be drawn.
  const ISharedBitmap* DeviceRasterFor(IDrawSurface& surface);
  std::unique_ptr<ISharedBitmap> Rasterize(double scaleX, double scaleY) const;

  CSVGImagePtr m_holder;
  double m_scale;
  Core::C2DSize m_size;
  bool m_hasTransparency = true;
  ISharedBitmap* m_hitBitmap = nullptr;
  bool m_hitBitmapMade = false;
  IGraphicResourcesManager* m_manager;
  std::string m_name;
  std::vector<CDeviceRaster> m_deviceRasters;
  size_t m_nextReplaced = 0;
};
} // namespace Korva::Graphics
