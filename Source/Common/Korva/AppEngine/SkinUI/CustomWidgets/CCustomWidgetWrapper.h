#pragma once

#include "Korva/AppEngine/CustomActions/IAppGuiNotifier.h"
#include "Korva/AppEngine/SkinUI/CustomWidgets/ICustomWidget.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"

#include <memory>

namespace Korva::AppEngine {

// The drawing of a custom widget: its renderer into the skin's cairo
// context, its size passed on to the renderer. Without a renderer it draws
// nothing, is transparent and never opaque.
class CCustomWidgetGraphics : public Graphics::C2DGraphicsBase
{
public:
  explicit CCustomWidgetGraphics(ICustomWidget* widget) : m_widget(widget) {}
  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsTransparent() override;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  void SetSize(const Core::C2DSize& size) override;

private:
  ICustomNative2DRenderer* Renderer() const { return m_widget != nullptr ? m_widget->GetRenderer() : nullptr; }

  ICustomWidget* m_widget;
};

// Mouse events go to the component's handler first; what it does not take
// gets the light widget's default behaviour.
class CCustomWidgetMouseHandler : public GUI::CMouseTarget
{
public:
  explicit CCustomWidgetMouseHandler(ICustomWidget* widget) : m_widget(widget) {}
  void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
  void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
  void OnLeftClick(const GUI::IMouseEvent& event) override;
  void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
  void OnRightButtonDown(const GUI::IMouseEvent& event) override;
  void OnRightButtonUp(const GUI::IMouseEvent& event) override;
  void OnRightClick(const GUI::IMouseEvent& event) override;
  void OnRightDoubleClick(const GUI::IMouseEvent& event) override;
  void OnMouseEnter(const GUI::IMouseEvent& event) override;
  void OnMouseMove(const GUI::IMouseEvent& event) override;
  void OnMouseDrag(const GUI::IMouseEvent& event) override;
  void OnMouseLeave(const GUI::IEvent& event) override;
  bool OnDragDetect(const GUI::IMouseEvent& event) override;
  void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;

private:
  ICustomMouseHandler* Handler() const { return m_widget != nullptr ? m_widget->GetMouseHandler() : nullptr; }

  ICustomWidget* m_widget;
};

// Keys the same way; characters always get the default behaviour, focus
// notices reach both.
class CCustomWidgetKeyboardHandler : public GUI::CKeyboardTarget
{
public:
  explicit CCustomWidgetKeyboardHandler(ICustomWidget* widget) : m_widget(widget) {}
  void OnKeyDown(const GUI::IKeyEvent& event) override;
  void OnKeyUp(const GUI::IKeyEvent& event) override;
  bool HandlesKey(const GUI::IKeyEvent& event) override;
  void OnFocusGained(const GUI::IEvent& event) override;
  void OnFocusLost(const GUI::IEvent& event) override;

private:
  ICustomKeyboardHandler* Handler() const { return m_widget != nullptr ? m_widget->GetKeyboardHandler() : nullptr; }

  ICustomWidget* m_widget;
};

// The light widget of a custom widget element: it owns the component and
// forwards drawing, mouse and keys to it; the component talks back through
// its notifier (an area to redraw, a new preferred size). GUI thread only.
class CCustomWidgetWrapper : public GUI::CLightWidget, public IAppGuiNotifier, public Core::IDisconnect
{
public:
  // Takes the widget (may be null: the wrapper then shows nothing).
  explicit CCustomWidgetWrapper(ICustomWidget* widget);
  ~CCustomWidgetWrapper() override;

  ICustomWidget* GetCustomWidget() const { return m_widget.get(); }
  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_mouse; }
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_keyboard; }

  // The component lets go of the model.
  void Disconnect() override;
  // IAppGuiNotifier; the light widget's rectangle form stays callable.
  using GUI::CLightWidget::InvalidateRect;
  void InvalidateRect(int x, int y, int width, int height) override;
  // Takes the renderer's preferred size; a -1 keeps that side's size.
  void UpdateSize() override;

private:
  std::unique_ptr<ICustomWidget> m_widget;
  CCustomWidgetGraphics m_graphics;
  CCustomWidgetMouseHandler m_mouse;
  CCustomWidgetKeyboardHandler m_keyboard;
};
} // namespace Korva::AppEngine
