/*
 * Passes an action's lookups on to the host, except in pre-processing, where looking up an object
 * records its identifier and finds nothing.
 */
#include "Korva/AppEngine/CustomActions/CLinkAppModel.h"

#include "Korva/AppEngine/CustomActions/ICustomActionHost.h"
#include "Korva/AppEngine/ObjectsDictionary/ISkinModelExposure.h"

namespace Korva::AppEngine {
Runtime::IDynamicObject* CLinkAppModel::GetObject(const char* id)
{
  return m_host.GetObject(id);
}

System::IThreadInvoker* CLinkAppModel::GetThreadInvoker()
{
  return m_host.GetThreadInvoker();
}

System::ITimerProvider* CLinkAppModel::GetTimerProvider()
{
  return m_host.GetTimerProvider();
}

IFileDropHandlers* CLinkAppModel::GetFileDropHandlers()
{
  return m_host.GetFileDropHandlers();
}

Runtime::IDynamicObject* CPreProAppModel::GetObject(const char* id)
{
  // Null and empty identifiers name no object, so they stay out of the exposure set.
  if (id != nullptr && *id != '\0')
    GetHost().GetExposure().Add(id);
  return nullptr;
}
} // namespace Korva::AppEngine
