#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Geometry/C2DRectangle.h"
#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Core/Geometry/C2DVector.h"
#include "Platform/NativeGUI/INativeGUI.h"

#include <string>

namespace Korva::GUI {
class IWidget;
class IWindow;
} // namespace Korva::GUI

// The plain operations the toolkit's platform-independent classes (widget
// and window roots, menus, cursors, the system functions) make on native
// views and windows, over the native back end (Platform::NativeGUI). A null
// handle makes a setter do nothing and a getter answer its neutral value
// (0, false, null, (0, 0), 1.0 for scales and alpha). GUI thread only.
namespace Korva::GUI::NativeUtilities {
using Platform::NativeGUI::INativeView;
using Platform::NativeGUI::INativeWindow;

Platform::NativeGUI::SPoint ToNative(const Core::C2DPoint& point);
Platform::NativeGUI::SSize ToNative(const Core::C2DSize& size);
Core::C2DPoint FromNative(const Platform::NativeGUI::SPoint& point);
Core::C2DSize FromNative(const Platform::NativeGUI::SSize& size);
Core::C2DRectangle FromNative(const Platform::NativeGUI::SRect& rectangle);
Platform::NativeGUI::SRect ToNative(const Core::C2DRectangle& rectangle);

// The toolkit objects attached to native ones (their clients), or null.
IWidget* GetWidgetOfView(const INativeView* view);
IWindow* GetWindowObject(const INativeWindow* window);
bool IsContentView(const INativeView* view);

// Views.
void InvalidateViewRect(INativeView* view, const Core::C2DRectangle& area);
void InvalidateView(INativeView* view);
void MoveViewBy(INativeView* view, const Core::C2DVector& offset);
// A window's content view stays where it is.
void SetViewPosition(INativeView* view, const Core::C2DPoint& position);
// (0, 0) for a content view.
Core::C2DPoint GetViewPosition(const INativeView* view);
Core::C2DSize GetViewSize(const INativeView* view);
// Keeps the position; a content view resizes its window too.
void SetViewSize(INativeView* view, const Core::C2DSize& size);
void ShowView(INativeView* view, bool show);
void EnableView(INativeView* view, bool enable);
bool IsViewVisible(const INativeView* view);
bool IsViewOpaque(const INativeView* view);
// Destroys the view (and its subviews).
void RemoveView(INativeView* view);
INativeView* GetParentView(const INativeView* view);
void BringViewToFront(INativeView* view);
void SendViewToBack(INativeView* view);
void MoveViewAbove(INativeView* view, INativeView* sibling);
void MoveViewBelow(INativeView* view, INativeView* sibling);
// Moves the view into the parent, keeping its position; null leaves it
// detached.
void SetParentView(INativeView* view, INativeView* parent);
// Makes the view its window's focused view and the window the key window.
void FocusView(INativeView* view);
void UnfocusView(INativeView* view);
bool HasFocus(const INativeView* view);
bool HitTestView(const INativeView* view, const Core::C2DPoint& point);
INativeWindow* GetViewWindow(const INativeView* view);
// Whether the view lies inside a foreign view: a host's window, where the
// product's editor opens as a plug-in, which is no window of ours.
bool IsInForeignView(const INativeView* view);
// The foreign view the view lies in (itself when it is one), else null.
INativeView* GetEnclosingForeignView(INativeView* view);
double GetViewBackingScaleFactor(const INativeView* view);
void ScreenToView(const INativeView* view, Core::C2DPoint& point);
void ViewToScreen(const INativeView* view, Core::C2DPoint& point);
Core::C2DPoint GetViewScreenPosition(const INativeView* view);
// The focused view of the key window (or of the window given); null when
// that window is not key.
INativeView* GetFocusedView(INativeWindow* window);

// Windows.
void MoveWindowBy(INativeWindow* window, const Core::C2DVector& offset);
// The top-left corner of the frame, in screen coordinates.
void SetWindowPosition(INativeWindow* window, const Core::C2DPoint& position);
Core::C2DPoint GetWindowScreenPosition(const INativeWindow* window);
void WindowToScreen(const INativeWindow* window, Core::C2DPoint& point);
// Keeps the top edge.
void SetWindowSize(INativeWindow* window, const Core::C2DSize& size);
void SetWindowContentSize(INativeWindow* window, const Core::C2DSize& size);
Core::C2DSize GetWindowSize(const INativeWindow* window);
Core::C2DSize GetWindowClientSize(const INativeWindow* window);
Core::C2DRectangle GetWindowClientRectOnScreen(const INativeWindow* window);
void ShowWindow(INativeWindow* window, bool show);
void ActivateWindow(INativeWindow* window);
void ShowWindowTopmost(INativeWindow* window);
void MakeKeyWindow(INativeWindow* window);
void ResignKeyWindow(INativeWindow* window);
bool IsKeyWindow(const INativeWindow* window);
bool IsWindowVisible(const INativeWindow* window);
INativeWindow* GetKeyWindow();
void CloseWindow(INativeWindow* window);
void SetWindowAlpha(INativeWindow* window, float alpha);
float GetWindowAlpha(const INativeWindow* window);
bool IsWindowOpaque(const INativeWindow* window);
void SetWindowTitle(INativeWindow* window, const char* title);
std::string GetWindowTitle(const INativeWindow* window);
INativeWindow* GetOwnerWindow(const INativeWindow* window);
double GetWindowBackingScaleFactor(const INativeWindow* window);
} // namespace Korva::GUI::NativeUtilities
