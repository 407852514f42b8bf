#pragma once

#include "Korva/AppEngine/SkinModel/ISkinCollectionItemFactory.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"

#include <memory>
#include <vector>

namespace Korva::GUI {
class ILightWidget;
class IResourcesManager;
} // namespace Korva::GUI

namespace Korva::Layout {
class ILayoutCell;
} // namespace Korva::Layout

namespace Korva::AppEngine {
class CGUISkinData;
using CSkinUI = CGUISkinData;
struct CSkinParseScope;
class IParsedTemplate;

// One GUI item of a skin collection: a skin UI of its own (its model's
// objects are published into the parent's model) whose widgets and cells
// sit in the parent's container where the collection stood. Disconnecting
// takes the item's objects out of the parent's model, disconnects the
// item's skin data (which stops listening to the item's controls and
// disconnects its model), and only then takes the cells and widgets out of
// the parent and deletes the widgets with their controls.
class CSkinUICollectionItem : public DataModel::ICollectionItem
{
public:
  CSkinUICollectionItem(ISkinUI& parent, const char* id);
  ~CSkinUICollectionItem() override;
  CSkinUICollectionItem(const CSkinUICollectionItem&) = delete;
  CSkinUICollectionItem& operator=(const CSkinUICollectionItem&) = delete;

  CSkinUI& GetSkinUI() { return *m_skin; }
  Runtime::IDynamicObject* GetObject(const char* name) override;
  void Disconnect() override;
  // What the item's build put into the parent's light widget and container.
  void KeepPlacement(GUI::ILightWidget* parent, std::vector<GUI::ILightWidget*> widgets,
                     Layout::IGroupLayoutCell* container);

private:
  ISkinUI& m_parent;
  std::string m_id;
  std::unique_ptr<CSkinUI> m_skin;
  GUI::ILightWidget* m_parentWidget = nullptr;
  std::vector<GUI::ILightWidget*> m_widgets;
  Layout::IGroupLayoutCell* m_container = nullptr;
  bool m_connected = true;
};

// Builds the GUI items of a COLLECTION or FOREACH of a skin from the content
// the element recorded: item i is parsed by an element handler of its own in
// item mode (no windows, no open lists), starting from the insertion
// context where item i - 1 ended (item 0 from the element's), with a parser
// whose scope starts from the snapshot taken at the element. Item messages
// go to the log given (the skin's), like a skin load's.
//
// The thread of the skin's model (the GUI thread).
class CSkinUICollectionItemFactory : public ISkinCollectionItemFactory
{
public:
  // content and scope are taken over; parent, resources and log are not.
  CSkinUICollectionItemFactory(ISkinUI& parent, IParsedTemplate* content, GUI::IResourcesManager* resources,
                               CSkinParseScope* scope, const CSkinUIElementsHandler::CHandlerState& state,
                               Core::IMessageLog* log);
  ~CSkinUICollectionItemFactory() override;

  int GetCount() const override { return static_cast<int>(m_slots.size()); }
  void BeginUpdate() override {}
  void Grow(int delta) override;
  bool CreateItem(int index, const char* id, const Containers::IConstNamedAttributes& parameters) override;
  bool CreateGenericItem(int, const char*, const Containers::IConstNamedAttributes&) override { return true; }
  DataModel::ICollectionItem* TakeItem(int index) override;
  DataModel::ICollectionItem* GetItem(int index) override;
  void Shrink(int delta) override;
  void EndUpdate(bool relayout) override;
  ISkinModel* GetModel() override;

private:
  ISkinUI& m_parent;
  std::unique_ptr<IParsedTemplate> m_content;
  GUI::IResourcesManager* m_resources;
  std::unique_ptr<CSkinParseScope> m_scope;
  Core::IMessageLog* m_log;
  CSkinParser m_parser;
  // One more than the slots: where each item starts, and where the last ended.
  std::vector<CSkinUIElementsHandler::CHandlerState> m_states;
  std::vector<std::unique_ptr<CSkinUICollectionItem>> m_slots;
};
} // namespace Korva::AppEngine
