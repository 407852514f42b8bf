#pragma once

#include "Korva/Runtime/IConstDynamicObjectsDictionary.h"
#include "Korva/Runtime/INamedObjectsFactory.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

namespace Korva::DataModel::Objects {
// Gives the objects of a model living on another thread (the source thread,
// whose invoker the factory holds) to the caller's thread: asked for a name
// and an interface id, it makes a proxy that answers that interface on the
// caller's side. Reads come from a cache or are fetched on the source thread,
// changes run on the source thread and are waited for, and notifications
// reach the caller's listeners through the notify invoker given with the
// request (CreateObject's context; null: on whatever thread the model fires).
//
// The caller owns each proxy and deletes it through the interface asked for
// (or ReleaseObject) on its own thread, before the model object and while the
// source thread runs.
class CNamedObjectsMTProxyFactory : public virtual Runtime::INamedObjectsFactory
{
public:
  CNamedObjectsMTProxyFactory(Runtime::IConstDynamicObjectsDictionary& objects, System::IThreadInvoker& sourceInvoker);
  CNamedObjectsMTProxyFactory(const CNamedObjectsMTProxyFactory&) = delete;
  CNamedObjectsMTProxyFactory& operator=(const CNamedObjectsMTProxyFactory&) = delete;

  // context is the notify invoker (a System::IThreadInvoker*) or null. Null
  // for an unknown name, an id without a proxy, or an object without that
  // interface.
  void* CreateObject(const char* name, const char* interfaceId, void* context) override;
  bool ReleaseObject(void* object, const char* interfaceId) override;
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override;

  // Whether a proxy kind exists for the id.
  static bool IsSupported(const char* interfaceId);

private:
  Runtime::IConstDynamicObjectsDictionary& m_objects;
  System::IThreadInvoker& m_sourceInvoker;
};
} // namespace Korva::DataModel::Objects
