#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TLazyEventProvider.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/DataModel/IConstObjectInfo.h"

namespace Korva::DataModel {
// The common base of every info: name, description, metadata and the change
// event. Every change notifies once, after the fields are updated; listeners
// run synchronously on the caller's thread. No lock: infos live on the thread
// of their model.
class CObjectInfo : public virtual IObjectInfo
{
public:
  using CMetadata = Runtime::IClonableNamedObjectsFactory;

  // Copies the texts (null stays null) and owns a clone of the metadata.
  explicit CObjectInfo(const char* name = nullptr, const char* description = nullptr,
                       const CMetadata* metadata = nullptr);
  CObjectInfo(const CObjectInfo& other);
  explicit CObjectInfo(const IConstObjectInfo& other);
  CObjectInfo& operator=(const CObjectInfo& other);
  ~CObjectInfo() override;

  const char* GetName() const override;
  const char* GetDescription() const override;
  const CMetadata* GetMetadata() const override { return m_metadata.Get(); }
  Core::IEventProvider& GetChangeEvent() const override { return m_changed.Get(); }

  void SetName(const char* name) override;
  void SetDescription(const char* description) override;
  void SetMetadata(const CMetadata* metadata) override;
  void CopyFrom(const IConstObjectInfo& other) override;

  virtual void CopyNameAndDescription(const IConstObjectInfo& other);
  virtual CObjectInfo& Assign(const IConstObjectInfo& other);
  // Own stored texts against the other's: an unset own text equals nothing,
  // so an info without name or description equals no info, itself included.
  // Metadata is not compared.
  virtual bool IsEqual(const IConstObjectInfo& other) const;

  // Stores metadata itself (no clone), owned or borrowed; notifies.
  void AttachMetadata(const CMetadata* metadata, bool owned);
  // The same without notifying, for an owner that notifies once after a
  // series of changes.
  void StoreMetadataSilently(const CMetadata* metadata, bool owned) { delete ReplaceMetadata(metadata, owned); }

protected:
  // Copies name, description and a metadata clone without notifying. Returns
  // the metadata that was owned and replaced, for the caller to delete after
  // notifying (null when there is none to delete).
  [[nodiscard]] const CMetadata* AssignFields(const IConstObjectInfo& other);
  void AssignNameAndDescription(const IConstObjectInfo& other);
  void NotifyChange() { m_changed.Notify(); }

private:
  // Stores metadata with the flag and returns the replaced owned metadata.
  [[nodiscard]] const CMetadata* ReplaceMetadata(const CMetadata* metadata, bool owned);

  // Made when first asked for: most infos are never listened to.
  Core::TLazyEventProvider<> m_changed;
  char* m_name = nullptr;
  char* m_description = nullptr;
  Core::TOwnership<const CMetadata> m_metadata{nullptr, Core::TOwnership<const CMetadata>::Borrowed};
};

} // namespace Korva::DataModel
