#pragma once

#include <cstdint>

namespace Korva::AngelScriptEngine {

// A mouse cursor made by the GUI layer for a script; deleted through its
// virtual destructor.
class IScriptCursor
{
public:
  // The native cursor behind it, null when it has none.
  virtual const void* GetNativeCursor() const = 0;
  virtual ~IScriptCursor() = default;
};

// What the keyboard, mouse and cursor add-on reads of the GUI: the user's
// combined keyboard and mouse state and the process's cursor. The GUI layer
// implements it over its native layer and installs it once with
// SetScriptInputState; until then (and in programs without a GUI) scripts
// see no key or button down, the mouse at 0, 0 and no cursors.
//
// Every call reads the current state of the desktop; the GUI layer decides
// which threads may call (the add-on calls on whatever thread runs the
// script).
class IScriptInputState
{
public:
  // The modifier keys in the toolkit's numbering: 0 Option (Alt),
  // 1 Shift, 2 Command, 3 Control. Option, Shift and Control are down when
  // the left or the right key is; Command is the left one only.
  enum EModifierKey
  {
    kOption = 0,
    kShift = 1,
    kCommand = 2,
    kControl = 3
  };

  virtual bool IsModifierKeyDown(EModifierKey key) const = 0;
  // The pressed mouse buttons, bit 0 the left, bit 1 the right button.
  virtual std::uint32_t GetPressedMouseButtons() const = 0;
  // The mouse position in points from the top-left corner of the primary
  // screen, truncated.
  virtual void GetMouseScreenPosition(int& x, int& y) const = 0;
  // A new cursor of a system kind 0 to 13 (normal, hand, cross, wait, up,
  // size, size horizontal, size vertical, size up-left, size up-right, no,
  // working, I-beam, open hand), or null when the kind has none.
  virtual IScriptCursor* CreateSystemCursor(int kind) const = 0;
  // A new cursor made from the graphic resource of that name, or null.
  virtual IScriptCursor* CreateResourceCursor(const char* name) const = 0;
  // Makes the native cursor the process's current cursor; nothing for null
  // or a cursor that is already current.
  virtual void SetCurrentCursor(const void* nativeCursor) const = 0;

  virtual ~IScriptInputState() = default;
};

// The process-wide input state the add-on reads; null for none. Not owned.
void SetScriptInputState(const IScriptInputState* state);
const IScriptInputState* GetScriptInputState();

} // namespace Korva::AngelScriptEngine
