/*
 * Joins several owned factories into one. Calls are passed along in the order the factories were
 * added: creating and releasing stop at the first that succeeds, while listing names gathers from
 * all of them. A copy clones each member, so two aggregates share no factory object.
 */
#include "Korva/DataModel/Objects/Factories/CNamedObjectsFactoryAggregate.h"

#include "Korva/Containers/TConstValueIteratorMux.h"

namespace Korva::DataModel::Objects {

CNamedObjectsFactoryAggregate::CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate& other)
{
  for (const auto& factory : other.m_factories)
    AddFactory(factory->Clone());
}

void CNamedObjectsFactoryAggregate::AddFactory(Runtime::IClonableNamedObjectsFactory* factory)
{
  if (factory != nullptr)
    m_factories.emplace_back(factory);
}

void* CNamedObjectsFactoryAggregate::CreateObject(const char* name, const char* interfaceId, void* context)
{
  if (name == nullptr || interfaceId == nullptr)
    return nullptr;
  for (const auto& factory : m_factories)
    if (void* object = factory->CreateObject(name, interfaceId, context))
      return object;
  return nullptr;
}

bool CNamedObjectsFactoryAggregate::ReleaseObject(void* object, const char* interfaceId)
{
  if (interfaceId == nullptr)
    return false;
  // No record links an object to its maker: the factories are asked in turn, and one must answer
  // false for what it doesn't handle, or the later ones are not reached.
  for (const auto& factory : m_factories)
    if (factory->ReleaseObject(object, interfaceId))
      return true;
  return false;
}

Containers::IConstValueIterator<const char*>* CNamedObjectsFactoryAggregate::CreateNamesIterator()
{
  auto* names = new Containers::TConstValueIteratorStdMux<const char*>();
  for (const auto& factory : m_factories)
    if (Containers::IConstValueIterator<const char*>* iterator = factory->CreateNamesIterator())
      names->AddIterator(iterator);
  // Not null even without factories; the iterator then simply has no sources.
  return names;
}

Runtime::IClonableNamedObjectsFactory* CNamedObjectsFactoryAggregate::Clone() const
{
  return new CNamedObjectsFactoryAggregate(*this);
}

} // namespace Korva::DataModel::Objects
