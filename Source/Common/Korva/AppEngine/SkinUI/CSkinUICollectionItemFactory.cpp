/*
 * Builds the items of a skin collection by playing one parsed template per item into the parent
 * skin, and takes them down again. Each item has its own skin data, while its widgets and layout
 * cells go into the parent's widget and container. The factory keeps a chain of handler states, so
 * every item continues where the one before it ended. Slots must exist through Grow before
 * CreateItem fills them, and items are to be created in ascending index order.
 */
#include "Korva/AppEngine/SkinUI/CSkinUICollectionItemFactory.h"

#include "Korva/AppEngine/SkinParser/CSkinParseScope.h"
#include "Korva/AppEngine/SkinParser/IParsedTemplate.h"
#include "Korva/AppEngine/SkinUI/CSkinUI.h"
#include "Korva/Containers/I2WaysIterator.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/Layout/IGroupLayoutCell.h"

#include <algorithm>

namespace Korva::AppEngine {
namespace {
// Copies the names out, so callers can change a dictionary without an iterator open on it.
std::vector<std::string> NamesOf(const IAppObjectsDictionary& objects)
{
  std::vector<std::string> names;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator(objects.CreateNamesIterator());
  for (iterator->Start(); !iterator->IsDone(); iterator->Next())
    names.emplace_back(iterator->GetCurrent());
  return names;
}

// A snapshot: CreateItem takes one before and one after the template runs and compares them.
std::vector<GUI::ILightWidget*> ChildrenOf(GUI::ILightWidget* parent)
{
  std::vector<GUI::ILightWidget*> children;
  if (parent == nullptr)
    return children;
  const std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> iterator(parent->GetChildren());
  for (iterator->Start(); !iterator->IsDone(); iterator->Next())
    children.push_back(iterator->GetCurrent());
  return children;
}
} // namespace

// The item shares the parent's timers, thread invoker and scale, but has a model of its own, which
// lets Disconnect tell its objects from the parent's.
CSkinUICollectionItem::CSkinUICollectionItem(ISkinUI& parent, const char* id)
    : m_parent(parent), m_id(id != nullptr ? id : ""),
      m_skin(std::make_unique<CSkinUI>(parent.GetModel().GetTimerProvider(), parent.GetModel().GetThreadInvoker(),
                                       nullptr))
{
  m_skin->SetScale(parent.GetScaleX(), parent.GetScaleY());
}

CSkinUICollectionItem::~CSkinUICollectionItem()
{
  Disconnect();
}

// Objects are stored under the item's id: for item "row3" the name "label" looks up "row3.label".
Runtime::IDynamicObject* CSkinUICollectionItem::GetObject(const char* name)
{
  const std::string full = m_id + "." + (name != nullptr ? name : "");
  return m_skin->GetModel().GetObjects().GetObject(full.c_str());
}

void CSkinUICollectionItem::KeepPlacement(GUI::ILightWidget* parent, std::vector<GUI::ILightWidget*> widgets,
                                          Layout::IGroupLayoutCell* container)
{
  m_parentWidget = parent;
  m_widgets = std::move(widgets);
  m_container = container;
}

// Runs once: m_connected turns a second call, such as the destructor's after an explicit one, into
// a no-op. The order matters: objects first, then listeners, then cells, and the widgets last.
void CSkinUICollectionItem::Disconnect()
{
  if (!m_connected)
    return;
  m_connected = false;
  // The item's objects leave the parent's model before anything they watch.
  CSkinModel& target = m_parent.GetModel();
  const IAppObjectsDictionary& own = m_skin->GetModel().GetObjects();
  // Compares the objects, not just the ids: an object that another owner has since put in the
  // parent's model under the same id stays there.
  for (const std::string& id : NamesOf(own))
    if (target.GetObjects().GetObject(id.c_str()) == own.GetObject(id.c_str()))
      target.RemoveObject(id.c_str());
  // The item's skin data lets go of what it listens to (the controls'
  // gestures among them) and disconnects its model, all while the widgets
  // that hold the controls still exist: they go below.
  m_skin->Disconnect();
  if (m_container != nullptr)
  {
    for (Layout::ILayoutCell* cell : m_skin->GetRootLayoutCells())
      m_container->RemoveCell(cell, true);
    // The cells have left the container, so the skin data must not keep pointers to them.
    m_skin->ForgetRootLayoutCells();
  }
  if (m_parentWidget != nullptr)
    for (GUI::ILightWidget* widget : m_widgets)
      if (m_parentWidget->RemoveChild(widget))
        delete widget;
  m_widgets.clear();
}

CSkinUICollectionItemFactory::CSkinUICollectionItemFactory(ISkinUI& parent, IParsedTemplate* content,
                                                           GUI::IResourcesManager* resources, CSkinParseScope* scope,
                                                           const CSkinUIElementsHandler::CHandlerState& state,
                                                           Core::IMessageLog* log)
    : m_parent(parent), m_content(content), m_resources(resources), m_scope(scope), m_log(log), m_parser(log)
{
  m_parser.SetKeepBuildTimeScriptEngine(true);
  // m_states holds one entry more than there are slots: entry i is where item i starts, entry i +
  // 1 where it ended. This first one is the start of item 0.
  m_states.push_back(state);
}

CSkinUICollectionItemFactory::~CSkinUICollectionItemFactory()
{
  // The last made goes first: its widgets sit after the others'.
  while (!m_slots.empty())
    m_slots.pop_back();
}

ISkinModel* CSkinUICollectionItemFactory::GetModel()
{
  return &m_parent.GetModel();
}

void CSkinUICollectionItemFactory::Grow(int delta)
{
  for (int i = 0; i < delta; ++i)
  {
    m_slots.emplace_back();
    // A placeholder that keeps the chain one longer than the slots; CreateItem overwrites it with
    // the item's real end state.
    m_states.push_back(m_states.back());
  }
}

// delta is negative here: Shrink(-2) drops the last two items, and a positive value drops none.
// Each slot goes with its end state, so the last remaining state is again where a new item would
// start.
void CSkinUICollectionItemFactory::Shrink(int delta)
{
  for (int i = 0; i < -delta && !m_slots.empty(); ++i)
  {
    m_slots.pop_back();
    m_states.pop_back();
  }
}

// Ownership passes to the caller. The slot stays, now empty, so the other indexes do not shift and
// GetItem gives null for this one.
DataModel::ICollectionItem* CSkinUICollectionItemFactory::TakeItem(int index)
{
  if (index < 0 || index >= GetCount())
    return nullptr;
  return m_slots[static_cast<std::size_t>(index)].release();
}

// Lends the item, which the factory still owns; null for an index out of range or a slot not
// filled yet.
DataModel::ICollectionItem* CSkinUICollectionItemFactory::GetItem(int index)
{
  if (index < 0 || index >= GetCount())
    return nullptr;
  return m_slots[static_cast<std::size_t>(index)].get();
}

void CSkinUICollectionItemFactory::EndUpdate(bool relayout)
{
  if (!relayout)
    return;
  if (Layout::IGroupLayoutCell* container = m_states.front().rootLayoutCell)
    container->UpdateShown(true);
}

bool CSkinUICollectionItemFactory::CreateItem(int index, const char* id,
                                              const Containers::IConstNamedAttributes& parameters)
{
  if (index < 0 || index >= GetCount() || m_content == nullptr)
    return false;
  auto item = std::make_unique<CSkinUICollectionItem>(m_parent, id);
  // Every item starts from the same scope, without anything an earlier item left in the parser.
  m_parser.ResetScope();
  if (m_scope != nullptr)
    m_parser.RestoreScope(*m_scope);
  const CSkinUIElementsHandler::CHandlerState& start = m_states[static_cast<std::size_t>(index)];
  GUI::ILightWidget* parentWidget = start.parents.lightWidget;
  // The template adds its widgets straight to the shared parent, so the item's own are found by
  // difference: {a, b} before and {a, b, c} after leaves {c}.
  const std::vector<GUI::ILightWidget*> before = ChildrenOf(parentWidget);
  bool result = true;
  {
    // The handler lives only in this block: it is gone before the children are compared and the
    // item is stored.
    CSkinUIElementsHandler handler(m_log, &m_parser, &item->GetSkinUI(), &m_parent, &m_parent.GetModel());
    handler.SetItemMode(true);
    handler.SetResourcesManager(m_resources);
    handler.SetState(start);
    // Built while the skin loads, the container waits for the skin's end to
    // lay out; built later (the count grew), it stays active and lays the
    // new item out at once.
    handler.SetResumeRootLayout(start.rootLayoutCell != nullptr && start.rootLayoutCell->IsActive());
    const Containers::CNamedAttributes none;
    result = handler.GetModelFactory().ReadModelAttributes(none, false);
    const std::unique_ptr<IParsedTemplateInstance> instance(m_content->Instantiate(parameters, &m_parser));
    if (instance != nullptr)
      (void)instance->Play();
    // FinishLoading stands first in the condition so that it runs even when reading the model
    // attributes failed.
    result = handler.FinishLoading() && result;
    // Becomes the start of the next item, which is why the items are made in order.
    handler.GetState(m_states[static_cast<std::size_t>(index) + 1]);
  }
  std::vector<GUI::ILightWidget*> added;
  for (GUI::ILightWidget* child : ChildrenOf(parentWidget))
    if (std::find(before.begin(), before.end(), child) == before.end())
      added.push_back(child);
  // Tells the item what its Disconnect has to take out of the shared parent and container.
  item->KeepPlacement(parentWidget, std::move(added), start.rootLayoutCell);
  // The item is stored even when the result is false, so whatever it did create is still taken
  // down with it.
  m_slots[static_cast<std::size_t>(index)] = std::move(item);
  return result;
}
} // namespace Korva::AppEngine
