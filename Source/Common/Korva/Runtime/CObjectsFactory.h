#pragma once

#include "Korva/Runtime/IObjectFactory.h"

#include <memory>

namespace Korva::Runtime {
// The process-wide registry of object factories. An entry maps the key
// "<class id>-<interface id>" to a factory; the registry never owns the
// factories. Saved data names classes by their ids, and readers create them
// again through here.
//
// Registration and look-up may come from any thread (plug-in factories
// register on first use, which can happen on a host's worker thread): the
// table is guarded. A factory is called outside the guard, so a factory may
// itself create objects through the registry; in turn a factory must outlive
// every creation that may still be running when it is unregistered.
class CObjectsFactory : public virtual IObjectFactory
{
public:
  static CObjectsFactory& GetInstance();

  CObjectsFactory();
  CObjectsFactory(const CObjectsFactory&) = delete;
  CObjectsFactory& operator=(const CObjectsFactory&) = delete;
  ~CObjectsFactory() override;

  // The registered factory's object for the pair, else the fallback
  // factory's, or null.
  void* CreateObject(const char* classId, const char* interfaceId) override;

  // True when the pair was free and now refers to factory. A registered pair
  // keeps its first factory.
  bool Register(const char* classId, const char* interfaceId, IObjectFactory* factory);
  void Unregister(const char* classId, const char* interfaceId);
  bool IsRegistered(const char* classId, const char* interfaceId) const;
  IObjectFactory* GetFactory(const char* classId, const char* interfaceId) const;
  // A factory asked for the pair only while no factory is registered for it
  // (whatever the order of the registrations): what a program keeps in
  // place of a class it does not have. True when the pair had no fallback.
  bool RegisterFallback(const char* classId, const char* interfaceId, IObjectFactory* factory);
  void UnregisterFallback(const char* classId, const char* interfaceId);

private:
  struct CTable;
  std::unique_ptr<CTable> m_table;
};

// The registry's operations on the process instance.
bool RegisterObjectFactory(const char* classId, const char* interfaceId, IObjectFactory* factory);
void UnregisterObjectFactory(const char* classId, const char* interfaceId);
bool IsObjectFactoryRegistered(const char* classId, const char* interfaceId);
IObjectFactory* GetObjectFactory(const char* classId, const char* interfaceId);
bool RegisterFallbackObjectFactory(const char* classId, const char* interfaceId, IObjectFactory* factory);
void UnregisterFallbackObjectFactory(const char* classId, const char* interfaceId);
void* CreateObject(const char* classId, const char* interfaceId);
} // namespace Korva::Runtime
