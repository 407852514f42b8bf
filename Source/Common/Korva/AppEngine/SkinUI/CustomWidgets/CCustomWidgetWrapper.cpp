/*
 * Bridges a component's renderer, mouse handler and keyboard handler to the toolkit's light
 * widget. The graphics, mouse and keyboard helpers share one raw widget pointer and ask the
 * component for its part again on each call, so a part that is null simply falls back to the
 * default. The wrapper owns that component and hands the pointer to the helpers. In the other
 * direction the component reports a changed area or size, which the wrapper turns into light
 * widget calls.
 */
#include "Korva/AppEngine/SkinUI/CustomWidgets/CCustomWidgetWrapper.h"

#include "Korva/Graphics/Surfaces/IDrawSurface.h"

#include <algorithm>

namespace Korva::AppEngine {

void CCustomWidgetGraphics::Draw(Graphics::IDrawSurface& surface)
{
  ICustomNative2DRenderer* renderer = Renderer();
  auto* context = static_cast<cairo_t*>(surface.GetInterface(Graphics::IDrawSurface::kCairoContextId));
  // Leaves before the flush and the save, so both pairs below stay balanced.
  if (renderer == nullptr || context == nullptr)
    return;
  // The component draws through the raw cairo context, past the surface object, so the surface is
  // flushed before and marked dirty after.
  surface.Flush();
  cairo_save(context);
  renderer->Draw(context, 1.0, 1.0);
  cairo_restore(context);
  surface.MarkDirty();
}

bool CCustomWidgetGraphics::IsTransparent()
{
  ICustomNative2DRenderer* renderer = Renderer();
  return renderer == nullptr || renderer->IsTransparent();
}

bool CCustomWidgetGraphics::IsOpaqueAt(const Core::C2DPoint& point)
{
  ICustomNative2DRenderer* renderer = Renderer();
  return renderer != nullptr && renderer->IsOpaqueAt(point.x, point.y);
}

void CCustomWidgetGraphics::SetSize(const Core::C2DSize& size)
{
  if (ICustomNative2DRenderer* renderer = Renderer())
  {
    // Negative sides reach the renderer as 0, while the base class gets the size as it came: (-1,
    // 20) gives SetWidth(0) and SetHeight(20).
    renderer->SetWidth(std::max(size.width, 0));
    renderer->SetHeight(std::max(size.height, 0));
  }
  C2DGraphicsBase::SetSize(size);
}

// Each mouse operation: the component's handler, else the default.
#define KORVA_CUSTOM_MOUSE(Operation, Event)                                                                      \
  void CCustomWidgetMouseHandler::Operation(const Event& event)                                                   \
  {                                                                                                               \
    if (ICustomMouseHandler* handler = Handler(); handler != nullptr && handler->Operation(event))                \
      return;                                                                                                     \
    CMouseTarget::Operation(event);                                                                               \
  }
// The event type is a parameter because leave and wheel events have types of their own.
// OnDragDetect is written out below since it returns a result.
KORVA_CUSTOM_MOUSE(OnLeftButtonDown, GUI::IMouseEvent)
KORVA_CUSTOM_MOUSE(OnLeftButtonUp, GUI::IMouseEvent)
KORVA_CUSTOM_MOUSE(OnLeftClick, GUI::IMouseEvent)
KORVA_CUSTOM_MOUSE(OnLeftDoubleClick, GUI::IMouseEvent)
KORVA_CUSTOM_MOUSE(OnRightButtonDown, GUI::IMouseEvent)
KORVA_CUSTOM_MOUSE(OnRightButtonUp, GUI::IMouseEvent)
KORVA_CUSTOM_MOUSE(OnRightClick, GUI::IMouseEvent)
KORVA_CUSTOM_MOUSE(OnRightDoubleClick, GUI::IMouseEvent)
KORVA_CUSTOM_MOUSE(OnMouseEnter, GUI::IMouseEvent)
KORVA_CUSTOM_MOUSE(OnMouseMove, GUI::IMouseEvent)
KORVA_CUSTOM_MOUSE(OnMouseDrag, GUI::IMouseEvent)
KORVA_CUSTOM_MOUSE(OnMouseLeave, GUI::IEvent)
KORVA_CUSTOM_MOUSE(OnMouseWheel, GUI::IMouseWheelEvent)
#undef KORVA_CUSTOM_MOUSE

bool CCustomWidgetMouseHandler::OnDragDetect(const GUI::IMouseEvent& event)
{
  if (ICustomMouseHandler* handler = Handler(); handler != nullptr && handler->OnDragDetect(event))
    return true;
  return CMouseTarget::OnDragDetect(event);
}

void CCustomWidgetKeyboardHandler::OnKeyDown(const GUI::IKeyEvent& event)
{
  if (ICustomKeyboardHandler* handler = Handler(); handler != nullptr && handler->OnKeyDown(event))
    return;
  CKeyboardTarget::OnKeyDown(event);
}

void CCustomWidgetKeyboardHandler::OnKeyUp(const GUI::IKeyEvent& event)
{
  if (ICustomKeyboardHandler* handler = Handler(); handler != nullptr && handler->OnKeyUp(event))
    return;
  CKeyboardTarget::OnKeyUp(event);
}

bool CCustomWidgetKeyboardHandler::HandlesKey(const GUI::IKeyEvent& event)
{
  // Unlike key down and key up, a handler's answer here is final, even when it is false.
  if (ICustomKeyboardHandler* handler = Handler())
    return handler->HandlesKey(event);
  return CKeyboardTarget::HandlesKey(event);
}

void CCustomWidgetKeyboardHandler::OnFocusGained(const GUI::IEvent& event)
{
  if (ICustomKeyboardHandler* handler = Handler())
    handler->OnFocusGained(event);
  CKeyboardTarget::OnFocusGained(event);
}

void CCustomWidgetKeyboardHandler::OnFocusLost(const GUI::IEvent& event)
{
  if (ICustomKeyboardHandler* handler = Handler())
    handler->OnFocusLost(event);
  CKeyboardTarget::OnFocusLost(event);
}

// m_widget is declared before the helpers, so it is destroyed after them and their pointer stays
// valid for their whole life.
CCustomWidgetWrapper::CCustomWidgetWrapper(ICustomWidget* widget)
    : m_widget(widget), m_graphics(widget), m_mouse(widget), m_keyboard(widget)
{
  ConnectGraphics();
}

CCustomWidgetWrapper::~CCustomWidgetWrapper()
{
  // Done here because m_graphics is a member and is already gone when the base class destructor
  // runs.
  DisconnectGraphics();
}

void CCustomWidgetWrapper::Disconnect()
{
  if (m_widget != nullptr)
    m_widget->Disconnect();
}

void CCustomWidgetWrapper::InvalidateRect(int x, int y, int width, int height)
{
  CLightWidget::InvalidateRect(Core::C2DRectangle(Core::C2DPoint(x, y), Core::C2DSize(width, height)));
}

void CCustomWidgetWrapper::UpdateSize()
{
  ICustomNative2DRenderer* renderer = m_widget != nullptr ? m_widget->GetRenderer() : nullptr;
  if (renderer == nullptr)
    return;
  const Core::C2DSize current = m_graphics.GetSize();
  const int width = renderer->GetWidth();
  const int height = renderer->GetHeight();
  // A negative side keeps the present one: at 100 x 50, a renderer that reports 80 and -1 gets 80
  // x 50. A reported 0 is taken as a size. SetSize also writes the result back to the renderer.
  m_graphics.SetSize(Core::C2DSize(width < 0 ? current.width : width, height < 0 ? current.height : height));
}
} // namespace Korva::AppEngine
