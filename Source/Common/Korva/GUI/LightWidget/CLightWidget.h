#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TArgEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/Core/Values/TValue.h"
#include "Korva/GUI/CKeyEventsManager.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"

#include <memory>
#include <vector>

namespace Korva::Graphics {
class CDIBBitmap;
class IDrawSurface;
} // namespace Korva::Graphics

namespace Korva::GUI {

// The base of every light widget: the child list in z-order, the position in
// the parent, visibility, enabled, opacity and blend mode, focus and hover
// state, the widget's events, invalidation up the tree to the host, and the
// registration of drag sources and drop targets with the tree's input
// manager. A subclass supplies its graphics (GetGraphics; the widget's size
// is always the graphics' size, and it calls ConnectGraphics once the
// graphics exists and DisconnectGraphics before it goes) and, with input of
// its own, its keyboard and mouse targets.
//
// Ownership: a parent deletes the children it owns when it removes them all
// or is destroyed. A child it does not own must be removed before it is
// destroyed. A widget that leaves a tree (removed, re-parented, detached or
// destroyed) is forgotten by that tree's input manager with its whole
// subtree, so no focus, capture or hover names it afterwards.
//
// GUI thread only; no lock, nothing atomic.
class CLightWidget : public virtual ILightWidget
{
public:
  CLightWidget();
  CLightWidget(const CLightWidget&) = delete;
  CLightWidget& operator=(const CLightWidget&) = delete;
  ~CLightWidget() override;

  // IEnable
  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }
  void SetEnabled(bool enabled) override;

  // IObject
  Platform::NativeGUI::INativeWindow* GetParentWindow() const override;
  void Show(bool show) override;
  // Final, like GetPosition and GetSize: the tree reads them of each light
  // child every frame without a virtual call.
  bool IsVisible() const final { return m_visible; }
  bool IsVisibleOnScreen() const override;
  Core::IEventProvider& GetVisibilityChangedEvent() override { return m_visibilityChanged; }
  void SetPosition(const Core::C2DPoint& position) override;
  void MoveBy(const Core::C2DVector& offset) override;
  Core::C2DPoint GetPosition() const final { return m_position; }
  void BringToFront() override;
  bool IsTransparent() override;
  void SetFocus(bool focus) override;
  bool HasFocus() const override;
  Core::IEventProvider& GetFocusChangedEvent() override { return m_focusChanged; }
  void SetOpacity(float opacity) override;
  float GetOpacity() const override { return static_cast<float>(m_opacity); }
  Core::IEventProvider& GetOpacityChangedEvent() override { return m_opacityChanged; }
  CInputEventProvider& GetInputEvent() override { return m_input; }

  // I2DSize: the graphics' size.
  void SetSize(const Core::C2DSize& size) override;
  Core::C2DSize GetSize() const final;
  Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChanged; }

  // IWidgetBase
  void SetAcceptFocus(bool accept) override { m_acceptFocus = accept; }
  bool AcceptsFocus() const override { return m_acceptFocus; }
  void SetAutoFocus(bool autoFocus) override;
  bool IsAutoFocus() const override;
  void SetAllowsFocusSteal(bool allows) override { m_allowsFocusSteal = allows; }
  bool AllowsFocusSteal() const override { return m_allowsFocusSteal; }
  bool IsMouseOver() const override;
  bool IsMouseDown() const override;
  bool HitTest(const Core::C2DPoint& point) override;
  CPointEventProvider& GetMouseDragEvent() override { return m_mouseDrag; }
  Core::IEventProvider& GetMouseOverChangedEvent() override { return m_mouseOverChanged; }
  CPointEventProvider& GetMousePositionEvent() override { return m_mousePosition; }
  CMouseEventProvider& GetMouseButtonEvent() override { return m_mouseButton; }
  CMouseEventProvider& GetDoubleClickEvent() override { return m_doubleClick; }
  CWheelEventProvider& GetMouseWheelEvent() override { return m_mouseWheel; }
  void SetMouseSensitive(bool sensitive) override { m_mouseSensitive = sensitive; }
  bool IsMouseSensitive() const override { return m_mouseSensitive; }
  CKeyFilterEventProvider& GetKeyDownFilter(IKeyEventFilter* filter) override;
  CKeyFilterEventProvider& GetKeyUpFilter(IKeyEventFilter* filter) override;
  bool AddDragSource(IDragDropSource* source) override;
  bool RemoveDragSource(IDragDropSource* source) override;
  bool AddDropTarget(IDragDropTarget* target) override;
  bool RemoveDropTarget(IDragDropTarget* target) override;
  void InvalidateRect(const Core::C2DRectangle& area) override;
  void Invalidate() override;
  void SetCursor(const ICursor* cursor) override;
  ICursor* GetCursor() const override { return m_cursor; }
  IWidget* GetParentWidget() const override;
  Core::C2DPoint GetPositionInWindow() const override;
  Core::IEventProvider& GetPositionInWindowChangedEvent() override { return m_positionInWindowChanged; }

  // ILightWidget
  IInputManager* GetInputManager() const override;
  void Attach(IWidget* host, IInputManager* inputManager) override;
  Core::C2DPoint GetScreenPosition() const override;
  Core::IEventProvider& GetVisibleOnScreenChangedEvent() override { return m_visibleOnScreenChanged; }
  void NotifyVisibleOnScreenChanged() override;
  void NotifyPositionInWindowChanged() override;
  ILightWidget* GetParent() const override { return m_parent; }
  void SetParent(ILightWidget* parent, bool owned, ILightWidget* after) override;
  void InsertChild(ILightWidget* child, bool owned, ILightWidget* after) override;
  bool RemoveChild(ILightWidget* child) override;
  void RemoveAllChildren() override;
  Containers::I2WaysIterator<ILightWidget>* GetChildren() override;
  Graphics::I2DGraphics* GetGraphics() override = 0;
  const Graphics::I2DGraphics* GetGraphics() const override;
  Graphics::I2DGraphics* GetTreeGraphics() override;
  const Graphics::I2DGraphics* GetTreeGraphics() const override;
  IKeyboardTarget* GetKeyboardDispatcher() override;
  IMouseTarget* GetMouseDispatcher() override;
  IDragDropSource* GetDragSourceAt(const Core::C2DPoint& point) override;
  IDragDropTarget* GetDropTargetAt(const Core::C2DPoint& point) override;
  const Core::TIConstValue<EWidgetState>& GetState() const override { return m_state; }
  void SetBuffered(bool buffered) override;
  bool IsBuffered() const override;
  void SetBlendMode(int mode) override;
  int GetBlendMode() const override { return m_blendMode; }

  // Fired after each invalidation of the widget's own area.
  virtual Core::IEventProvider& GetInvalidatedEvent() { return m_invalidated; }
  // Fired with the area (widget coordinates) of each invalidation.
  virtual Graphics::CRedrawEventProvider& GetRedrawRequestEvent() { return m_redrawRequest; }
  // False once the widget's destructor has begun: code that calls out to
  // handlers (which may delete the widget) keeps a copy and checks it before
  // touching the widget again.
  std::shared_ptr<const bool> GetAliveFlag() const { return m_alive; }

  // The targets the dispatchers forward to: input-less defaults here.
  virtual IKeyboardTarget* GetKeyboardTarget() { return &m_keyboardTarget; }
  virtual IMouseTarget* GetMouseTarget() { return &m_mouseTarget; }

protected:
  // Follows the graphics' redraw and size events; call once GetGraphics()
  // answers, and DisconnectGraphics before the graphics goes.
  void ConnectGraphics();
  void DisconnectGraphics();
  // Invalidation: notify false repaints the area in the parent only and
  // leaves the widget's cached picture valid (placement changes).
  void RequestRedraw(const Core::C2DRectangle& area, bool notify);

public:
  // The nested parts (CLightWidgetParts.h): the tree graphics and the two
  // input dispatchers.
  class CRecursiveGraphics;
  class CLightMouseTarget;
  class CLightKeyboardTarget;

private:
  // One input event, step by step while the widget lives (a handler may
  // delete it): forward (the widget's own target), the input listeners, then
  // fire (what the widget itself announces). Nothing once destruction began.
  template <class TEvent, class TForward, class TFire>
  void Dispatch(const TEvent& event, TForward&& forward, TFire&& fire);

  // A child with its ownership; the drawing walks light widgets of the
  // framework through their parts, without the interface's iterators.
  class CChild : public Core::TOwnership<ILightWidget>
  {
  public:
    CChild(ILightWidget* widget, int32_t mode) : TOwnership(widget, mode), m_light(dynamic_cast<CLightWidget*>(widget))
    {}
    // Null for another implementation of ILightWidget.
    CLightWidget* GetLight() const { return m_light; }

  private:
    CLightWidget* m_light;
  };
  // A child list element yields its widget to the children iterator.
  struct SChildConverter
  {
    static ILightWidget* Convert(const std::unique_ptr<CChild>& child) { return child->Get(); }
  };

  // The graphics' own size, 0 x 0 without graphics.
  Core::C2DSize GraphicsSize() const;
  Core::C2DRectangle OwnRectangle() const { return Core::C2DRectangle(Core::C2DPoint(0, 0), GraphicsSize()); }
  Core::C2DRectangle RectangleInParent() const { return Core::C2DRectangle(m_position, GraphicsSize()); }
  void UpdateState();
  void MoveTo(const Core::C2DPoint& position);
  void OnGraphicsRedraw(const Core::C2DRectangle& area);
  void OnGraphicsSizeChanged();
  // The tree the widget leaves no longer names it nor its descendants.
  void ForgetSubtree(IInputManager& manager);
  // Registers the drag sources and drop types with a manager (add) or takes
  // them back.
  void RegisterDragAndDrop(IInputManager& manager, bool add);
  void ApplyScaleIfHostChanged(const IWidget* oldHost);
  void RefreshSubtree(double scale);
  bool HostLiesInKeyWindow() const;
  bool IsSelfOrAncestor(const ILightWidget* widget) const;

  // What every redraw request and every drawing of the widget reads, first
  // and together: a frame of hundreds of widgets meets each of them once, so
  // each line of the widget it touches is a cache miss.
  std::vector<std::unique_ptr<CChild>> m_children;
  Core::C2DPoint m_position;
  double m_opacity = 1.0;
  int m_blendMode = 2;
  bool m_visible = true;
  // Set once the destructor runs: the subclass is gone, so the dispatchers
  // deliver nothing more (the input manager forgetting the widget would
  // otherwise tell it that it lost the focus).
  bool m_destroying = false;
  // Whether the tree graphics draws through a cached bitmap (SetBuffered),
  // and whether that bitmap must be drawn again (every redraw request).
  bool m_buffered = false;
  bool m_cacheDirty = true;
  // The graphics said it was transparent when the parent last painted it as
  // a blit: the parent's opaque-children walk passes the widget over without
  // asking again (a face that turned opaque since is drawn over what lies
  // under it, which is what excluding it would have saved).
  bool m_seenTransparent = false;
  ILightWidget* m_parent = nullptr;
  // A new face of the graphics comes through here to the parent and the two
  // events, which then lie within a cache line or two of the fields above.
  Core::TArgCommand<CLightWidget, const Core::C2DRectangle&> m_graphicsRedrawListener{this,
                                                                                      &CLightWidget::OnGraphicsRedraw};
  Core::TArgEventProvider<const Core::C2DRectangle&> m_redrawRequest;
  Core::CEventProvider m_invalidated;
  // Read for a widget without a parent, and for one that draws children.
  IWidget* m_host = nullptr;
  // m_children's widgets in the same order, side by side for the drawing
  // walks (the entries themselves lie apart on the heap).
  struct SDrawnChild
  {
    ILightWidget* widget;
    CLightWidget* light; // CChild::GetLight
  };
  std::vector<SDrawnChild> m_drawn;
  std::unique_ptr<CRecursiveGraphics> m_treeGraphics;

  bool m_enabled = true;
  bool m_mouseSensitive = true;
  Core::TValue<EWidgetState> m_state;
  ICursor* m_cursor = nullptr;
  IInputManager* m_inputManager = nullptr;

  Core::CEventProvider m_visibilityChanged;
  Core::CEventProvider m_enabledChanged;
  Core::CEventProvider m_positionChanged;
  Core::CEventProvider m_sizeChanged;
  Core::CEventProvider m_mouseOverChanged;
  Core::CEventProvider m_focusChanged;
  Core::CEventProvider m_opacityChanged;
  Core::CEventProvider m_positionInWindowChanged;
  Core::CEventProvider m_visibleOnScreenChanged;
  Core::TArgEventProvider<const Core::C2DPoint&> m_mouseDrag;
  Core::TArgEventProvider<const Core::C2DPoint&> m_mousePosition;
  Core::TArgEventProvider<const IMouseEvent&> m_mouseButton;
  Core::TArgEventProvider<const IMouseEvent&> m_doubleClick;
  Core::TArgEventProvider<const IMouseWheelEvent&> m_mouseWheel;
  Core::TArgEventProvider<const IEvent&> m_input;

  CKeyEventsManager m_keyDownFilter;
  CKeyEventsManager m_keyUpFilter;
  CKeyboardTarget m_keyboardTarget;
  CMouseTarget m_mouseTarget;
  std::unique_ptr<CLightMouseTarget> m_mouseDispatcher;
  std::unique_ptr<CLightKeyboardTarget> m_keyboardDispatcher;

  bool m_acceptFocus = true;
  bool m_allowsFocusSteal = true;
  Core::TCommand<CLightWidget> m_graphicsSizeListener{this, &CLightWidget::OnGraphicsSizeChanged};
  Core::C2DSize m_lastGraphicsSize;
  std::vector<IDragDropSource*> m_dragSources;
  std::vector<IDragDropTarget*> m_dropTargets;
  // Set while InsertChild or RemoveChild runs, which call each other through
  // SetParent.
  bool m_inTreeOperation = false;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Korva::GUI
