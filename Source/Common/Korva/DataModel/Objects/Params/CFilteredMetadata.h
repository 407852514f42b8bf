#pragma once

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/Runtime/INamedObjectsFactory.h"

#include <memory>
#include <string>

namespace Korva::DataModel::Objects {
// A view of a metadata that hides some items: the excluded names are one
// ";"-separated list, matched as whole items ("default_value" does not hide
// "default"). Built over a caller's factory it borrows it; its clones own
// their inner clone.
class CFilteredMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  CFilteredMetadata(const Runtime::IClonableNamedObjectsFactory& inner, const char* excludedNames);
  CFilteredMetadata(const CFilteredMetadata&) = delete;
  CFilteredMetadata& operator=(const CFilteredMetadata&) = delete;

  void* CreateObject(const char* name, const char* interfaceId, void* consumerInvoker) override;
  bool ReleaseObject(void* object, const char* interfaceId) override;
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override;
  IClonableNamedObjectsFactory* Clone() const override;

  bool IsExcluded(const char* name) const;

private:
  CFilteredMetadata(Runtime::IClonableNamedObjectsFactory* ownedInner, std::string excludedNames);

  Runtime::IClonableNamedObjectsFactory& Inner() const
  {
    return *const_cast<IClonableNamedObjectsFactory*>(m_inner.Get());
  }

  Core::TOwnership<const Runtime::IClonableNamedObjectsFactory> m_inner;
  std::string m_excludedNames;
};

// The inner names without the excluded ones.
class CFilteredItemsIterator : public virtual Containers::IConstValueIterator<const char*>
{
public:
  // Takes inner (owned, may be null).
  CFilteredItemsIterator(Containers::IConstValueIterator<const char*>* inner, std::string excludedNames);

  bool IsDone() const override { return m_inner == nullptr || m_inner->IsDone(); }
  void Close() override;
  void Start() override;
  void Next() override;
  const char* GetCurrent() const override { return m_inner != nullptr ? m_inner->GetCurrent() : nullptr; }

private:
  void SkipExcluded();

  std::unique_ptr<Containers::IConstValueIterator<const char*>> m_inner;
  std::string m_excludedNames;
};
} // namespace Korva::DataModel::Objects
