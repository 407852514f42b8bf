/*
 * Feeds made-up mouse, wheel and key events to input code without a window system, and counts the
 * notifications that come back. The events answer with the values given at construction, have no
 * native event and report no modifier as down. A CCountCommand is added as a listener to the event
 * under test and its count is read afterwards.
 */
#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/GUI/InputEvents.h"

namespace Korva::AppEngine::Testing {
class CFakeMouseEvent : public GUI::IMouseEvent
{
public:
  CFakeMouseEvent(int x, int y, int buttons = 0) : m_position(x, y), m_buttons(buttons) {}
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  Core::C2DPoint GetPosition() const override { return m_position; }
  bool IsModifierDown(int) const override { return false; }
  // The range check keeps the shift valid for a negative or large index. With a mask of 5, buttons
  // 0 and 2 are down and button 1 is not.
  bool IsButtonDown(int button) const override { return button >= 0 && button < 3 && (m_buttons & (1 << button)); }
  bool IsAnyButtonDown() const override { return m_buttons != 0; }

private:
  Core::C2DPoint m_position;
  int m_buttons;
};

class CFakeWheelEvent : public GUI::IMouseWheelEvent
{
public:
  explicit CFakeWheelEvent(int delta) : m_delta(delta) {}
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  int GetDelta() const override { return m_delta; }
  bool IsModifierDown(int) const override { return false; }

private:
  int m_delta;
};

class CFakeKeyEvent : public GUI::IKeyEvent
{
public:
  CFakeKeyEvent(GUI::Keys::EVirtualKey key, const char* characters = nullptr)
      : m_key(key), m_characters(characters)
  {
  }
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  GUI::Keys::EVirtualKey GetKeyCode() const override { return m_key; }
  int GetCharacter() const override
  {
    // Only a text of exactly one char counts as a character: "a" gives 'a', while null, an empty
    // text or "ab" gives -1.
    return m_characters != nullptr && m_characters[0] != '\0' && m_characters[1] == '\0' ? m_characters[0] : -1;
  }
  const char* GetCharacters() const override { return m_characters; }
  bool IsModifierDown(int) const override { return false; }
  bool IsNativeKeyEvent() const override { return false; }

private:
  GUI::Keys::EVirtualKey m_key;
  // Not copied, so the text must outlive the event; string literals do.
  const char* m_characters;
};

class CCountCommand : public Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};
} // namespace Korva::AppEngine::Testing
