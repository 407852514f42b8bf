/*
 * Maps an object's address to the handler for files dropped on it, one per object; a later
 * registration replaces the earlier one.
 */
#include "Korva/AppEngine/CustomActions/CFileDropHandlers.h"

namespace Korva::AppEngine {
void CFileDropHandlers::SetFileDropHandler(const Runtime::IDynamicObject& object, IFileDropHandler& handler)
{
  m_handlers[&object] = &handler;
}

void CFileDropHandlers::RemoveFileDropHandler(const Runtime::IDynamicObject& object, const IFileDropHandler& handler)
{
  const auto found = m_handlers.find(&object);
  // Erases only the caller's own entry: if handler B has replaced A, a late removal by A leaves B
  // in place.
  if (found != m_handlers.end() && found->second == &handler)
    m_handlers.erase(found);
}

IFileDropHandler* CFileDropHandlers::GetFileDropHandler(const Runtime::IDynamicObject& object) const
{
  const auto found = m_handlers.find(&object);
  return found != m_handlers.end() ? found->second : nullptr;
}
} // namespace Korva::AppEngine
