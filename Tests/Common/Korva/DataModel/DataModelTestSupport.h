#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Korva::DataModel::Testing {
// Counts the notifications of the event it listens to, and optionally runs an
// action on each (to look at the notifier's state while it notifies).
class CEventCounter : public virtual Core::ICommand
{
public:
  explicit CEventCounter(Core::IEventProvider& event, std::function<void()> action = nullptr)
      : m_event(event), m_action(std::move(action))
  {
    m_event.AddListener(*this);
  }
  CEventCounter(const CEventCounter&) = delete;
  CEventCounter& operator=(const CEventCounter&) = delete;
  ~CEventCounter() override { m_event.RemoveListener(this); }

  void Execute() override
  {
    ++m_count;
    if (m_action)
      m_action();
  }
  int Count() const { return m_count; }
  // The count since the last call.
  int Take() { return std::exchange(m_count, 0); }

private:
  Core::IEventProvider& m_event;
  std::function<void()> m_action;
  int m_count = 0;
};

// The converter's text of value.
inline std::string ConverterText(const Objects::IParamValueToText& converter, double value)
{
  char* text = nullptr;
  converter.ValueToText(value, text);
  const std::unique_ptr<char[]> owner(text);
  return text != nullptr ? text : "<null>";
}
} // namespace Korva::DataModel::Testing
