/*
 * Builds collection items from recorded content and keeps them in numbered slots until they are
 * taken, replaced or cut off. Slots are grown empty, then filled through BuildItem, which plays
 * the same content into a fresh item's model. Parser, log and custom actions are shared by all
 * builds of a factory, so scope and log are reset for each one.
 */
#include "Korva/AppEngine/SkinModel/CSkinModelCollectionItemFactory.h"

#include "Korva/AppEngine/SkinParser/CSkinParseScope.h"
#include "Korva/AppEngine/SkinParser/IParsedTemplate.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Containers/IConstValueIterator.h"

namespace Korva::AppEngine {
namespace {
std::vector<std::string> NamesOf(const IAppObjectsDictionary& objects)
{
  std::vector<std::string> names;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator(objects.CreateNamesIterator());
  for (iterator->Start(); !iterator->IsDone(); iterator->Next())
    names.emplace_back(iterator->GetCurrent());
  return names;
}
} // namespace

std::atomic<int> CSkinModelCollectionItem::s_live{0};

CSkinModelCollectionItem::CSkinModelCollectionItem(CSkinModel& target, const char* id)
    : m_target(target), m_id(id != nullptr ? id : ""), m_invoker(target.GetThreadInvoker()),
      m_model(target.GetTimerProvider(), &m_invoker, target.GetCustomPropertyInitFactory(), nullptr)
{
  m_model.SetName(m_id.c_str());
  s_live.fetch_add(1, std::memory_order_relaxed);
}

CSkinModelCollectionItem::~CSkinModelCollectionItem()
{
  Disconnect();
  s_live.fetch_sub(1, std::memory_order_relaxed);
}

int CSkinModelCollectionItem::GetLiveCount() { return s_live.load(std::memory_order_relaxed); }

Runtime::IDynamicObject* CSkinModelCollectionItem::GetObject(const char* name)
{
  // With the id "list[2]", the name "title" is looked up as "list[2].title".
  const std::string id = m_id + "." + (name != nullptr ? name : "");
  return m_model.GetObjects().GetObject(id.c_str());
}

// Can run twice, since the destructor calls it after an explicit Disconnect; m_published keeps the
// second run away from the target. DisconnectAll comes last because the loop still looks the
// objects up in m_model.
void CSkinModelCollectionItem::Disconnect()
{
  m_invoker.SetEnabled(false);
  m_invoker.CancelAll();
  if (m_published)
  {
    // Removes a name only while the target still holds this item's own object under it. When
    // BuildItem refills a slot, the old item dies after the new one is built, and names that lead
    // to other objects by then must stay.
    for (const std::string& id : NamesOf(m_model.GetObjects()))
      if (m_target.GetObjects().GetObject(id.c_str()) == m_model.GetObjects().GetObject(id.c_str()))
        m_target.RemoveObject(id.c_str());
    m_published = false;
  }
  m_model.DisconnectAll();
}

CSkinModelCollectionItemFactory::CSkinModelCollectionItemFactory(CSkinModel& target, IParsedTemplate* content,
                                                                 CSkinParseScope* scope)
    : m_target(target), m_content(content), m_scope(scope)
{
  m_parser.SetKeepBuildTimeScriptEngine(true);
}

// The items go before the content and the parser they were built with.
CSkinModelCollectionItemFactory::~CSkinModelCollectionItemFactory() { m_slots.clear(); }

void CSkinModelCollectionItemFactory::Grow(int delta)
{
  if (delta > 0)
    m_slots.resize(m_slots.size() + static_cast<size_t>(delta));
}

void CSkinModelCollectionItemFactory::Shrink(int delta)
{
  // Slots go from the end, together with their items. The min keeps the unsigned size from
  // wrapping: Shrink(-5) on 3 slots leaves 0.
  if (delta < 0)
    m_slots.resize(m_slots.size() - std::min(m_slots.size(), static_cast<size_t>(-delta)));
}

DataModel::ICollectionItem* CSkinModelCollectionItemFactory::TakeItem(int index)
{
  if (index < 0 || index >= GetCount())
    return nullptr;
  // The caller owns the item from here on. The slot remains and holds null, so GetCount and the
  // other indices don't change.
  return m_slots[static_cast<size_t>(index)].release();
}

DataModel::ICollectionItem* CSkinModelCollectionItemFactory::GetItem(int index)
{
  return index >= 0 && index < GetCount() ? m_slots[static_cast<size_t>(index)].get() : nullptr;
}

bool CSkinModelCollectionItemFactory::CreateItem(int index, const char* id,
                                                 const Containers::IConstNamedAttributes& parameters)
{
  return BuildItem(index, id, parameters, false);
}

bool CSkinModelCollectionItemFactory::CreateGenericItem(int index, const char* id,
                                                        const Containers::IConstNamedAttributes& parameters)
{
  return BuildItem(index, id, parameters, true);
}

bool CSkinModelCollectionItemFactory::BuildItem(int index, const char* id,
                                                const Containers::IConstNamedAttributes& parameters, bool skipStoring)
{
  if (index < 0 || index >= GetCount() || m_content == nullptr)
    return false;
  if (CSkinModelCollectionItem::GetLiveCount() >= CSkinModelCollectionItem::kMaxLiveItems)
    return false; // the collection reports the item it could not build
  auto item = std::make_unique<CSkinModelCollectionItem>(m_target, id);
  m_parser.ResetScope();
  if (m_scope != nullptr)
    m_parser.RestoreScope(*m_scope);
  bool result = true;
  {
    CSkinModelFactory factory(&m_log, &m_parser, &item->GetModel(), &m_target);
    CSkinModelFactory::CopyCustomActionsTo(m_actions, factory);
    const Containers::CNamedAttributes none;
    result = factory.ReadModelAttributes(none, skipStoring);
    const std::unique_ptr<IParsedTemplateInstance> instance(m_content->Instantiate(parameters, &m_parser));
    if (instance != nullptr)
      (void)instance->Play();
    // BuildModel stands first so that it runs even when reading the attributes failed.
    result = factory.BuildModel() && result;
  }
  // The result of Play is dropped above, so errors in the content count only through the log.
  for (int i = 0; i < m_log.GetMessageCount(); ++i)
    if (m_log.GetMessageType(i) == Core::IMessageLog::kError)
      result = false;
  m_log.Clear();
  // A failed build is stored as well; only the early returns leave the slot as it was.
  m_slots[static_cast<size_t>(index)] = std::move(item);
  return result;
}
} // namespace Korva::AppEngine
