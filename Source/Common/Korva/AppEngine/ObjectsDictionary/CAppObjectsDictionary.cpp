/*
 * Leaves storage and ownership to the inner store and adds one thing, an error message in the log
 * when the store refuses an object.
 */
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"

#include "Korva/Core/IMessageLog.h"

#include <string>

namespace Korva::AppEngine {
Core::IMessageLog* CAppObjectsDictionary::SetMessageLog(Core::IMessageLog* log)
{
  Core::IMessageLog* previous = m_log;
  m_log = log;
  return previous;
}

bool CAppObjectsDictionary::AddObject(const char* id, Runtime::IDynamicObject* object, bool owned)
{
  if (m_store.AddObject(id, object, owned))
    return true;
  if (m_log != nullptr)
  {
    // A null identifier is shown as empty text, since a std::string must not be built from null.
    const std::string text =
        std::string("'") + (id != nullptr ? id : "") + "' : this object identifier already exists, use another identifier.";
    m_log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
  }
  return false;
}
} // namespace Korva::AppEngine
