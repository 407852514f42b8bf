#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/IKeyEventFilter.h"

#include <memory>
#include <string>

namespace Korva::GUI {
class ILightWidget;
} // namespace Korva::GUI

namespace Korva::AppEngine {
// The keys pressed (or released) on a widget: the last key's code and
// characters, each with a changed event, and one key event per key. The
// keys are those named in the ';' list handledKeys ("all", or a missing
// list, for every key).
class CWidgetKeyEventsWrapper
{
public:
  // Accepts a key whose name (its character for a character key, "Enter",
  // "Space", ... "F20" for the others) is a whole element of the list,
  // compared case-sensitively; a key without a name never.
  class CKeysFilter : public GUI::IKeyEventFilter
  {
  public:
    explicit CKeysFilter(const char* handledKeys) : m_handledKeys(handledKeys != nullptr ? handledKeys : "") {}
    bool Accepts(const GUI::IKeyEvent& event) override;

  private:
    std::string m_handledKeys;
  };

  CWidgetKeyEventsWrapper(GUI::ILightWidget& widget, const char* handledKeys, bool keyUp);
  CWidgetKeyEventsWrapper(const CWidgetKeyEventsWrapper&) = delete;
  CWidgetKeyEventsWrapper& operator=(const CWidgetKeyEventsWrapper&) = delete;
  ~CWidgetKeyEventsWrapper();

  // The key names of the skin language, by code; null for a code without one.
  static const char* GetKeyName(int code);

  int GetKeyCode() const { return m_key; }
  const char* GetCharacters() const { return m_characters.GetString(); }
  Core::IEventProvider& GetKeyEvent() { return m_keyEvent; }
  Core::IEventProvider& GetKeyChangedEvent() { return m_keyChanged; }
  Core::IEventProvider& GetCharactersChangedEvent() { return m_charactersChanged; }

  void OnKey(const GUI::IKeyEvent& event);

private:
  Core::CEventProvider m_keyEvent;
  Core::CEventProvider m_keyChanged;
  Core::CEventProvider m_charactersChanged;
  Core::TArgCommand<CWidgetKeyEventsWrapper, const GUI::IKeyEvent&> m_command;
  Core::CCharString m_characters;
  int m_key = 38; // "unknown"
  GUI::ILightWidget& m_widget;
  std::unique_ptr<CKeysFilter> m_filter;
  bool m_keyUp;
};
} // namespace Korva::AppEngine
