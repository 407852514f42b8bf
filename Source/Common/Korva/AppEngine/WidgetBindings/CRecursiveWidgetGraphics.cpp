/*
 * Lets a widget and its children be drawn as one graphics object by forwarding to the widget.
 * Drawing and hit tests use the graphics of the whole tree, while opacity is set on the widget's
 * own graphics. Size is the widget's too, so resizing this object resizes the widget itself.
 */
#include "Korva/AppEngine/WidgetBindings/CRecursiveWidgetGraphics.h"

#include "Korva/Containers/I2WaysIterator.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/Graphics/Drawing/DrawingFunctions.h"

#include <memory>

namespace Korva::AppEngine {

void CRecursiveWidgetGraphics::Draw(Graphics::IDrawSurface& surface)
{
  if (Graphics::I2DGraphics* graphics = m_widget.GetTreeGraphics())
    graphics->Draw(surface);
}

bool CRecursiveWidgetGraphics::IsOpaqueAt(const Core::C2DPoint& point)
{
  Graphics::I2DGraphics* graphics = m_widget.GetTreeGraphics();
  return graphics != nullptr && graphics->IsOpaqueAt(point);
}

bool CRecursiveWidgetGraphics::HasChildren() const
{
  // The iterator belongs to the caller, hence the unique_ptr; a null one counts as no children.
  const std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> children(m_widget.GetChildren());
  if (children == nullptr)
    return false;
  children->Start();
  return !children->IsDone();
}

bool CRecursiveWidgetGraphics::SetOpacity(double opacity)
{
  // The widget's own graphics, not its tree's: the tree's opacity is the
  // widget's, which a drag picture must not change.
  Graphics::I2DGraphics* graphics = m_widget.GetGraphics();
  if (graphics == nullptr)
    return false;
  // A leaf at 0.5 asked for 0.6 is set to 0.3; a widget with children is set to 1.0 whatever is
  // asked.
  return graphics->SetOpacity(HasChildren() ? 1.0 : m_widget.GetOpacity() * opacity);
}

bool CRecursiveWidgetGraphics::IsTransparent()
{
  return m_widget.IsTransparent();
}

void CRecursiveWidgetGraphics::DrawAt(Graphics::IDrawSurface& surface, const Core::C2DPoint& offset,
                                      const Core::C2DRectangle& clip)
{
  if (m_widget.IsTransparent())
    return;
  // Nothing is painted here: the widget's rectangle, placed at offset and cut down to clip, is
  // excluded from the surface's clipping. A widget 100 wide at x 10, with a clip ending at x 60,
  // excludes a width of 50.
  Graphics::ExcludeClipRectangle(surface, Core::C2DRectangle(offset, m_widget.GetSize()).GetIntersection(clip));
}

Core::C2DSize CRecursiveWidgetGraphics::GetSize() const
{
  return m_widget.GetSize();
}

void CRecursiveWidgetGraphics::SetSize(const Core::C2DSize& size)
{
  m_widget.SetSize(size);
}

Core::IEventProvider& CRecursiveWidgetGraphics::GetSizeChangedEvent()
{
  return m_widget.GetSizeChangedEvent();
}
} // namespace Korva::AppEngine
