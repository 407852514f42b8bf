#pragma once

#include <cstdint>
#include <string>

namespace Korva::Platform::NativeGUI {
class INativeWindow;

// The geometry of the native interface: whole units, origin at the top-left
// corner, y growing downwards. A view's frame is in its superview's
// coordinates, a window's frame and the screen in screen coordinates.
struct SPoint
{
  int x = 0;
  int y = 0;
  bool operator==(const SPoint&) const = default;
};

struct SSize
{
  int width = 0;
  int height = 0;
  bool operator==(const SSize&) const = default;
};

struct SRect
{
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const SRect&) const = default;
  SPoint Origin() const { return {x, y}; }
  SSize Size() const { return {width, height}; }
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  bool Contains(SPoint point) const
  {
    return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
  }
};

// Bits of the modifier masks, by the toolkit's modifier index: 0 Alt,
// 1 Shift, 2 Cmd, 3 Ctrl.
constexpr uint32_t ModifierBit(int index)
{
  return index >= 0 && index < 4 ? 1u << index : 0u;
}

// Bits of the button masks, by the toolkit's button index: 0 left, 1 right,
// 2 middle.
constexpr uint32_t ButtonBit(int index)
{
  return index >= 0 && index < 32 ? 1u << index : 0u;
}

enum class EMouseEventKind : int
{
  kButtonDown,
  kButtonUp,
  kMove, // with or without buttons held
  kEnter,
  kLeave,
  kWheel,
};

// One pointer event as the platform delivered it to a view. The button is
// the one that went down or up; the mask holds every button down after the
// event. The position is in the receiving view's coordinates.
struct SMouseEvent
{
  EMouseEventKind kind = EMouseEventKind::kMove;
  int button = 0;
  SPoint position;
  uint32_t buttonsDown = 0;
  uint32_t modifiers = 0;
  int clickCount = 0;
  // Wheel steps, positive away from the user; at least one per movement.
  int wheelDelta = 0;
  double timestampMs = 0;
};

enum class EKeyEventKind : int
{
  kKeyDown,
  kKeyUp,
  kModifiersChanged,
};

// Home and End have no virtual key of their own (they come as a character
// key that types nothing); the back end names them here so that text fields
// can move their caret to the line's start or end.
enum class ELineKey : int
{
  kNone,
  kHome,
  kEnd,
};

// One keyboard event, already translated by the back end: keyCode is the
// toolkit's virtual key (Korva::GUI::Keys::EVirtualKey, 0 for a character
// key) and characters the UTF-8 text it typed (empty for none).
struct SKeyEvent
{
  EKeyEventKind kind = EKeyEventKind::kKeyDown;
  int keyCode = 0;
  std::string characters;
  uint32_t modifiers = 0;
  double timestampMs = 0;
  ELineKey lineKey = ELineKey::kNone;
};

// What a message box shows: the title as its message text, the message as
// its informative text, up to four buttons. A time-out of 1 s or more
// dismisses it. Type 2 is critical, 3 a warning, any other informational.
// The box belongs to its owner window, which the desktop keeps it above;
// without one the back end names the window the user was working in.
struct SMessageBox
{
  const char* message = nullptr;
  const char* title = nullptr;
  const char* buttons[4] = {nullptr, nullptr, nullptr, nullptr};
  int buttonCount = 0;
  int timeoutSeconds = 0;
  int type = 0;
  INativeWindow* owner = nullptr;
};

// The style of an alert without buttons of its own.
enum class EAlertStyle : int
{
  kWarning = 0,
  kInformational = 1,
  kCritical = 2,
};

// Window style flags, as the toolkit's window classes set them.
enum EWindowStyle : uint32_t
{
  kWindowCloseBox = 0x1,
  kWindowMinimiseBox = 0x2,
  kWindowMaximiseBox = 0x4,
  kWindowBorderless = 0x8,
  kWindowSystemMenu = 0x10,
  kWindowTitleBar = 0x20,
  kWindowToolPanel = 0x40,
  kWindowResizable = 0x80,
  kWindowDialog = 0x100,
  kWindowCustomBackground = 0x200,
  // A pop-up (menu, list, tooltip): no frame, above everything, not managed
  // by the desktop.
  kWindowPopUp = 0x10000,
};
} // namespace Korva::Platform::NativeGUI
