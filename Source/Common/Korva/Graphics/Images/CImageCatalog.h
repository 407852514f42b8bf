#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Geometry/C2DRectangle.h"
#include "Korva/Core/Buffers/Copier.h"
#include "Korva/Core/Buffers/GrowthStrategy.h"
#include "Korva/Core/Buffers/TDynamicVector.h"
#include "Korva/Graphics/Resources/ISharedImageResource.h"
#include "Korva/Graphics/Surfaces/Rectangle.h"

#include <cstdint>

namespace Korva::Graphics {
class IDrawSurface;

// One entry of an image catalog.
class CImageElement
{
public:
  virtual ~CImageElement() = default;
  virtual void DrawAt(IDrawSurface& surface, const Core::C2DPoint& destination) = 0;
  virtual void DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source, const Core::C2DPoint& destination) = 0;
  virtual void DrawPart(IDrawSurface& surface, const Geometry::Rectangle<double>& source, double x, double y) = 0;
};

// A resource with an optional mask that only hit tests use; owns both.
class CNormalImageElement : public CImageElement
{
public:
  CNormalImageElement(ISharedImageResource* resource, I2DDrawer* mouseMask)
      : m_resource(resource), m_mouseMask(mouseMask)
  {}
  CNormalImageElement(const CNormalImageElement&) = delete;
  CNormalImageElement& operator=(const CNormalImageElement&) = delete;
  ~CNormalImageElement() override;

  void DrawAt(IDrawSurface& surface, const Core::C2DPoint& destination) override;
  void DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source, const Core::C2DPoint& destination) override;
  void DrawPart(IDrawSurface& surface, const Geometry::Rectangle<double>& source, double x, double y) override;

  ISharedImageResource* GetResource() const { return m_resource; }
  I2DDrawer* GetMouseMask() const { return m_mouseMask; }

private:
  ISharedImageResource* m_resource;
  I2DDrawer* m_mouseMask;
};

// Indexed images; owns its elements. Every index operation treats an index
// out of range, or an empty entry, as empty.
class CImageCatalog
{
public:
  explicit CImageCatalog(int count);
  CImageCatalog(const CImageCatalog&) = delete;
  CImageCatalog& operator=(const CImageCatalog&) = delete;
  virtual ~CImageCatalog();

  int GetCount() const { return m_elements.GetCount(); }
  void SetImage(int index, ISharedImageResource* resource, I2DDrawer* mouseMask);
  // Inline, and beside the elements: every drawing of a widget's face asks
  // for its resource, which this finds without visiting the element.
  ISharedImageResource* GetResource(int index) const
  {
    return index >= 0 && index < m_resources.GetCount() ? m_resources[index] : nullptr;
  }
  Core::C2DSize GetImageSize(int index) const;
  bool IsTransparent(int index) const;
  bool SetOpacity(int index, double opacity);
  bool IsOpaqueAt(int index, const Core::C2DPoint& point, const Core::C2DPoint& origin) const;
  void DrawPart(int index, IDrawSurface& surface, const Core::C2DRectangle& source,
                const Core::C2DPoint& destination) const;
  // The resource's DrawPartInCallerState; nothing for an empty slot.
  void DrawPartInCallerState(int index, IDrawSurface& surface, const Geometry::Rectangle<double>& source) const;
  // The resource's GetPartBlit; false for an empty slot.
  bool GetPartBlit(int index, const CDoublePair& deviceScale, const Geometry::Rectangle<double>& source, double opacity,
                   CBitmapBlit& blit) const
  {
    ISharedImageResource* resource = GetResource(index);
    return resource != nullptr && resource->GetPartBlit(deviceScale, source, opacity, blit);
  }
  void DrawPart(int index, IDrawSurface& surface, const Geometry::Rectangle<double>& source, double x, double y) const;
  bool IsSameSource(int first, int second) const;
  // Changes whenever an entry's image is set or the count changes: a face
  // that keeps what an entry draws from knows it is still that entry's.
  std::uint32_t GetRevision() const { return m_revision; }

protected:
  // Inline: every drawing and hit test of a widget's face goes through it.
  CNormalImageElement* GetElement(int index) const
  {
    return index >= 0 && index < m_elements.GetCount() ? m_elements[index] : nullptr;
  }

  // Resize both together; m_resources[i] is m_elements[i]'s resource.
  void SetSlotsCount(int count);

  // First: read with the owner's fields by every drawing of a kept face.
  std::uint32_t m_revision = 0;

  Core::TDynamicVector<CNormalImageElement*, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> m_elements{
      Core::CStepGrowthStrategy(1)};
  Core::TDynamicVector<ISharedImageResource*, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> m_resources{
      Core::CStepGrowthStrategy(1)};
};

class CDynamicImageCatalog : public CImageCatalog
{
public:
  explicit CDynamicImageCatalog(int count = 0) : CImageCatalog(count) {}
  // Deletes the elements past the new count; new entries are empty.
  void SetCount(int count);
};
} // namespace Korva::Graphics
