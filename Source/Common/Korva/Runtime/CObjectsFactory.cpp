/*
 * Maps pairs of class and interface ids to factories, in two tables under one reader-writer lock.
 * Creation looks among the registered factories first and the fallbacks second, then calls the
 * factory found with the lock released. Queries and registration of ordinary factories leave the
 * fallbacks out. The free functions at the end forward to a single instance made on first use.
 */
#include "Korva/Runtime/CObjectsFactory.h"

#include "Korva/CoreUtilities/CCharHash.h"

#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace Korva::Runtime {
namespace {
// The key joins both ids with a hyphen; a null id adds nothing, so
// ("{A}-", "{B}") and ("{A}", "-{B}") name the same entry.
std::string MakeKey(const char* classId, const char* interfaceId)
{
  // Null and empty ids give the same key: "{A}" with a null interface id becomes "{A}-", and two
  // nulls become "-".
  std::string key;
  if (classId != nullptr)
    key = classId;
  key += '-';
  if (interfaceId != nullptr)
    key += interfaceId;
  return key;
}
} // namespace

// The guard is not recursive: code that already holds it must use FindIn, since the other methods
// lock it themselves.
struct CObjectsFactory::CTable
{
  // Guards both tables; any thread.
  mutable std::shared_mutex guard;
  using Factories =
      std::unordered_map<std::string, IObjectFactory*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>;
  Factories factories;
  Factories fallbacks;

  IObjectFactory* Find(const std::string& key) const
  {
    std::shared_lock lock(guard);
    return FindIn(factories, key);
  }
  IObjectFactory* FindOrFallback(const std::string& key) const
  {
    // One lock spans both searches, so no registration can slip in between them.
    std::shared_lock lock(guard);
    IObjectFactory* found = FindIn(factories, key);
    // A pair registered with a null factory counts as not found here and falls through to its
    // fallback.
    return found != nullptr ? found : FindIn(fallbacks, key);
  }
  bool Add(Factories& table, const char* classId, const char* interfaceId, IObjectFactory* factory)
  {
    // The key is built before locking, which keeps that work out of the exclusive section.
    std::string key = MakeKey(classId, interfaceId);
    std::unique_lock lock(guard);
    return table.try_emplace(std::move(key), factory).second;
  }
  void Remove(Factories& table, const char* classId, const char* interfaceId)
  {
    const std::string key = MakeKey(classId, interfaceId);
    std::unique_lock lock(guard);
    // Erases whatever factory the pair has, without asking whose it is, and does nothing for an
    // unknown pair. A caller whose registration was refused would remove the first factory.
    table.erase(key);
  }

private:
  static IObjectFactory* FindIn(const Factories& table, const std::string& key)
  {
    const auto found = table.find(key);
    return found != table.end() ? found->second : nullptr;
  }
};

CObjectsFactory& CObjectsFactory::GetInstance()
{
  static CObjectsFactory instance;
  return instance;
}

CObjectsFactory::CObjectsFactory() : m_table(std::make_unique<CTable>())
{
  m_table->factories.max_load_factor(1.0f);
}

// Defined where CTable is complete, as deleting it requires.
CObjectsFactory::~CObjectsFactory() = default;

void* CObjectsFactory::CreateObject(const char* classId, const char* interfaceId)
{
  IObjectFactory* factory = m_table->FindOrFallback(MakeKey(classId, interfaceId));
  if (factory == nullptr)
    return nullptr;
  // Saved data decides what is created here: whatever a factory throws ends
  // as "no object", never as an exception through a reader.
  try
  {
    // The factory gets the ids as the caller passed them, so a null id arrives as null and not as
    // an empty text.
    return factory->CreateObject(classId, interfaceId);
  }
  catch (...)
  {
    // Callers cannot tell a factory that threw from a pair without one.
    return nullptr;
  }
}

bool CObjectsFactory::Register(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
  return m_table->Add(m_table->factories, classId, interfaceId, factory);
}

void CObjectsFactory::Unregister(const char* classId, const char* interfaceId)
{
  m_table->Remove(m_table->factories, classId, interfaceId);
}

bool CObjectsFactory::IsRegistered(const char* classId, const char* interfaceId) const
{
  const std::string key = MakeKey(classId, interfaceId);
  std::shared_lock lock(m_table->guard);
  // Tests for the key and not the pointer, so a pair registered with a null factory is reported as
  // registered although GetFactory returns null for it.
  return m_table->factories.contains(key);
}

IObjectFactory* CObjectsFactory::GetFactory(const char* classId, const char* interfaceId) const
{
  // Null here does not mean that CreateObject fails, as a fallback may still serve the pair.
  return m_table->Find(MakeKey(classId, interfaceId));
}

bool CObjectsFactory::RegisterFallback(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
  // Having its own table lets a later Register for the same pair succeed and take over; after
  // Unregister the fallback answers again.
  return m_table->Add(m_table->fallbacks, classId, interfaceId, factory);
}

void CObjectsFactory::UnregisterFallback(const char* classId, const char* interfaceId)
{
  m_table->Remove(m_table->fallbacks, classId, interfaceId);
}

bool RegisterObjectFactory(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
  // GetInstance builds the registry on demand, so static initialisers may register in any order.
  return CObjectsFactory::GetInstance().Register(classId, interfaceId, factory);
}

void UnregisterObjectFactory(const char* classId, const char* interfaceId)
{
  CObjectsFactory::GetInstance().Unregister(classId, interfaceId);
}

bool IsObjectFactoryRegistered(const char* classId, const char* interfaceId)
{
  return CObjectsFactory::GetInstance().IsRegistered(classId, interfaceId);
}

IObjectFactory* GetObjectFactory(const char* classId, const char* interfaceId)
{
  return CObjectsFactory::GetInstance().GetFactory(classId, interfaceId);
}

void* CreateObject(const char* classId, const char* interfaceId)
{
  return CObjectsFactory::GetInstance().CreateObject(classId, interfaceId);
}

bool RegisterFallbackObjectFactory(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
  return CObjectsFactory::GetInstance().RegisterFallback(classId, interfaceId, factory);
}

void UnregisterFallbackObjectFactory(const char* classId, const char* interfaceId)
{
  // A pair that also has a registered factory is still created by that one.
  CObjectsFactory::GetInstance().UnregisterFallback(classId, interfaceId);
}
} // namespace Korva::Runtime
