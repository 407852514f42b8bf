/*
 * Listens to one widget's key-down or key-up events, optionally through a filter on key names, and
 * keeps the last key's code and characters. The constructor builds the filter before subscribing
 * with it, and the destructor unsubscribes through the same filter. Each key that arrives updates
 * the stored values first and raises the events afterwards.
 */
#include "Korva/AppEngine/WidgetBindings/CWidgetKeyEventsWrapper.h"

#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/GUI/InputEvents.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"

#include <cstring>

namespace Korva::AppEngine {
namespace {
// The index is the key code, so the order matters: 1 is "Enter", 18 is "F1" and 37, the last, is
// "F20".
constexpr const char* kKeyNames[] = {
    nullptr, "Enter",   "Space",     "Tab",       "Esc",        "Shift", "Alt",  "Cmd",    "Ctrl",      "ArrowUp",
    "ArrowDown", "ArrowLeft", "ArrowRight", "PgUp",  "PgDn",     "Insert", "Delete", "Backspace", "F1",  "F2",
    "F3",    "F4",      "F5",        "F6",        "F7",         "F8",    "F9",   "F10",    "F11",       "F12",
    "F13",   "F14",     "F15",       "F16",       "F17",        "F18",   "F19",  "F20"};
} // namespace

const char* CWidgetKeyEventsWrapper::GetKeyName(int code)
{
  // Code 0 and codes from 38 up have no name, which includes the initial value of m_key.
  return code >= 1 && code < static_cast<int>(std::size(kKeyNames)) ? kKeyNames[code] : nullptr;
}

bool CWidgetKeyEventsWrapper::CKeysFilter::Accepts(const GUI::IKeyEvent& event)
{
  if (m_handledKeys == "all")
    return true;
  const int code = event.GetKeyCode();
  char character[2] = {0, 0};
  const char* name = GetKeyName(code);
  if (code == GUI::Keys::kKeyCharacter)
  {
    const int typed = event.GetCharacter();
    // Only codes 1 to 126 can match by character, and ';' cannot because it separates the list's
    // elements. An accented letter therefore gets through only with "all".
    if (typed <= 0 || typed > 126 || typed == ';')
      return false;
    character[0] = static_cast<char>(typed);
    name = character;
  }
  return name != nullptr && CoreUtilities::IsInList(name, m_handledKeys.c_str(), ';');
}

CWidgetKeyEventsWrapper::CWidgetKeyEventsWrapper(GUI::ILightWidget& widget, const char* handledKeys, bool keyUp)
    : m_command(this, &CWidgetKeyEventsWrapper::OnKey), m_widget(widget), m_keyUp(keyUp)
{
  // For "all" or a null list m_filter stays null, and the widget is asked for its provider without
  // a filter.
  if (handledKeys != nullptr && std::strcmp(handledKeys, "all") != 0)
    m_filter = std::make_unique<CKeysFilter>(handledKeys);
  auto& provider = keyUp ? m_widget.GetKeyUpFilter(m_filter.get()) : m_widget.GetKeyDownFilter(m_filter.get());
  provider.AddListener(m_command);
}

CWidgetKeyEventsWrapper::~CWidgetKeyEventsWrapper()
{
  // Has to repeat the constructor's choice of direction and filter to reach the provider that
  // holds the listener. m_filter is still alive here, since members are destroyed after this body.
  auto& provider = m_keyUp ? m_widget.GetKeyUpFilter(m_filter.get()) : m_widget.GetKeyDownFilter(m_filter.get());
  provider.RemoveListener(&m_command);
}

void CWidgetKeyEventsWrapper::OnKey(const GUI::IKeyEvent& event)
{
  const int code = event.GetKeyCode();
  const char* characters = code == GUI::Keys::kKeyCharacter ? event.GetCharacters() : nullptr;
  const Core::CCharString newCharacters(characters != nullptr ? characters : "");
  // Both comparisons need the old values, and both members are set before the first event so that
  // a listener reads a matching pair. Typing "a" then "b" changes only the characters; Enter after
  // that changes the code and empties the characters, so both events fire.
  const bool charactersChanged = !(newCharacters == m_characters);
  const bool keyChanged = code != m_key;
  m_key = code;
  m_characters = newCharacters;
  if (keyChanged)
    m_keyChanged.Notify();
  if (charactersChanged)
    m_charactersChanged.Notify();
  // The toolkit's key events carry no repeat count: an auto-repeated key
  // arrives as one event per repetition.
  m_keyEvent.Notify();
}
} // namespace Korva::AppEngine
