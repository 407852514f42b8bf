#pragma once

#include "Korva/Containers/IConstCount.h"
#include "Korva/DataModel/ICollection.h"

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

namespace Korva::AppEngine {
class ISkinModel;

// Makes the items of a skin collection in slots it owns: model items (each
// a skin model of its own) or GUI items (each a sub-skin). GetCount is the
// number of slots. The collection brackets every change of the slots with
// BeginUpdate and EndUpdate, so that a GUI factory lays its container out
// once.
//
// The thread of the collection's model only.
class ISkinCollectionItemFactory : public virtual Containers::IConstCount
{
public:
  ~ISkinCollectionItemFactory() override = default;
  virtual void BeginUpdate() = 0;
  // delta empty slots at the end; only for delta > 0.
  virtual void Grow(int delta) = 0;
  // Builds the item of slot index; false when the build failed (the slot may
  // then hold what was made of it). The generic item is the one of the
  // script pre-compilation.
  virtual bool CreateItem(int index, const char* id, const Containers::IConstNamedAttributes& parameters) = 0;
  virtual bool CreateGenericItem(int index, const char* id, const Containers::IConstNamedAttributes& parameters) = 0;
  // The item of the slot, handed to the caller (the slot is left empty);
  // null for an empty slot or an index outside the slots.
  virtual DataModel::ICollectionItem* TakeItem(int index) = 0;
  // The item of the slot, or null.
  virtual DataModel::ICollectionItem* GetItem(int index) = 0;
  // -delta slots removed from the end; only for delta < 0.
  virtual void Shrink(int delta) = 0;
  virtual void EndUpdate(bool relayout) = 0;
  virtual ISkinModel* GetModel() = 0;
};
} // namespace Korva::AppEngine
