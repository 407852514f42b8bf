#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace Korva::Testing {

// An environment variable set (or, with a null value, removed) for the life
// of the object, then put back: the other tests of the process see the
// variables they started with.
class CScopedVariable
{
public:
  CScopedVariable(const char* name, const char* value) : m_name(name)
  {
    if (const char* old = std::getenv(name))
      m_old = old;
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  CScopedVariable(const char* name, const std::string& value) : CScopedVariable(name, value.c_str()) {}
  CScopedVariable(const CScopedVariable&) = delete;
  CScopedVariable& operator=(const CScopedVariable&) = delete;
  ~CScopedVariable()
  {
    if (m_old)
      ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
      ::unsetenv(m_name.c_str());
  }

private:
  std::string m_name;
  std::optional<std::string> m_old;
};

} // namespace Korva::Testing
