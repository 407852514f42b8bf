#pragma once

#include "Korva/Graphics/Resources/CGraphicResourcesManagerBase.h"
#include "Korva/Graphics/Resources/ISharedImageResource.h"

#include <string>

namespace Korva::Graphics {
// A cached SVG document as an image resource, drawn as vectors at scale
// times its size; hit tests read a bitmap rendered once. Main thread only.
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
  void MakeHitBitmap();

  CSVGImagePtr m_holder;
  double m_scale;
  Core::C2DSize m_size;
  bool m_hasTransparency = true;
  ISharedBitmap* m_hitBitmap = nullptr;
  bool m_hitBitmapMade = false;
  IGraphicResourcesManager* m_manager;
  std::string m_name;
};
} // namespace Korva::Graphics
