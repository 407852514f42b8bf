#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Geometry/C2DRectangle.h"
#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Core/Geometry/CColor.h"

namespace Korva::Platform::NativeGUI {
class INativeCursor;
class INativeView;
class INativeWindow;
} // namespace Korva::Platform::NativeGUI

// Platform services for the toolkit and its users, without naming the
// platform: geometry and visibility of native views, window opacity,
// coordinate conversion, the key window, message boxes, cursors, mouse and
// modifier state, system colours and the scaling of logical sizes. The
// functions that take a native view or window ask the toolkit object
// attached to it, when there is one, so that a framework widget answers with
// its own state; a plain native view answers with the platform's. A null
// handle gives the neutral answer (0, false, null, 0 x 0, the origin; 1 for
// scales and opacity). GUI thread only.
namespace Korva::GUI {
class IWidgetBase;
using Platform::NativeGUI::INativeCursor;
using Platform::NativeGUI::INativeView;
using Platform::NativeGUI::INativeWindow;

void SetNativeViewSize(INativeView* view, const Core::C2DSize& size);
void ScreenToNativeView(INativeView* view, Core::C2DPoint& point);
void NativeViewToScreen(INativeView* view, Core::C2DPoint& point);
void SetNativeViewParent(INativeView* view, INativeView* parent);
bool IsNativeViewVisible(INativeView* view);
Core::C2DPoint GetNativeViewPosition(INativeView* view);
Core::C2DSize GetNativeViewSize(INativeView* view);
// The frame's own size, whatever a framework widget says.
Core::C2DSize GetNativeViewFrameSize(INativeView* view);
INativeView* GetNativeViewParent(INativeView* view);
// Whether the key window's focused widget lets another widget's auto focus
// take the focus: true without a key window, a focused view or a framework
// widget on it, else that widget's AllowsFocusSteal.
bool FocusedWidgetAcceptsKeyboard();
double GetNativeViewBackingScaleFactor(INativeView* view);
void SetNativeWindowOpacity(INativeWindow* window, float opacity);
float GetNativeWindowOpacity(INativeWindow* window);
void NativeWindowToScreen(INativeWindow* window, Core::C2DPoint& point);
INativeWindow* GetKeyNativeWindow();
Core::C2DPoint GetRectangleOrigin(const Core::C2DRectangle& rectangle);
// Logical to device units: the same on these platforms.
int ScaleWidth(int width);
int ScaleHeight(int height);

// Modal alerts: the title as the alert's message text, the message as its
// informative text. The alert stays above its parent; without one, above
// the window the user was working in.
void ShowInformationMessage(INativeWindow* parent, const char* message, const char* title);
void ShowWarningMessage(INativeWindow* parent, const char* message, const char* title);
void ShowErrorMessage(INativeWindow* parent, const char* message, const char* title);

// What ShowMessageBox shows: up to four buttons (the first min(count, 4)
// titles; a null title makes an empty button), an optional time-out in
// seconds (below 1: none) and a type (2 critical, 3 warning, any other
// informational). The parent is the window the box belongs to, as an
// alert's.
struct SMessageBoxParameters
{
  INativeWindow* parent = nullptr;
  const char* message = nullptr;
  const char* title = nullptr;
  const char* buttons[4] = {nullptr, nullptr, nullptr, nullptr};
  int buttonCount = 0;
  int timeoutSeconds = 0;
  int type = 0;
};
// The index of the button pressed (0 for the first), -1 when the box was
// dismissed otherwise (a time-out); 0 for a box without buttons.
int ShowMessageBox(const SMessageBoxParameters& parameters);

// Borrowed; null before any cursor was made current.
INativeCursor* GetCurrentCursor();
// Makes the cursor current unless it already is.
void SetCurrentCursor(INativeCursor* cursor);
Core::C2DPoint GetMouseScreenPosition(const IWidgetBase* widget);
Core::C2DPoint GetMouseScreenPosition(const void* nativeHandle);
// A cursor loaded by name, with a reference for the caller; null when the
// platform has none of that name.
INativeCursor* LoadNativeCursor(const char* name);
// The cursor of a kind (1 to 13; any other gives the arrow), with a
// reference for the caller.
INativeCursor* GetSystemCursor(int kind);
bool IsMouseButtonPressed(int button);
bool IsModifierKeyPressed(int modifier);
// 0 text, 1 text background, 2 window background, 3 control background;
// any other index gives black.
Core::CColor GetSystemColor(int index);
} // namespace Korva::GUI
