#pragma once

#include "Korva/Core/CCharString.h"
#include "Korva/GUI/INativeEvent.h"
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

} // namespace Korva::GUI::Private
