#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Geometry/C2DRectangle.h"
#include "Korva/Core/Geometry/C2DSize.h"

#include <cstdint>

namespace Korva::GUI {

// The platform event behind a toolkit event; defined by the native layer.
class INativeEvent;

namespace Keys {
// Numbered in the order of the key names skins use:
// "character;Enter;Space;Tab;Esc;Shift;Alt;Cmd;Ctrl;ArrowUp;ArrowDown;ArrowLeft;
// ArrowRight;PgUp;PgDn;Insert;Delete;Backspace;F1;...;F20;unknown".
// Skins and settings store these values.
enum EVirtualKey : int32_t
{
  kKeyCharacter = 0, // the key is identified by GetCharacter
  kKeyEnter = 1,
  kKeySpace = 2,
  kKeyTab = 3,
  kKeyEsc = 4,
  kKeyShift = 5,
  kKeyAlt = 6,
  kKeyCmd = 7,
  kKeyCtrl = 8,
  kKeyArrowUp = 9,
  kKeyArrowDown = 10,
  kKeyArrowLeft = 11,
  kKeyArrowRight = 12,
  kKeyPageUp = 13,
  kKeyPageDown = 14,
  kKeyInsert = 15,
  kKeyDelete = 16,
  kKeyBackspace = 17,
  kKeyF1 = 18,
  kKeyF20 = 37,
  kKeyUnknown = 38,
};

// The argument of IsModifierDown; any other index reads as not pressed.
enum EModifierKey : int
{
  kModifierAlt = 0,
  kModifierShift = 1,
  kModifierCmd = 2,
  kModifierCtrl = 3,
};
} // namespace Keys

// The argument of IsButtonDown; 3 is valid but never reported pressed.
enum EMouseButton : int
{
  kMouseButtonLeft = 0,
  kMouseButtonRight = 1,
  kMouseButtonMiddle = 2,
  kMouseButtonFourth = 3,
};

class IEvent
{
public:
  // Never null: a neutral native event when the event has no platform origin.
  virtual INativeEvent* GetNativeEvent() const = 0;
  virtual ~IEvent() = default;
};

class IPositionEvent : public virtual IEvent
{
public:
  // In the coordinates of the receiving widget.
  virtual Core::C2DPoint GetPosition() const = 0;
};

class IMouseEvent : public virtual IPositionEvent
{
public:
  virtual bool IsModifierDown(int modifier) const = 0;
  virtual bool IsButtonDown(int button) const = 0;
  virtual bool IsAnyButtonDown() const = 0;
};

class IMouseWheelEvent : public virtual IEvent
{
public:
  virtual int GetDelta() const = 0;
  virtual bool IsModifierDown(int modifier) const = 0;
};

class IKeyEvent : public virtual IEvent
{
public:
  virtual Keys::EVirtualKey GetKeyCode() const = 0;
  // The typed character when the key produced exactly one of code 126 or less, else -1.
  virtual int GetCharacter() const = 0;
  // UTF-8, null when there is none.
  virtual const char* GetCharacters() const = 0;
  virtual bool IsModifierDown(int modifier) const = 0;
  virtual bool IsNativeKeyEvent() const = 0;
};

class ISizeEvent : public virtual IEvent
{
public:
  virtual Core::C2DSize GetSize() const = 0;
};

class IEnableEvent : public virtual IEvent
{
public:
  virtual bool IsEnabled() const = 0;
};

class IWindowCreateEvent : public virtual IEvent
{
public:
  virtual Core::C2DRectangle GetRect() const = 0;
};

} // namespace Korva::GUI
