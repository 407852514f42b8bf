#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TArgEventProvider.h"
#include "Korva/GUI/CKeyEventsManager.h"
#include "Korva/GUI/InputTargets.h"
#include "Korva/GUI/Interfaces/IWidget.h"

#include <vector>

namespace Korva::GUI {

// The platform-independent half of a system widget: the state the toolkit
// reads back without asking the platform (enabled, visible, position, size,
// opacity, focus options, cursor), every event of the widget, and one call
// of the native utilities on the view for each state change when a view
// exists. Without a view the setters only store and the native queries
// answer their neutral values.
//
// The native half (the view class, dispatch, drawing) derives from it: it
// creates the view and stores it with SetNativeView, becomes the view's
// client, keeps the stored size and position in step with the view's frame
// and fires the events this class does not (created, destroyed, size and
// resize, position in window, window changed, focus, mouse over, and the
// mouse and key events of its dispatch). GUI thread only; no lock.
class CWidgetRoot : public virtual IWidget, public virtual IWindowProc
{
public:
  CWidgetRoot();
  CWidgetRoot(const CWidgetRoot&) = delete;
  CWidgetRoot& operator=(const CWidgetRoot&) = delete;
  // Fires the deleted event first.
  ~CWidgetRoot() override;

  // IEnable
  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }
  void SetEnabled(bool enabled) override;

  // IObject
  Platform::NativeGUI::INativeWindow* GetParentWindow() const override;
  void Show(bool show) override;
  bool IsVisible() const override { return m_visible; }
  bool IsVisibleOnScreen() const override;
  Core::IEventProvider& GetVisibilityChangedEvent() override { return m_visibilityChanged; }
  // Stored relative to the reference widget when there is one.
  void SetPosition(const Core::C2DPoint& position) override;
  void MoveBy(const Core::C2DVector& offset) override;
  Core::C2DPoint GetPosition() const override { return m_position; }
  void BringToFront() override;
  bool IsTransparent() override;
  void SetFocus(bool focus) override;
  bool HasFocus() const override;
  Core::IEventProvider& GetFocusChangedEvent() override { return m_focusChanged; }
  void SetOpacity(float opacity) override;
  float GetOpacity() const override { return m_opacity; }
  Core::IEventProvider& GetOpacityChangedEvent() override { return m_opacityChanged; }
  CInputEventProvider& GetInputEvent() override { return m_input; }

  // IWidgetBase
  void SetAcceptFocus(bool accept) override { m_acceptFocus = accept; }
  bool AcceptsFocus() const override { return m_acceptFocus; }
  void SetAutoFocus(bool autoFocus) override { m_autoFocus = autoFocus; }
  bool IsAutoFocus() const override { return m_autoFocus; }
  void SetAllowsFocusSteal(bool allows) override { m_allowsFocusSteal = allows; }
  bool AllowsFocusSteal() const override { return m_allowsFocusSteal; }
  bool IsMouseOver() const override { return m_mouseOver; }
  // The native half tracks the buttons.
  bool IsMouseDown() const override { return false; }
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
  // Kept for the native drag and drop, which reads them.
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

  // IWidget
  Platform::NativeGUI::INativeView* GetNativeView() const override { return m_view; }
  void SetParentWidget(IWidget& parent) override;
  Containers::IIterator<IWidget>* GetChildren(unsigned flags) override;
  void MoveAbove(IWidget& sibling) override;
  void SendToBack() override;
  void MoveBelow(IWidget& sibling) override;
  bool CanBecomeKeyView() const override { return m_tabStop; }
  void SetTabStop(bool tabStop) override { m_tabStop = tabStop; }
  Core::C2DPoint GetScreenPosition() const override;
  Core::IEventProvider& GetWindowChangedEvent() override { return m_windowChanged; }
  void OnParentChanged() override {}
  void SetRefreshPriority(int priority) override { m_refreshPriority = priority; }
  int GetRefreshPriority() const override { return m_refreshPriority; }
  void SetUseRefreshTimer(bool useTimer) override { m_useRefreshTimer = useTimer; }
  void SetOffscreenType(int type) override { m_offscreenType = type; }
  int GetOffscreenType() const override { return m_offscreenType; }

  // ISystemObject
  void DestroyNative() override { DestroyNativeView(); }
  Core::IEventProvider& GetCreatedEvent() override { return m_created; }
  Core::IEventProvider& GetDestroyedEvent() override { return m_destroyed; }
  bool HasNative() const override { return HasNativeView(); }
  Core::C2DSize GetClientSize() const override { return m_size; }
  Core::C2DRectangle GetClientRect() const override;
  double GetBackingScaleFactor() const override;
  void CallWithNative(INativeHandleCallback& callback, void* argument) override;

  // I2DSize: the requested size is given to the view, when there is one.
  void SetSize(const Core::C2DSize& size) override;
  Core::C2DSize GetSize() const override { return m_size; }
  Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChanged; }

  // The root's own operations.
  virtual void DestroyNativeView();
  bool HasNativeView() const { return m_view != nullptr; }
  Core::IEventProvider& GetResizedEvent() { return m_resized; }
  Core::IEventProvider& GetDeletedEvent() { return m_deleted; }
  void CallWithNativeView(INativeHandleCallback& callback, void* argument);

  // The toolkit widget of a native view, null when it has none.
  static IWidget* FromNativeView(const Platform::NativeGUI::INativeView* view);

  // The widget this one's position is relative to (created as a sibling of
  // another widget's view); null for the superview.
  void SetReferenceWidget(IWidget* reference) { m_reference = reference; }
  // A position read from the view, in the widget's stored terms.
  Core::C2DPoint FromNativePosition(const Core::C2DPoint& position) const;

protected:
  // For the native half.
  void SetNativeView(Platform::NativeGUI::INativeView* view) { m_view = view; }
  void StoreSize(const Core::C2DSize& size) { m_size = size; }
  void StorePosition(const Core::C2DPoint& position) { m_position = position; }
  void StoreMouseOver(bool over) { m_mouseOver = over; }
  Core::C2DSize GetRequestedSize() const { return m_requestedSize; }
  const std::vector<IDragDropSource*>& GetDragSources() const { return m_dragSources; }
  const std::vector<IDragDropTarget*>& GetDropTargets() const { return m_dropTargets; }
  bool UsesRefreshTimer() const { return m_useRefreshTimer; }

  Core::CEventProvider m_mouseOverChanged;
  Core::CEventProvider m_created;
  Core::CEventProvider m_destroyed;
  Core::CEventProvider m_deleted;
  Core::CEventProvider m_sizeChanged;
  Core::CEventProvider m_resized;
  Core::CEventProvider m_focusChanged;
  Core::TArgEventProvider<const Core::C2DPoint&> m_mouseDrag;
  Core::TArgEventProvider<const Core::C2DPoint&> m_mousePosition;
  Core::TArgEventProvider<const IMouseEvent&> m_mouseButton;
  Core::TArgEventProvider<const IMouseEvent&> m_doubleClick;
  Core::TArgEventProvider<const IMouseWheelEvent&> m_mouseWheel;
  Core::TArgEventProvider<const IEvent&> m_input;
  Core::CEventProvider m_opacityChanged;
  Core::CEventProvider m_enabledChanged;
  Core::CEventProvider m_visibilityChanged;
  Core::CEventProvider m_positionInWindowChanged;
  Core::CEventProvider m_windowChanged;
  CKeyEventsManager m_keyDownFilter;
  CKeyEventsManager m_keyUpFilter;

private:
  Platform::NativeGUI::INativeView* m_view = nullptr;
  ICursor* m_cursor = nullptr;
  bool m_mouseOver = false;
  bool m_enabled = true;
  Core::C2DSize m_size;
  Core::C2DSize m_requestedSize;
  bool m_visible = true;
  Core::C2DPoint m_position;
  float m_opacity = 1.0f;
  bool m_mouseSensitive = true;
  bool m_autoFocus = false;
  bool m_acceptFocus = true;
  bool m_allowsFocusSteal = true;
  IWidget* m_reference = nullptr;
  bool m_tabStop = false;
  int m_refreshPriority = 1;
  int m_offscreenType = 1;
  bool m_useRefreshTimer = false;
  std::vector<IDragDropSource*> m_dragSources;
  std::vector<IDragDropTarget*> m_dropTargets;
};

} // namespace Korva::GUI
