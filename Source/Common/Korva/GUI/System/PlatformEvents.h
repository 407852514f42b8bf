#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/GUI/INativeEvent.h"
#include "Korva/Core/Geometry/C2DRectangle.h"
#include "Korva/GUI/InputEvents.h"

// The toolkit's events over the data a native back end delivers
// (Platform::NativeGUI::SMouseEvent, SKeyEvent): what a native widget hands
// its targets. Short-lived values for one dispatch; the data must outlive
// them.
namespace Korva::GUI::Private {

// The native event of one pointer or key event.
class CPlatformNativeEvent : public virtual IEvent, public virtual INativeEvent
{
public:
  explicit CPlatformNativeEvent(const Platform::NativeGUI::SMouseEvent& mouse) : m_mouse(&mouse) {}
  explicit CPlatformNativeEvent(const Platform::NativeGUI::SKeyEvent& key) : m_key(&key) {}

  INativeEvent* GetNativeEvent() const override { return const_cast<CPlatformNativeEvent*>(this); }
  double GetTimestamp() const override;
  const Platform::NativeGUI::SMouseEvent* GetMouseData() const override { return m_mouse; }
  const Platform::NativeGUI::SKeyEvent* GetKeyData() const override { return m_key; }

private:
  const Platform::NativeGUI::SMouseEvent* m_mouse = nullptr;
  const Platform::NativeGUI::SKeyEvent* m_key = nullptr;
};

class CPlatformMouseEvent : public virtual IMouseEvent
{
public:
  explicit CPlatformMouseEvent(const Platform::NativeGUI::SMouseEvent& data) : m_data(data), m_native(data) {}

  INativeEvent* GetNativeEvent() const override { return m_native.GetNativeEvent(); }
  Core::C2DPoint GetPosition() const override { return Core::C2DPoint(m_data.position.x, m_data.position.y); }
  bool IsModifierDown(int modifier) const override;
  // Left 0, right 1, middle 2; any other index is not down.
  bool IsButtonDown(int button) const override;
  bool IsAnyButtonDown() const override;

private:
  const Platform::NativeGUI::SMouseEvent& m_data;
  CPlatformNativeEvent m_native;
};

class CPlatformWheelEvent : public virtual IMouseWheelEvent
{
public:
  explicit CPlatformWheelEvent(const Platform::NativeGUI::SMouseEvent& data) : m_data(data), m_native(data) {}

  INativeEvent* GetNativeEvent() const override { return m_native.GetNativeEvent(); }
  int GetDelta() const override { return m_data.wheelDelta; }
  bool IsModifierDown(int modifier) const override;

private:
  const Platform::NativeGUI::SMouseEvent& m_data;
  CPlatformNativeEvent m_native;
};

class CPlatformKeyEvent : public virtual IKeyEvent
{
public:
  explicit CPlatformKeyEvent(const Platform::NativeGUI::SKeyEvent& data) : m_data(data), m_native(data) {}

  INativeEvent* GetNativeEvent() const override { return m_native.GetNativeEvent(); }
  Keys::EVirtualKey GetKeyCode() const override;
  // The typed character when the key typed exactly one of code 126 or less.
  int GetCharacter() const override;
  // Null for an empty text.
  const char* GetCharacters() const override;
  bool IsModifierDown(int modifier) const override;
  bool IsNativeKeyEvent() const override { return true; }

private:
  const Platform::NativeGUI::SKeyEvent& m_data;
  CPlatformNativeEvent m_native;
};

// A modifier key pressed or released, as a key event of its own with the
// key's code (5 Shift, 6 Alt, 7 Cmd, 8 Ctrl) and no text.
class CModifierKeyEvent : public virtual IKeyEvent
{
public:
  CModifierKeyEvent(const Platform::NativeGUI::SKeyEvent& data, Keys::EVirtualKey code)
      : m_data(data), m_native(data), m_code(code)
  {
  }
  INativeEvent* GetNativeEvent() const override { return m_dummy.GetNativeEvent(); }
  Keys::EVirtualKey GetKeyCode() const override { return m_code; }
  int GetCharacter() const override { return -1; }
  const char* GetCharacters() const override { return nullptr; }
  bool IsModifierDown(int modifier) const override;
  bool IsNativeKeyEvent() const override { return true; }

private:
  const Platform::NativeGUI::SKeyEvent& m_data;
  CPlatformNativeEvent m_native;
  CDummyEvent m_dummy;
  Keys::EVirtualKey m_code;
};

// Enter, Tab, Escape, Backspace and the space bar delivered a second time as
// typed characters (10, 9, 27, 8 and 32) with key code 0, so that text
// fields, which insert characters only, type them. Make answers whether the
// key event is one of those.
class CCharacterKeyEvent : public virtual IKeyEvent
{
public:
  explicit CCharacterKeyEvent(const Platform::NativeGUI::SKeyEvent& data) : m_data(data), m_key(data) {}
  bool Make();
  INativeEvent* GetNativeEvent() const override { return m_dummy.GetNativeEvent(); }
  Keys::EVirtualKey GetKeyCode() const override;
  int GetCharacter() const override;
  const char* GetCharacters() const override;
  bool IsModifierDown(int modifier) const override { return m_key.IsModifierDown(modifier); }
  bool IsNativeKeyEvent() const override { return true; }

private:
  const Platform::NativeGUI::SKeyEvent& m_data;
  CPlatformKeyEvent m_key;
  CDummyEvent m_dummy;
  char m_text[2] = {0, 0};
};

class CSizeEvent : public virtual ISizeEvent, public CDummyEvent
{
public:
  explicit CSizeEvent(const Core::C2DSize& size) : m_size(size) {}
  INativeEvent* GetNativeEvent() const override { return CDummyEvent::GetNativeEvent(); }
  Core::C2DSize GetSize() const override { return m_size; }

private:
  Core::C2DSize m_size;
};

class CPositionEvent : public virtual IPositionEvent, public CDummyEvent
{
public:
  explicit CPositionEvent(const Core::C2DPoint& position) : m_position(position) {}
  INativeEvent* GetNativeEvent() const override { return CDummyEvent::GetNativeEvent(); }
  Core::C2DPoint GetPosition() const override { return m_position; }

private:
  Core::C2DPoint m_position;
};

class CEnableEvent : public virtual IEnableEvent, public CDummyEvent
{
public:
  explicit CEnableEvent(bool enabled) : m_enabled(enabled) {}
  INativeEvent* GetNativeEvent() const override { return CDummyEvent::GetNativeEvent(); }
  bool IsEnabled() const override { return m_enabled; }

private:
  bool m_enabled;
};

// The frame a native view or window is created with.
class COpenEvent : public virtual IWindowCreateEvent, public CDummyEvent
{
public:
  explicit COpenEvent(const Core::C2DRectangle& rect) : m_rect(rect) {}
  INativeEvent* GetNativeEvent() const override { return CDummyEvent::GetNativeEvent(); }
  Core::C2DRectangle GetRect() const override { return m_rect; }

private:
  Core::C2DRectangle m_rect;
};

// An event that carries a native event it was given.
class CWrappedEvent : public virtual IEvent
{
public:
  explicit CWrappedEvent(INativeEvent& native) : m_native(native) {}
  INativeEvent* GetNativeEvent() const override { return &m_native; }

private:
  INativeEvent& m_native;
};

} // namespace Korva::GUI::Private
