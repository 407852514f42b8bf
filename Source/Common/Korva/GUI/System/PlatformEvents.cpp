/*
 * Answers the toolkit's questions about pointer and key events from the back end's records, which
 * the event objects refer to and do not copy. Modifiers and buttons are bit masks tested by index,
 * and key codes and text are narrowed to the ranges the toolkit knows. For a CCharacterKeyEvent,
 * Make must run before the getters, since it settles the text they report.
 */
#include "Korva/GUI/System/PlatformEvents.h"

namespace Korva::GUI::Private {
using Platform::NativeGUI::ButtonBit;
using Platform::NativeGUI::ModifierBit;

double CPlatformNativeEvent::GetTimestamp() const
{
  if (m_mouse != nullptr)
    return m_mouse->timestampMs;
  return m_key != nullptr ? m_key->timestampMs : 0;
}

bool CPlatformMouseEvent::IsModifierDown(int modifier) const
{
  return (m_data.modifiers & ModifierBit(modifier)) != 0;
}

bool CPlatformMouseEvent::IsButtonDown(int button) const
{
  // The range is checked first, so ButtonBit only ever receives a known index.
  return button >= kMouseButtonLeft && button <= kMouseButtonMiddle && (m_data.buttonsDown & ButtonBit(button)) != 0;
}

bool CPlatformMouseEvent::IsAnyButtonDown() const
{
  return IsButtonDown(kMouseButtonLeft) || IsButtonDown(kMouseButtonRight) || IsButtonDown(kMouseButtonMiddle);
}

bool CPlatformWheelEvent::IsModifierDown(int modifier) const
{
  return (m_data.modifiers & ModifierBit(modifier)) != 0;
}

Keys::EVirtualKey CPlatformKeyEvent::GetKeyCode() const
{
  // Checked before the cast, so that no value outside the enumeration gets through.
  if (m_data.keyCode < Keys::kKeyCharacter || m_data.keyCode > Keys::kKeyUnknown)
    return Keys::kKeyUnknown;
  return static_cast<Keys::EVirtualKey>(m_data.keyCode);
}

int CPlatformKeyEvent::GetCharacter() const
{
  const std::string& text = m_data.characters;
  // Counts bytes, so a character stored in two bytes gives -1, as does an empty text.
  if (text.size() != 1)
    return -1;
  const auto character = static_cast<unsigned char>(text[0]);
  return character <= 126 ? character : -1;
}

const char* CPlatformKeyEvent::GetCharacters() const
{
  return m_data.characters.empty() ? nullptr : m_data.characters.c_str();
}

bool CPlatformKeyEvent::IsModifierDown(int modifier) const
{
  return (m_data.modifiers & ModifierBit(modifier)) != 0;
}

bool CModifierKeyEvent::IsModifierDown(int modifier) const
{
  return (m_data.modifiers & ModifierBit(modifier)) != 0;
}

bool CCharacterKeyEvent::Make()
{
  // A key that already counts as a character needs no second delivery.
  if (m_key.GetKeyCode() == Keys::kKeyCharacter)
    return false;
  switch (m_key.GetCharacter() & 0xFF)
  {
  case 127:
    m_text[0] = 8;
    return true;
  case 13:
  case 3:
    // Codes 13 and 3 are both turned into a line feed.
    m_text[0] = 10;
    return true;
  case 10:
  case 9:
  case 27:
  case ' ':
    // These need no replacement: m_text stays empty and the getters pass on the key's own text.
    return true;
  default:
    return false;
  }
}

Keys::EVirtualKey CCharacterKeyEvent::GetKeyCode() const
{
  if (m_text[0] != 0)
    return Keys::kKeyCharacter;
  return m_data.characters.size() == 1 ? Keys::kKeyCharacter : Keys::kKeyUnknown;
}

int CCharacterKeyEvent::GetCharacter() const
{
  return m_text[0] != 0 ? m_text[0] : m_key.GetCharacter();
}

const char* CCharacterKeyEvent::GetCharacters() const
{
  return m_text[0] != 0 ? m_text : m_key.GetCharacters();
}

} // namespace Korva::GUI::Private
