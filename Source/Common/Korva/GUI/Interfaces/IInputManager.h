#pragma once

#include <cstdint>

namespace Korva::GUI {
class ILightWidget;

// The input state of one hosted light-widget tree: keyboard focus, mouse
// capture, automatic focus, drag-and-drop registration and the widget of
// each touch. The host implements it; the widgets of the tree reach it
// through their root. GUI thread only.
class IInputManager
{
public:
  // Returns the previous focus.
  virtual ILightWidget* SetFocus(ILightWidget* widget) = 0;
  virtual ILightWidget* GetFocus() const = 0;
  // Gives the focus to the auto-focus widget under the mouse, when the rules allow.
  virtual void UpdateAutoFocus() = 0;
  // Returns the previous capture.
  virtual ILightWidget* SetCapture(ILightWidget* widget) = 0;
  virtual ILightWidget* GetCapture() const = 0;
  virtual bool HasCapture(const ILightWidget* widget) const = 0;
  virtual void RegisterDragSource(bool add) = 0;
  virtual void RegisterDropType(const char* type, bool add) = 0;
  // The widget leaves the tree (or goes): no focus, capture, hover or touch
  // of the manager names it afterwards.
  virtual void ForgetWidget(ILightWidget* widget) = 0;
  virtual ~IInputManager() = default;
  // Null removes the entry; returns the previous widget.
  virtual ILightWidget* SetTouchWidget(ILightWidget* widget, int64_t touchId) = 0;
  virtual ILightWidget* GetTouchWidget(int64_t touchId) const = 0;
};

} // namespace Korva::GUI
