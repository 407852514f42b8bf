#pragma once

#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/ISkinCollectionItemFactory.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/System/Invokers/CCancellableThreadInvoker.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
struct CSkinParseScope;
class IParsedTemplate;

// One item of a collection in a model document: a skin model of its own,
// named with the item identifier, whose objects are published into the
// collection's model. Disconnecting it stops its invoker (what its objects
// posted and has not run is cancelled), takes its objects out of the
// collection's model and disconnects its model.
//
// The thread of the collection's model only.
class CSkinModelCollectionItem : public DataModel::ICollectionItem
{
public:
  CSkinModelCollectionItem(CSkinModel& target, const char* id);
  // Disconnects first.
  ~CSkinModelCollectionItem() override;
  CSkinModelCollectionItem(const CSkinModelCollectionItem&) = delete;
  CSkinModelCollectionItem& operator=(const CSkinModelCollectionItem&) = delete;

  Runtime::IDynamicObject* GetObject(const char* name) override;
  void Disconnect() override;
  CSkinModel& GetModel() { return m_model; }

  // Items alive in the process. Counts come from documents, and an item's
  // content may hold collections of its own: the product of nested counts
  // is bounded by refusing items beyond kMaxLiveItems.
  static constexpr int kMaxLiveItems = 65536;
  static int GetLiveCount();

private:
  CSkinModel& m_target; // not owned
  std::string m_id;
  System::CCancellableThreadInvoker m_invoker;
  CSkinModel m_model;
  bool m_published = true;
  static std::atomic<int> s_live;
};

// Builds the model items of a COLLECTION or FOREACH from the content it
// recorded, each with a skin model factory over a parser of its own whose
// scope starts from the snapshot taken at the element. Messages of item
// builds are counted (a build with an error fails) and dropped.
class CSkinModelCollectionItemFactory : public ISkinCollectionItemFactory
{
public:
  // content and scope (may be null) are taken over.
  CSkinModelCollectionItemFactory(CSkinModel& target, IParsedTemplate* content, CSkinParseScope* scope);
  ~CSkinModelCollectionItemFactory() override;

  CSkinModelFactory::CActionTable& GetCustomActions() { return m_actions; }

  int GetCount() const override { return static_cast<int>(m_slots.size()); }
  void BeginUpdate() override {}
  void Grow(int delta) override;
  bool CreateItem(int index, const char* id, const Containers::IConstNamedAttributes& parameters) override;
  bool CreateGenericItem(int index, const char* id, const Containers::IConstNamedAttributes& parameters) override;
  DataModel::ICollectionItem* TakeItem(int index) override;
  DataModel::ICollectionItem* GetItem(int index) override;
  void Shrink(int delta) override;
  void EndUpdate(bool) override {}
  ISkinModel* GetModel() override { return &m_target; }

private:
  bool BuildItem(int index, const char* id, const Containers::IConstNamedAttributes& parameters, bool skipStoring);

  std::vector<std::unique_ptr<CSkinModelCollectionItem>> m_slots;
  CSkinModel& m_target; // not owned
  std::unique_ptr<IParsedTemplate> m_content;
  std::unique_ptr<CSkinParseScope> m_scope;
  CSkinModelFactory::CActionTable m_actions;
  CoreUtilities::CMemMessageLog m_log;
  CSkinParser m_parser{&m_log};
};
} // namespace Korva::AppEngine
