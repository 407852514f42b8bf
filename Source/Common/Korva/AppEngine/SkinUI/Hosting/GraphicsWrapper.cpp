/*
 * Passes drawing, hit tests and sizing on to the wrapped graphics and gives fixed answers when
 * there is none. SetWrapped is the one place that attaches and detaches the two listeners. Through
 * them the wrapped graphics' notices reach the private handlers, which raise the wrapper's own
 * events.
 */
#include "Korva/AppEngine/SkinUI/Hosting/GraphicsWrapper.h"

namespace Korva::AppEngine {

GraphicsWrapper::~GraphicsWrapper()
{
  // The listeners are declared after m_wrapped and so are destroyed before it; detaching them here
  // keeps the wrapped graphics from pointing at dead listeners.
  SetWrapped(nullptr);
}

void GraphicsWrapper::SetWrapped(Graphics::I2DGraphics* graphics)
{
  // Resetting the unique_ptr to the pointer it already holds would delete the graphics and leave
  // that pointer dangling.
  if (graphics == m_wrapped.get())
    return;
  const Core::C2DSize before = GetSize();
  if (m_wrapped != nullptr)
  {
    m_wrapped->GetRedrawEvent().RemoveListener(&m_redrawListener);
    m_wrapped->GetSizeChangedEvent().RemoveListener(&m_sizeListener);
  }
  m_wrapped.reset(graphics);
  if (m_wrapped != nullptr)
  {
    m_wrapped->GetRedrawEvent().AddListener(m_redrawListener);
    m_wrapped->GetSizeChangedEvent().AddListener(m_sizeListener);
  }
  // Replacing a 20 x 10 graphics by another of 20 x 10 is silent; replacing it by one of 30 x 10
  // notifies.
  if (GetSize() != before)
    m_sizeChanged.Notify();
}

void GraphicsWrapper::Draw(Graphics::IDrawSurface& surface)
{
  if (m_wrapped != nullptr)
    m_wrapped->Draw(surface);
}

bool GraphicsWrapper::IsOpaqueAt(const Core::C2DPoint& point)
{
  return m_wrapped != nullptr && m_wrapped->IsOpaqueAt(point);
}

bool GraphicsWrapper::SetOpacity(double opacity)
{
  return m_wrapped == nullptr || m_wrapped->SetOpacity(opacity);
}

bool GraphicsWrapper::IsTransparent()
{
  return m_wrapped == nullptr || m_wrapped->IsTransparent();
}

void GraphicsWrapper::DrawAt(Graphics::IDrawSurface& surface, const Core::C2DPoint& offset,
                             const Core::C2DRectangle& clip)
{
  if (m_wrapped != nullptr)
    m_wrapped->DrawAt(surface, offset, clip);
}

void GraphicsWrapper::Refresh(double scaleFactor)
{
  if (m_wrapped != nullptr)
    m_wrapped->Refresh(scaleFactor);
}

Core::C2DSize GraphicsWrapper::GetSize() const
{
  return m_wrapped != nullptr ? m_wrapped->GetSize() : Core::C2DSize(0, 0);
}

void GraphicsWrapper::SetSize(const Core::C2DSize& size)
{
  if (m_wrapped != nullptr)
    m_wrapped->SetSize(size);
}

void GraphicsWrapper::OnWrappedRedraw(const Core::C2DRectangle& area)
{
  if (m_redrawing)
    return;
  m_redrawing = true;
  m_redraw.Notify(area);
  m_redrawing = false;
}

void GraphicsWrapper::OnWrappedSizeChanged()
{
  m_sizeChanged.Notify();
}
} // namespace Korva::AppEngine
