/*
 * Keeps as many items in the factory as m_count asks for. The count is stored first, then
 * UpdateItems compares it with what the factory has and makes or deletes the difference, telling
 * listeners before and after. A for-each collection takes its count from its sources and follows
 * their two events the same way, so a change travels from source to follower. Precompile builds
 * one generic item, with an empty index, ahead of the real ones.
 */
#include "Korva/AppEngine/SkinModel/CSkinCollection.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Core/IMessageLog.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace Korva::AppEngine {
CSkinCollectionBase::CSkinCollectionBase(const char* id) : m_id(id != nullptr ? id : "") {}

CSkinCollectionBase::~CSkinCollectionBase()
{
  // A count of 0 makes UpdateItems disconnect and delete whatever the factory still holds.
  m_count = 0;
  UpdateItems();
}

int CSkinCollectionBase::LimitCount(int count) const
{
  // A negative limit means none. The maximum is applied last and wins: with a range of 5 to 3, a
  // count of 2 becomes 5 and then 3.
  if (m_minCount >= 0 && count < m_minCount)
    count = m_minCount;
  if (m_maxCount >= 0 && count > m_maxCount)
    count = m_maxCount;
  return std::clamp(count, 0, kMaxCount);
}

void CSkinCollectionBase::SetCountRange(int min, int max)
{
  m_minCount = min;
  m_maxCount = max;
}

void CSkinCollectionBase::SetItemFactory(ISkinCollectionItemFactory* factory)
{
  m_factory.reset(factory);
  // A count stored before there was a factory gets its items here.
  UpdateItems();
}

DataModel::ICollectionItem* CSkinCollectionBase::GetItem(int index)
{
  if (m_factory == nullptr || index < 0 || index >= m_factory->GetCount())
    return nullptr;
  return m_factory->GetItem(index);
}

std::string CSkinCollectionBase::ItemId(int index) const
{
  // Index 2 of "row" gives "row[2]"; a negative index gives "row[]", the id of the generic item.
  return m_id + "[" + (index >= 0 ? std::to_string(index) : std::string()) + "]";
}

void CSkinCollectionBase::AddItemParameters(Containers::INamedAttributes&, int) {}

void CSkinCollectionBase::BeginUpdate()
{
  // A flag, not a depth: a begin inside an open update is not passed on. Callers make sure that
  // there is a factory.
  if (m_updating)
    return;
  m_updating = true;
  m_factory->BeginUpdate();
}

void CSkinCollectionBase::EndUpdate(bool relayout)
{
  m_factory->EndUpdate(relayout);
  m_updating = false;
}

void CSkinCollectionBase::UpdateItems()
{
  if (m_factory == nullptr)
    return;
  const int made = m_factory->GetCount();
  if (made == m_count)
    return;
  // Sent while the old items still exist, so that followers can let go of those about to
  // disappear.
  m_countChanging.Notify(m_count);
  BeginUpdate();
  if (m_count > made)
  {
    m_factory->Grow(m_count - made);
    MakeItems(made, m_count);
  }
  else
  {
    // From 5 items to 2, items 2 to 4 are all disconnected before the first is deleted, and Shrink
    // gets -3.
    DisconnectItems(m_count, made);
    DeleteItems(m_count, made);
    m_factory->Shrink(m_count - made);
  }
  EndUpdate(true);
  // Comes last, when m_count is final: MakeItems may have lowered it.
  m_itemsChanged.Notify();
}

void CSkinCollectionBase::MakeItems(int from, int to)
{
  for (int index = from; index < to; ++index)
  {
    Containers::CNamedAttributes parameters;
    const std::string id = ItemId(index);
    parameters.SetValue((m_itemName + "_id").c_str(), id.c_str());
    parameters.SetValue((m_itemName + "_index").c_str(), std::to_string(index).c_str());
    // Runs after the common parameters are set, so an override adds to them.
    AddItemParameters(parameters, index);
    if (m_factory->CreateItem(index, id.c_str(), parameters))
      continue;
    // The count stops before the item that could not be built: what is
    // counted exists.
    if (m_log != nullptr)
      m_log->AddMessage(Core::IMessageLog::kError, (id + ": the collection item could not be built.").c_str(), 0);
    // If item 3 fails while the factory counts 5, slots 3 and 4 are dropped with Shrink(-2) and
    // m_count becomes 3.
    const int built = m_factory->GetCount();
    DisconnectItems(index, built);
    DeleteItems(index, built);
    m_factory->Shrink(index - built);
    m_count = index;
    return;
  }
}

void CSkinCollectionBase::DisconnectItems(int from, int to)
{
  for (int index = from; index < to; ++index)
    if (DataModel::ICollectionItem* item = m_factory->GetItem(index))
      item->Disconnect();
}

void CSkinCollectionBase::DeleteItems(int from, int to)
{
  for (int index = from; index < to; ++index)
    delete m_factory->TakeItem(index);
}

bool CSkinCollectionBase::Precompile()
{
  if (m_hasGenericItem || m_factory == nullptr)
    return true;
  // Set before the work, so a further call, also one coming back through the sources, returns at
  // once.
  m_hasGenericItem = true;
  const bool sources = PrecompileSources();
  Containers::CNamedAttributes parameters;
  const std::string id = ItemId(-1);
  parameters.SetValue((m_itemName + "_id").c_str(), id.c_str());
  parameters.SetValue((m_itemName + "_index").c_str(), "0");
  AddItemParameters(parameters, -1);
  m_factory->BeginUpdate();
  m_factory->Grow(1);
  const bool made = m_factory->CreateGenericItem(0, id.c_str(), parameters);
  m_factory->EndUpdate(false);
  // The item is built even when a source failed; the result covers both.
  return sources && made;
}

void CSkinCollectionBase::DisconnectGenericItem()
{
  if (m_hasGenericItem && m_factory != nullptr && m_factory->GetCount() > 0)
    if (DataModel::ICollectionItem* item = m_factory->GetItem(0))
      item->Disconnect();
}

void CSkinCollectionBase::DeleteGenericItem()
{
  if (m_hasGenericItem && m_factory != nullptr && m_factory->GetCount() > 0)
  {
    m_factory->BeginUpdate();
    delete m_factory->TakeItem(0);
    // The slot goes too, since UpdateItems looks only at the number of items and would take this
    // one for item 0.
    m_factory->Shrink(-1);
    m_factory->EndUpdate(true);
  }
  m_hasGenericItem = false;
}

void CSkinCollectionBase::Disconnect()
{
  if (m_factory != nullptr)
  {
    BeginUpdate();
    // The items are only disconnected here; they stay in the factory until the destructor.
    DisconnectItems(0, m_factory->GetCount());
    EndUpdate(true);
  }
  m_countInfo = nullptr;
}

void CSkinCollection::SetCount(int count)
{
  StoreCount(count);
  UpdateItems();
}

// Has to happen here: when the base destructor runs, m_sources and the listeners are already gone.
CForEachSkinCollection::~CForEachSkinCollection() { Disconnect(); }

void CForEachSkinCollection::AddCollection(const char* id, DataModel::IConstCollection& source)
{
  m_sources.push_back({id != nullptr ? id : "", &source});
  source.GetItemsChangedEvent().AddListener(m_onItemsChanged);
  source.GetCountChangingEvent().AddListener(m_onCountChanging);
  StoreCount(SourcesCount());
  UpdateItems();
}

int CForEachSkinCollection::SourcesCount() const
{
  int smallest = INT_MAX;
  for (const SSource& source : m_sources)
    if (source.collection != nullptr)
      smallest = std::min(smallest, source.collection->GetCount());
  // The shortest source decides: counts of 5 and 3 give 3. No source at all gives 0.
  return smallest == INT_MAX || smallest < 1 ? 0 : smallest;
}

void CForEachSkinCollection::OnSourceCountChanging(int count)
{
  if (GetItemFactory() == nullptr)
    return;
  // Own items let go of the source items that are about to disappear.
  const int own = GetCount();
  BeginUpdate();
  // With 5 own items and a source going to 3, items 3 and 4 are disconnected now and deleted when
  // the source reports its items changed.
  if (own > count)
    DisconnectItems(std::max(count, 0), own);
  EndUpdate(false);
}

void CForEachSkinCollection::OnSourceItemsChanged()
{
  StoreCount(SourcesCount());
  UpdateItems();
}

void CForEachSkinCollection::AddItemParameters(Containers::INamedAttributes& parameters, int index)
{
  for (const SSource& source : m_sources)
  {
    // For source "rows", item name "cell" and index 2, "rows_cell_id" is "rows[2]", the form
    // ItemId gives, so an item can name its counterpart in the source.
    const std::string value = source.id + "[" + (index >= 0 ? std::to_string(index) : std::string()) + "]";
    parameters.SetValue((source.id + "_" + GetItemName() + "_id").c_str(), value.c_str());
  }
}

bool CForEachSkinCollection::PrecompileSources()
{
  bool result = true;
  for (const SSource& source : m_sources)
    if (source.collection != nullptr)
      result = source.collection->Precompile() && result;
  return result;
}

void CForEachSkinCollection::Disconnect()
{
  // Own items let go while the sources are still connected.
  CSkinCollectionBase::Disconnect();
  for (const SSource& source : m_sources)
    if (source.collection != nullptr)
    {
      source.collection->GetItemsChangedEvent().RemoveListener(&m_onItemsChanged);
      source.collection->GetCountChangingEvent().RemoveListener(&m_onCountChanging);
    }
  m_sources.clear();
}
} // namespace Korva::AppEngine
