#pragma once

#include "Korva/Runtime/INamedObjectsFactory.h"

#include <memory>
#include <vector>

namespace Korva::DataModel::Objects {
// An ordered list of owned factories asked in turn: the first object one of
// them makes is the answer, and names come from all of them in order.
class CNamedObjectsFactoryAggregate : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  CNamedObjectsFactoryAggregate() = default;
  CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate& other);
  CNamedObjectsFactoryAggregate& operator=(const CNamedObjectsFactoryAggregate&) = delete;

  // Takes factory (owned); null is ignored.
  void AddFactory(Runtime::IClonableNamedObjectsFactory* factory);
  bool IsEmpty() const { return m_factories.empty(); }

  void* CreateObject(const char* name, const char* interfaceId, void* consumerInvoker) override;
  bool ReleaseObject(void* object, const char* interfaceId) override;
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override;
  IClonableNamedObjectsFactory* Clone() const override { return new CNamedObjectsFactoryAggregate(*this); }

private:
  std::vector<std::unique_ptr<Runtime::IClonableNamedObjectsFactory>> m_factories;
};
} // namespace Korva::DataModel::Objects
