#pragma once

#include "Korva/Containers/ICount.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Events/TArgEventProvider.h"
#include "Korva/DataModel/IConstObjectInfo.h"
#include "Korva/Runtime/IDynamicObject.h"

namespace Korva::DataModel {
// One repetition of a collection: the objects made for it, each published in
// the enclosing model under the item's identifier, "." and its name.
class ICollectionItem : public virtual Core::IDisconnect
{
public:
  ~ICollectionItem() override = default;
  // The item's object of that name, or null when the item has none.
  virtual Runtime::IDynamicObject* GetObject(const char* name) = 0;
};

// A changing number of items made from one recorded piece of a model. Used on
// the thread of the model that owns it.
class IConstCollection : public virtual Containers::IConstCount, public virtual Core::IDisconnect
{
public:
  static const char* GetInterfaceId() { return "{678763D0-382C-4946-A1B9-5F13ACD72127}"; }
  static const char* GetInterfaceName() { return "IConstCollection"; }

  ~IConstCollection() override = default;
  // Fired with the new count before the items change.
  virtual Core::TArgEventProvider<int>& GetCountChangingEvent() = 0;
  // Fired after the items changed.
  virtual Core::CEventProvider& GetItemsChangedEvent() = 0;
  // The item at index, or null for an index outside the items made.
  virtual ICollectionItem* GetItem(int index) = 0;
  virtual bool Precompile() = 0;
};

class ICollection : public virtual IConstCollection, public virtual Containers::ICount
{
public:
  static const char* GetInterfaceId() { return "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}"; }
  static const char* GetInterfaceName() { return "ICollection"; }

  using IConstCollection::GetCount;
  // The description of the collection's count parameter, or null.
  virtual const IConstObjectInfo* GetCountInfo() const = 0;
};
} // namespace Korva::DataModel
