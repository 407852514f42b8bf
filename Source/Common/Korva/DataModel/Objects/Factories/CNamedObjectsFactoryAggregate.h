#pragma once

#include "Korva/Runtime/INamedObjectsFactory.h"

#include <memory>
#include <vector>

namespace Korva::DataModel::Objects {

// Metadata made of several factories: a look-up asks them in the order they
// were added and answers the first object found.
class CNamedObjectsFactoryAggregate : public Runtime::IClonableNamedObjectsFactory
{
public:
  CNamedObjectsFactoryAggregate() = default;
  // Holds a clone of each of other's factories, in order.
  CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate& other);
  CNamedObjectsFactoryAggregate& operator=(const CNamedObjectsFactoryAggregate&) = delete;
  ~CNamedObjectsFactoryAggregate() override = default;

  // Takes ownership; null is ignored.
  void AddFactory(Runtime::IClonableNamedObjectsFactory* factory);
  int GetFactoriesCount() const { return static_cast<int>(m_factories.size()); }

  void* CreateObject(const char* name, const char* interfaceId, void* context) override;
  bool ReleaseObject(void* object, const char* interfaceId) override;
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override;
  IClonableNamedObjectsFactory* Clone() const override;

private:
  std::vector<std::unique_ptr<Runtime::IClonableNamedObjectsFactory>> m_factories;
};

} // namespace Korva::DataModel::Objects
