#pragma once

#include "Korva/Core/Events/ICommand.h"

#include <functional>
#include <string>
#include <utility>

namespace Korva::Testing {

// A listener that records its name in a shared log and then runs an optional
// action, so tests can read the order in which listeners ran.
class CLogListener : public Korva::Core::ICommand
{
public:
  CLogListener(std::string* log, char name, std::function<void()> action = {})
      : m_log(log), m_name(name), m_action(std::move(action))
  {}
  void Execute() override
  {
    *m_log += m_name;
    if (m_action)
      m_action();
  }
  void SetAction(std::function<void()> action) { m_action = std::move(action); }

private:
  std::string* m_log;
  char m_name;
  std::function<void()> m_action;
};

} // namespace Korva::Testing
