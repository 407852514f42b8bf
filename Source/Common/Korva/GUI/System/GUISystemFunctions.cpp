/*
 * Routes the toolkit's general GUI requests to one of three places. Setting a view's parent and
 * asking for its visibility, position or size, like setting or getting a window's opacity, first
 * look for the toolkit object attached to the handle and fall back to NativeUtilities when there
 * is none. The other view and window calls go straight to NativeUtilities. Alerts, message boxes,
 * cursors, mouse, modifier keys and system colours go to the GetNativeGUI back end, with arguments
 * or results clamped or unpacked here where its form differs. No state is kept between calls.
 */
#include "Korva/GUI/System/GUISystemFunctions.h"

#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/System/NativeUtilities.h"

namespace Korva::GUI {
using namespace NativeUtilities;
using Platform::NativeGUI::EAlertStyle;
using Platform::NativeGUI::GetNativeGUI;

void SetNativeViewSize(INativeView* view, const Core::C2DSize& size)
{
  SetViewSize(view, size);
}

void ScreenToNativeView(INativeView* view, Core::C2DPoint& point)
{
  ScreenToView(view, point);
}

void NativeViewToScreen(INativeView* view, Core::C2DPoint& point)
{
  ViewToScreen(view, point);
}

// The widget route is taken only when both views carry a widget, so that the widget tree changes
// along with the native one. In a mixed case the native views alone are joined. A null parent has
// no widget either, so it ends in SetParentView, which detaches the view.
void SetNativeViewParent(INativeView* view, INativeView* parent)
{
  IWidget* child = GetWidgetOfView(view);
  IWidget* parentWidget = GetWidgetOfView(parent);
  if (child != nullptr && parentWidget != nullptr)
    child->SetParentWidget(*parentWidget);
  else
    SetParentView(view, parent);
}

bool IsNativeViewVisible(INativeView* view)
{
  if (IWidget* widget = GetWidgetOfView(view); widget != nullptr)
    return widget->IsVisibleOnScreen();
  return IsViewVisible(view);
}

Core::C2DPoint GetNativeViewPosition(INativeView* view)
{
  if (IWidget* widget = GetWidgetOfView(view); widget != nullptr)
    return widget->GetPosition();
  return GetViewPosition(view);
}

Core::C2DSize GetNativeViewSize(INativeView* view)
{
  if (IWidget* widget = GetWidgetOfView(view); widget != nullptr)
    return widget->GetSize();
  return GetViewSize(view);
}

Core::C2DSize GetNativeViewFrameSize(INativeView* view)
{
  return GetViewSize(view);
}

INativeView* GetNativeViewParent(INativeView* view)
{
  return GetParentView(view);
}

// Passing null makes GetFocusedView look up the key window itself. Each missing link (window, view
// or widget) arrives here as a null widget, which counts as consent.
bool FocusedWidgetAcceptsKeyboard()
{
  IWidget* widget = GetWidgetOfView(GetFocusedView(nullptr));
  return widget == nullptr || widget->AllowsFocusSteal();
}

double GetNativeViewBackingScaleFactor(INativeView* view)
{
  return GetViewBackingScaleFactor(view);
}

// Uses the same lookup as GetNativeWindowOpacity, so a value set through the window object is also
// read back from it.
void SetNativeWindowOpacity(INativeWindow* window, float opacity)
{
  if (IWindow* object = GetWindowObject(window); object != nullptr)
    object->SetOpacity(opacity);
  else
    SetWindowAlpha(window, opacity);
}

float GetNativeWindowOpacity(INativeWindow* window)
{
  if (IWindow* object = GetWindowObject(window); object != nullptr)
    return object->GetOpacity();
  return GetWindowAlpha(window);
}

void NativeWindowToScreen(INativeWindow* window, Core::C2DPoint& point)
{
  WindowToScreen(window, point);
}

INativeWindow* GetKeyNativeWindow()
{
  return GetKeyWindow();
}

Core::C2DPoint GetRectangleOrigin(const Core::C2DRectangle& rectangle)
{
  return rectangle.GetPosition();
}

int ScaleWidth(int width)
{
  return width;
}

int ScaleHeight(int height)
{
  return height;
}

void ShowInformationMessage(INativeWindow* window, const char* message, const char* title)
{
  GetNativeGUI().ShowAlert(message, title, EAlertStyle::kInformational, window);
}

void ShowWarningMessage(INativeWindow* window, const char* message, const char* title)
{
  GetNativeGUI().ShowAlert(message, title, EAlertStyle::kWarning, window);
}

void ShowErrorMessage(INativeWindow* window, const char* message, const char* title)
{
  GetNativeGUI().ShowAlert(message, title, EAlertStyle::kCritical, window);
}

int ShowMessageBox(const SMessageBoxParameters& parameters)
{
  Platform::NativeGUI::SMessageBox box;
  box.message = parameters.message;
  box.title = parameters.title;
  // The four titles are copied whatever the count; buttonCount alone says how many apply.
  for (int i = 0; i < 4; ++i)
    box.buttons[i] = parameters.buttons[i];
  // Clamped to the four slots of the array: 6 becomes 4 and -2 becomes 0.
  box.buttonCount = parameters.buttonCount < 0 ? 0 : (parameters.buttonCount > 4 ? 4 : parameters.buttonCount);
  box.timeoutSeconds = parameters.timeoutSeconds < 1 ? 0 : parameters.timeoutSeconds;
  box.type = parameters.type;
  box.owner = parameters.parent;
  const int answer = GetNativeGUI().ShowMessageBox(box);
  if (box.buttonCount == 0 && answer == 0)
    return 0;
  // Any answer outside the four button indices is reported as a dismissal, so 4 or -7 both give
  // -1.
  return answer >= 0 && answer <= 3 ? answer : -1;
}

INativeCursor* GetCurrentCursor()
{
  return GetNativeGUI().GetCurrentCursor();
}

// Compares handles, not looks: two cursor objects with the same image still cause a switch.
void SetCurrentCursor(INativeCursor* cursor)
{
  if (GetNativeGUI().GetCurrentCursor() != cursor)
    GetNativeGUI().SetCurrentCursor(cursor);
}

// The widget only selects the overload; the pointer's position is the same for every caller, so
// null will do.
Core::C2DPoint GetMouseScreenPosition(const IWidgetBase*)
{
  return FromNative(GetNativeGUI().GetMouseScreenPosition());
}

Core::C2DPoint GetMouseScreenPosition(const void*)
{
  return FromNative(GetNativeGUI().GetMouseScreenPosition());
}

INativeCursor* LoadNativeCursor(const char* name)
{
  return GetNativeGUI().LoadCursor(name);
}

INativeCursor* GetSystemCursor(int kind)
{
  // Kinds outside the range fold to 0, so 14 and -1 ask for the same cursor.
  return GetNativeGUI().GetSystemCursor(kind >= 1 && kind <= 13 ? kind : 0);
}

bool IsMouseButtonPressed(int button)
{
  return GetNativeGUI().IsMouseButtonDown(button);
}

bool IsModifierKeyPressed(int modifier)
{
  return GetNativeGUI().IsModifierKeyDown(modifier);
}

Core::CColor GetSystemColor(int index)
{
  const uint32_t colour = GetNativeGUI().GetSystemColor(index);
  // The first component sits in the lowest byte: 0x00332211 gives 0x11, 0x22 and 0x33. The top
  // byte is dropped.
  return Core::CColor(static_cast<uint8_t>(colour & 0xFF), static_cast<uint8_t>((colour >> 8) & 0xFF),
                      static_cast<uint8_t>((colour >> 16) & 0xFF));
}
} // namespace Korva::GUI
