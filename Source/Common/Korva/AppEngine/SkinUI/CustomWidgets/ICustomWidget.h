#pragma once

#include <cairo.h>

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::GUI {
class IEvent;
class IKeyEvent;
class IMouseEvent;
class IMouseWheelEvent;
} // namespace Korva::GUI

namespace Korva::AppEngine {
class IAppGuiConnect;

// A component of the application that draws itself into a skin: a custom
// widget element of a registered name. The interfaces a component
// implements, GUI thread only.

// Its drawing. Sizes are pixels; -1 is no preference.
class ICustomNative2DRenderer
{
public:
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual void SetWidth(int width) = 0;
  virtual void SetHeight(int height) = 0;
  // Into the skin's cairo context, already transformed and clipped to the
  // widget; the state is saved and restored around the call.
  virtual void Draw(cairo_t* context, double scaleX, double scaleY) = 0;
  virtual bool IsTransparent() const = 0;
  virtual bool IsOpaqueAt(int x, int y) const = 0;
  virtual ~ICustomNative2DRenderer() = default;
};

// Its keys; each answers true when it took the event.
class ICustomKeyboardHandler
{
public:
  virtual bool HandlesKey(const GUI::IKeyEvent& event) = 0;
  virtual bool OnKeyDown(const GUI::IKeyEvent& event) = 0;
  virtual bool OnKeyUp(const GUI::IKeyEvent& event) = 0;
  virtual void OnFocusGained(const GUI::IEvent& event) = 0;
  virtual void OnFocusLost(const GUI::IEvent& event) = 0;
  virtual ~ICustomKeyboardHandler() = default;
};

// Its mouse, in the order of the toolkit's mouse target; each answers true
// when it took the event (else the light widget's default runs).
class ICustomMouseHandler
{
public:
  virtual bool OnLeftButtonDown(const GUI::IMouseEvent& event) = 0;
  virtual bool OnLeftButtonUp(const GUI::IMouseEvent& event) = 0;
  virtual bool OnLeftClick(const GUI::IMouseEvent& event) = 0;
  virtual bool OnLeftDoubleClick(const GUI::IMouseEvent& event) = 0;
  virtual bool OnRightButtonDown(const GUI::IMouseEvent& event) = 0;
  virtual bool OnRightButtonUp(const GUI::IMouseEvent& event) = 0;
  virtual bool OnRightClick(const GUI::IMouseEvent& event) = 0;
  virtual bool OnRightDoubleClick(const GUI::IMouseEvent& event) = 0;
  virtual bool OnMouseEnter(const GUI::IMouseEvent& event) = 0;
  virtual bool OnMouseMove(const GUI::IMouseEvent& event) = 0;
  virtual bool OnMouseDrag(const GUI::IMouseEvent& event) = 0;
  virtual bool OnMouseLeave(const GUI::IEvent& event) = 0;
  virtual bool OnDragDetect(const GUI::IMouseEvent& event) = 0;
  virtual bool OnMouseWheel(const GUI::IMouseWheelEvent& event) = 0;
  virtual ~ICustomMouseHandler() = default;
};

// The component: connected to the skin's model once the model is built
// (the objects it asks for in the pre-pass are the ones the model makes),
// disconnected when the model lets go of its objects.
class ICustomWidget
{
public:
  // Returns the previous log.
  virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
  virtual bool Connect(IAppGuiConnect& connection) = 0;
  virtual void Disconnect() = 0;
  // Each may be null.
  virtual ICustomNative2DRenderer* GetRenderer() = 0;
  virtual ICustomKeyboardHandler* GetKeyboardHandler() = 0;
  virtual ICustomMouseHandler* GetMouseHandler() = 0;
  virtual ~ICustomWidget() = default;
};

// Makes the component of one element.
class ICustomWidgetFactory
{
public:
  virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
  // A new widget (the caller owns it), or null.
  virtual ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes& attributes) const = 0;
  virtual ~ICustomWidgetFactory() = default;
};
} // namespace Korva::AppEngine
