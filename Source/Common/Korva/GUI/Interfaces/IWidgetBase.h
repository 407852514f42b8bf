#pragma once

#include "Korva/Core/Geometry/C2DRectangle.h"
#include "Korva/GUI/IKeyEventFilter.h"
#include "Korva/GUI/Interfaces/IObject.h"

namespace Korva::GUI {
class ICursor;
class IDragDropSource;
class IDragDropTarget;
class IWidget;

using CPointEventProvider = Core::TIArgEventProvider<const Core::C2DPoint&>;
using CMouseEventProvider = Core::TIArgEventProvider<const IMouseEvent&>;
using CWheelEventProvider = Core::TIArgEventProvider<const IMouseWheelEvent&>;
using CKeyFilterEventProvider = Core::TIArgEventProvider<const IKeyEvent&>;

// What light and system widgets share beyond IObject: focus options, mouse
// state and events, key filter chains, drag-and-drop registration,
// invalidation and the cursor. GUI thread only.
class IWidgetBase : public virtual IObject
{
public:
  // Always derived from the enabled, hover and focus state, never set from
  // outside; skins store the values (image suffixes "_disabled" 0,
  // "_focus" 2, "_hover" 3).
  enum EWidgetState : int32_t
  {
    kDisabled = 0,
    kNormal = 1,
    kFocus = 2,
    kHover = 3,
  };

  ~IWidgetBase() override = default;

  virtual void SetAcceptFocus(bool accept) = 0;
  virtual bool AcceptsFocus() const = 0;
  // Take the focus when the mouse enters.
  virtual void SetAutoFocus(bool autoFocus) = 0;
  virtual bool IsAutoFocus() const = 0;
  // Whether another widget's auto focus may take the focus from this one.
  virtual void SetAllowsFocusSteal(bool allows) = 0;
  virtual bool AllowsFocusSteal() const = 0;
  virtual bool IsMouseOver() const = 0;
  // A button pressed on this widget is still held.
  virtual bool IsMouseDown() const = 0;
  // In local coordinates.
  virtual bool HitTest(const Core::C2DPoint& point) = 0;

  virtual CPointEventProvider& GetMouseDragEvent() = 0;
  virtual Core::IEventProvider& GetMouseOverChangedEvent() = 0;
  virtual CPointEventProvider& GetMousePositionEvent() = 0;
  virtual CMouseEventProvider& GetMouseButtonEvent() = 0;
  virtual CMouseEventProvider& GetDoubleClickEvent() = 0;
  virtual CWheelEventProvider& GetMouseWheelEvent() = 0;

  virtual void SetMouseSensitive(bool sensitive) = 0;
  virtual bool IsMouseSensitive() const = 0;

  // The provider of the key-down or key-up chain for filter (null: every
  // key); the same filter gives the same provider.
  virtual CKeyFilterEventProvider& GetKeyDownFilter(IKeyEventFilter* filter) = 0;
  virtual CKeyFilterEventProvider& GetKeyUpFilter(IKeyEventFilter* filter) = 0;

  virtual bool AddDragSource(IDragDropSource* source) = 0;
  virtual bool RemoveDragSource(IDragDropSource* source) = 0;
  virtual bool AddDropTarget(IDragDropTarget* target) = 0;
  virtual bool RemoveDropTarget(IDragDropTarget* target) = 0;

  // In local coordinates.
  virtual void InvalidateRect(const Core::C2DRectangle& area) = 0;
  virtual void Invalidate() = 0;

  // Keeps a clone; null leaves none.
  virtual void SetCursor(const ICursor* cursor) = 0;
  virtual ICursor* GetCursor() const = 0;

  // The system widget that hosts the object.
  virtual IWidget* GetParentWidget() const = 0;
  virtual Core::C2DPoint GetPositionInWindow() const = 0;
  virtual Core::IEventProvider& GetPositionInWindowChangedEvent() = 0;
};

} // namespace Korva::GUI
