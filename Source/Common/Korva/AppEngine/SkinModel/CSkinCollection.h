#pragma once

#include "Korva/AppEngine/SkinModel/ISkinCollectionItemFactory.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TArgEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/ICollection.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::Containers {
class INamedAttributes;
} // namespace Korva::Containers

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::AppEngine {
// What COLLECTION and FOREACH share: a count turned into items by an item
// factory, growing and shrinking by the difference only. Item i of
// collection c is named c[i] and built with the parameters
// "<item name>_id" (c[i]) and "<item name>_index" (i).
//
// Counts are limited to the range given (a negative bound is none), never
// below 0 and never above kMaxCount: a count comes from a skin or a script,
// and each item is a model of its own. An item whose build fails is removed
// and reported, and the count stops before it, so that the count never
// claims an item that does not exist.
//
// The thread of the model that owns it only; no lock.
class CSkinCollectionBase : public virtual DataModel::IConstCollection
{
public:
  static constexpr int kMaxCount = 4096;

  explicit CSkinCollectionBase(const char* id);
  CSkinCollectionBase(const CSkinCollectionBase&) = delete;
  CSkinCollectionBase& operator=(const CSkinCollectionBase&) = delete;
  // Deletes every item (both events fire), then the item factory.
  ~CSkinCollectionBase() override;

  int GetCount() const override { return m_count; }
  Core::TArgEventProvider<int>& GetCountChangingEvent() override { return m_countChanging; }
  Core::CEventProvider& GetItemsChangedEvent() override { return m_itemsChanged; }
  DataModel::ICollectionItem* GetItem(int index) override;
  // Builds the generic item "<id>[]" in slot 0 for the script
  // pre-compilation; once per build.
  bool Precompile() override;
  void Disconnect() override;

  const char* GetId() const { return m_id.c_str(); }
  void SetItemName(const char* name) { m_itemName = name != nullptr ? name : "item"; }
  void SetCountRange(int min, int max);
  // Takes factory, then makes the items the count asks for.
  void SetItemFactory(ISkinCollectionItemFactory* factory);
  ISkinCollectionItemFactory* GetItemFactory() const { return m_factory.get(); }
  // Where failed item builds are reported (may be null; not owned).
  void SetMessageLog(Core::IMessageLog* log) { m_log = log; }
  void DisconnectGenericItem();
  void DeleteGenericItem();

  // count limited as the class says.
  int LimitCount(int count) const;

protected:
  void StoreCount(int count) { m_count = LimitCount(count); }
  void UpdateItems();
  void BeginUpdate();
  void EndUpdate(bool relayout);
  std::string ItemId(int index) const;
  const std::string& GetItemName() const { return m_itemName; }
  void DisconnectItems(int from, int to);
  // The parameters a FOREACH adds for its sources; -1 for the generic item.
  virtual void AddItemParameters(Containers::INamedAttributes& parameters, int index);
  virtual bool PrecompileSources() { return true; }

  // Not owned; forgotten on Disconnect.
  const DataModel::IConstObjectInfo* m_countInfo = nullptr;

private:
  void MakeItems(int from, int to);
  void DeleteItems(int from, int to);

  int m_count = 0;
  std::string m_id;
  std::string m_itemName = "item";
  std::unique_ptr<ISkinCollectionItemFactory> m_factory;
  bool m_hasGenericItem = false;
  Core::TArgEventProvider<int> m_countChanging;
  Core::CEventProvider m_itemsChanged;
  bool m_updating = false;
  int m_minCount = 0;
  int m_maxCount = -1;
  Core::IMessageLog* m_log = nullptr; // not owned
};

// COLLECTION: a collection with a count of its own.
class CSkinCollection : public CSkinCollectionBase, public virtual DataModel::ICollection
{
public:
  explicit CSkinCollection(const char* id) : CSkinCollectionBase(id) {}
  using CSkinCollectionBase::GetCount;
  int GetCount() const override { return CSkinCollectionBase::GetCount(); }
  void SetCount(int count) override;
  const DataModel::IConstObjectInfo* GetCountInfo() const override { return m_countInfo; }
  // Not owned: the description of "<id>.count", which the model owns.
  void SetCountInfo(const DataModel::IConstObjectInfo* info) { m_countInfo = info; }
};

// FOREACH: a collection whose count is the smallest of its sources'. Item i
// also gets, for each source s, the parameter "s_<item name>_id" = s[i].
class CForEachSkinCollection : public CSkinCollectionBase
{
public:
  explicit CForEachSkinCollection(const char* id) : CSkinCollectionBase(id) {}
  ~CForEachSkinCollection() override;

  // source is not owned; the deferred connection of the FOREACH calls it.
  void AddCollection(const char* id, DataModel::IConstCollection& source);
  void Disconnect() override;

protected:
  void AddItemParameters(Containers::INamedAttributes& parameters, int index) override;
  bool PrecompileSources() override;

private:
  struct SSource
  {
    std::string id;
    DataModel::IConstCollection* collection; // not owned
  };
  int SourcesCount() const;
  void OnSourceCountChanging(int count);
  void OnSourceItemsChanged();

  std::vector<SSource> m_sources;
  Core::TArgCommand<CForEachSkinCollection, int> m_onCountChanging{this, &CForEachSkinCollection::OnSourceCountChanging};
  Core::TCommand<CForEachSkinCollection> m_onItemsChanged{this, &CForEachSkinCollection::OnSourceItemsChanged};
};
} // namespace Korva::AppEngine
