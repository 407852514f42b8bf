/*
 * Keeps images in numbered slots, each holding an element that owns an image resource and an
 * optional mouse mask. SetImage takes ownership of both, even when the index is out of range.
 * m_resources repeats each element's resource pointer without owning it, so the two arrays must
 * change together. Resizing and SetImage both raise m_revision.
 */
#include "Korva/Graphics/Images/CImageCatalog.h"

#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

namespace Korva::Graphics {
CNormalImageElement::~CNormalImageElement()
{
  delete m_resource;
  delete m_mouseMask;
}

void CNormalImageElement::DrawAt(IDrawSurface& surface, const Core::C2DPoint& destination)
{
  if (m_resource == nullptr)
    return;
  // The resource draws at the user origin, so the origin is moved and the caller's transform must
  // come back afterwards.
  const CScopedDrawState saved(surface);
  surface.GetTransform().Translate(destination.x, destination.y);
  m_resource->Draw(surface);
}

void CNormalImageElement::DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source,
                                   const Core::C2DPoint& destination)
{
  // Converted to doubles so that both overloads draw through the same code.
  DrawPart(surface,
           Geometry::Rectangle<double>{double(source.position.x), double(source.position.y), double(source.size.width),
                                       double(source.size.height)},
           destination.x, destination.y);
}

void CNormalImageElement::DrawPart(IDrawSurface& surface, const Geometry::Rectangle<double>& source, double x, double y)
{
  if (m_resource != nullptr)
    m_resource->DrawPart(surface, source, x, y);
}

CImageCatalog::CImageCatalog(int count) { SetSlotsCount(count < 0 ? 0 : count); }

void CImageCatalog::SetSlotsCount(int count)
{
  // Deletes no elements, so a caller that shrinks the catalog must first delete those in the slots
  // that go, as SetCount does.
  m_elements.SetSizeAndFill(count, nullptr);
  m_resources.SetSizeAndFill(count, nullptr);
  ++m_revision;
}

CImageCatalog::~CImageCatalog()
{
  // The resources go with their elements; deleting through m_resources as well would free them
  // twice.
  for (CNormalImageElement* element : m_elements)
    delete element;
}

void CImageCatalog::SetImage(int index, ISharedImageResource* resource, I2DDrawer* mouseMask)
{
  if (index < 0 || index >= m_elements.GetCount())
  {
    // The catalog was to own them; nothing else will.
    delete resource;
    delete mouseMask;
    return;
  }
  // This also deletes the old resource, so the pointer in m_resources dangles until it is replaced
  // below.
  delete m_elements[index];
  m_elements[index] = new CNormalImageElement(resource, mouseMask);
  m_resources[index] = resource;
  ++m_revision;
}

Core::C2DSize CImageCatalog::GetImageSize(int index) const
{
  ISharedImageResource* resource = GetResource(index);
  return resource != nullptr ? resource->GetSize() : Core::C2DSize();
}

bool CImageCatalog::IsTransparent(int index) const
{
  ISharedImageResource* resource = GetResource(index);
  // An empty slot covers nothing, so it counts as transparent.
  return resource == nullptr || resource->IsTransparent();
}

bool CImageCatalog::SetOpacity(int index, double opacity)
{
  ISharedImageResource* resource = GetResource(index);
  // With no resource there is nothing to fade, so the opacity counts as applied.
  return resource == nullptr || resource->SetOpacity(opacity);
}

bool CImageCatalog::IsOpaqueAt(int index, const Core::C2DPoint& point, const Core::C2DPoint& origin) const
{
  const CNormalImageElement* element = GetElement(index);
  if (element == nullptr)
    return false;
  // With the origin at (10, 10), the point (15, 12) becomes (5, 2) in the image's coordinates.
  const Core::C2DPoint relative(point.x - origin.x, point.y - origin.y);
  // A mask decides alone, and the image's size is not consulted. Without one the image's whole
  // rectangle counts as opaque, see-through pixels included.
  if (element->GetMouseMask() != nullptr)
    return element->GetMouseMask()->IsOpaqueAt(relative);
  if (element->GetResource() == nullptr)
    return false;
  const Core::C2DSize size = element->GetResource()->GetSize();
  return relative.x >= 0 && relative.x < size.width && relative.y >= 0 && relative.y < size.height;
}

void CImageCatalog::DrawPart(int index, IDrawSurface& surface, const Core::C2DRectangle& source,
                             const Core::C2DPoint& destination) const
{
  if (CNormalImageElement* element = GetElement(index))
    element->DrawPart(surface, source, destination);
}

void CImageCatalog::DrawPart(int index, IDrawSurface& surface, const Geometry::Rectangle<double>& source, double x,
                             double y) const
{
  if (CNormalImageElement* element = GetElement(index))
    element->DrawPart(surface, source, x, y);
}

void CImageCatalog::DrawPartInCallerState(int index, IDrawSurface& surface,
                                          const Geometry::Rectangle<double>& source) const
{
  // Passes no destination and saves no state here, so the caller's transform decides where the
  // part lands.
  if (ISharedImageResource* resource = GetResource(index))
    resource->DrawPartInCallerState(surface, source);
}

bool CImageCatalog::IsSameSource(int first, int second) const
{
  ISharedImageResource* a = GetResource(first);
  ISharedImageResource* b = GetResource(second);
  // Two empty slots are not the same source.
  return a != nullptr && b != nullptr && a->GetSourceHandle() == b->GetSourceHandle();
}

void CDynamicImageCatalog::SetCount(int count)
{
  if (count < 0)
    count = 0;
  // Going from 5 slots to 3 deletes elements 3 and 4 while the array still holds their pointers;
  // growing skips the loop.
  for (int index = count; index < m_elements.GetCount(); ++index)
    delete m_elements[index];
  SetSlotsCount(count);
}
} // namespace Korva::Graphics
