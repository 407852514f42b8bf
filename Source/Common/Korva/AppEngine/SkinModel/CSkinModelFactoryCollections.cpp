// COLLECTION and FOREACH in a model document: the element's content is
// recorded, not built; at the element's end it becomes the item factory of
// the collection, which builds it once per item when the build sets the
// counts.
#include "Korva/AppEngine/Attributes/ModelAttributeValues.h"
#include "Korva/AppEngine/SkinModel/CSkinCollection.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelCollectionItemFactory.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParseScope.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinParser/IParsedTemplate.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "Korva/AppEngine/SkinModel/SkinModelListing.h"

namespace Korva::AppEngine {
namespace {
using Attributes = Containers::IConstNamedAttributes;
using CStart = Core::TArgReturnCommand<CSkinModelFactory, bool, const Attributes&>;
using CEnd = Core::TReturnCommand<CSkinModelFactory, bool>;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

constexpr int kScopeFile = 1;
constexpr int kScopeVariables = 2;
constexpr int kScopeTemplates = 4;
constexpr int kScopeDefines = 8;

const char* TextOf(const Attributes& attributes, const char* name)
{
  const char* text = attributes.GetValue(name);
  return text != nullptr ? text : "";
}

// Sets the collection's count at the collection-count stage of the build.
class CInitialCountCommand : public Core::TIReturnCommand<bool>
{
public:
  CInitialCountCommand(CSkinCollection& collection, int count) : m_collection(collection), m_count(count) {}
  bool Execute() override
  {
    m_collection.SetCount(m_count);
    return true;
  }

private:
  CSkinCollection& m_collection; // owned by the model
  int m_count;
};

} // namespace

int CSkinModelFactory::ReadImportFlags(const Attributes& attributes)
{
  int flags = kScopeFile;
  if (ReadDefaultTrueAttribute(attributes, "import_variables"))
    flags |= kScopeVariables;
  if (ReadBoolAttribute(attributes, "import_templates"))
    flags |= kScopeTemplates;
  if (ReadBoolAttribute(attributes, "import_defines"))
    flags |= kScopeDefines;
  return flags;
}

bool CSkinModelFactory::StartCollection(const Attributes& attributes)
{
  m_parser->StartRecording(nullptr);
  m_currentCollection = nullptr;
  m_currentForEach = nullptr;
  const std::string id = TextOf(attributes, "id");
  if (id.empty())
  {
    Error("Cannot create collection, id field is empty.");
    return false;
  }
  m_collectionImportFlags = ReadImportFlags(attributes);
  CSkinModel& target = GetModel();
  auto* collection = new CSkinCollection(id.c_str());
  collection->SetMessageLog(m_log);
  if (const char* itemName = attributes.GetValue("item_name"))
    collection->SetItemName(itemName);
  (void)target.AddCollection(id.c_str(), collection, nullptr, 1);
  m_currentCollection = collection;
  const std::string countId = id + ".count";
  if (ReadBoolAttribute(attributes, "persistent"))
    AddPersistentId(id.c_str());
  if (ReadBoolAttribute(attributes, "exposed") && !m_prePassDone)
  {
    GetExportList().Add(id.c_str());
    GetExportList().Add(countId.c_str());
  }
  const int minCount = ReadIntAttribute(attributes, "min_count", 0);
  const int maxCount = ReadIntAttribute(attributes, "max_count", INT_MAX);
  collection->SetCountRange(minCount, maxCount);
  const int initial = collection->LimitCount(ReadIntAttribute(attributes, "count", 0));
  bool result = true;
  if (GetExposure().IsExposed(countId.c_str()))
    result = ExposeCollectionCount(*collection, attributes, countId, initial);
  m_collections.push_back(collection);
  AddInitialCountCommand(new CInitialCountCommand(*collection, initial));
  return result;
}

namespace {
// A state's collection count is read in the first pass, before the values of
// the items it makes: they are read into items that exist.
void MarkCountLoadedFirst(CParamInfo& info)
{
  DataModel::Objects::CMTSharedMetadata metadata;
  if (const auto* attributed = info.GetMetadata())
    metadata.AddFactory(*attributed);
  (void)metadata.AddConstParam("persistence_priority",
                               CParamInfo(DataModel::Objects::kBoolean, "Priority", "", nullptr,
                                          new DataModel::Objects::CEnumToText("Off;On", 0, false), 0.0, 1.0, 1.0));
  info.SetMetadata(&metadata);
}
} // namespace

bool CSkinModelFactory::ExposeCollectionCount(CSkinCollection& collection, const Attributes& attributes,
                                              const std::string& countId, int initial)
{
  // Writes, from a skin or a script, go through SetCount and its limits.
  using CWrapper = DataModel::TCaptureValueWrapper<CSkinCollection, IConstParamInfo, CParamInfo, int, int>;
  auto* param = new CWrapper(&collection, &CSkinCollection::GetCount, &CSkinCollection::SetCount,
                             &collection.GetItemsChangedEvent());
  CParamInfo& info = param->GetWritableInfo();
  info.SetName(countId.c_str());
  info.SetMin(collection.LimitCount(INT_MIN));
  info.SetMax(collection.LimitCount(INT_MAX));
  info.SetDefault(initial);
  const bool described = ReadSubParamInfoAttributes(info, attributes, "count");
  MarkCountLoadedFirst(info);
  info.SetType(DataModel::Objects::kInteger);
  const bool added =
      GetModel().AddParam(countId.c_str(), static_cast<DataModel::ICaptureParam*>(param), &GetExposure(), 1);
  if (added)
    collection.SetCountInfo(&param->GetInfo());
  return described && added;
}

bool CSkinModelFactory::StartForEach(const Attributes& attributes)
{
  m_parser->StartRecording(nullptr);
  m_currentCollection = nullptr;
  m_currentForEach = nullptr;
  const char* sources = attributes.GetValue("collection_id");
  if (sources == nullptr)
  {
    Error("Cannot create \"foreach\" collection, collection_id field is empty.");
    return false;
  }
  m_collectionImportFlags = ReadImportFlags(attributes);
  CSkinModel& target = GetModel();
  const std::string id = TextOf(attributes, "id");
  auto* each = new CForEachSkinCollection(id.c_str());
  each->SetMessageLog(m_log);
  if (const char* itemName = attributes.GetValue("item_name"))
    each->SetItemName(itemName);
  if (!id.empty())
    (void)target.AddConstCollection(id.c_str(), each, nullptr, 1);
  else
    target.AddDisconnectHandler(each, 1);
  m_currentForEach = each;
  const std::string countId = id + ".count";
  if (ReadBoolAttribute(attributes, "exposed"))
    GetExportList().Add(countId.c_str());
  bool result = true;
  if (!id.empty() && GetExposure().IsExposed(countId.c_str()))
  {
    using CWrapper = DataModel::TConstCaptureValueWrapper<CForEachSkinCollection, IConstParamInfo, CParamInfo, int>;
    auto* param = new CWrapper(each, &CForEachSkinCollection::GetCount, &each->GetItemsChangedEvent());
    CParamInfo& info = param->GetWritableInfo();
    info.SetName(countId.c_str());
    info.SetMin(0.0);
    info.SetMax(INT_MAX);
    info.SetDefault(each->GetCount());
    info.SetType(DataModel::Objects::kInteger);
    result = target.AddConstParam(countId.c_str(), static_cast<const DataModel::IConstCaptureParam*>(param),
                                  &GetExposure(), 1);
  }
  ForEachListed(sources, [&](const std::string& source) {
    using CAdd = TConnectByRefWithIdCommand<CForEachSkinCollection, DataModel::IConstCollection>;
    AddPreLinkCommand(new CAdd(GetObjects(), each, &CForEachSkinCollection::AddCollection, source.c_str()));
  });
  m_collections.push_back(each);
  return result;
}

bool CSkinModelFactory::EndCollectionElement(CSkinCollectionBase*& current)
{
  std::unique_ptr<IParsedTemplate> content(m_parser->StopRecording(nullptr));
  if (content == nullptr)
    return true;
  auto factory = std::make_unique<CSkinModelCollectionItemFactory>(
      GetModel(), content.release(), m_parser->CreateScopeSnapshot(m_collectionImportFlags));
  CloneCustomActions(factory->GetCustomActions(), m_customActions);
  if (current != nullptr)
    current->SetItemFactory(factory.release());
  current = nullptr;
  return true;
}

bool CSkinModelFactory::SetPendingCollectionItemFactory(ISkinCollectionItemFactory* factory)
{
  std::unique_ptr<ISkinCollectionItemFactory> owned(factory);
  if (m_currentCollection != nullptr)
    m_currentCollection->SetItemFactory(owned.release());
  m_currentCollection = nullptr;
  return true;
}

bool CSkinModelFactory::SetPendingForEachItemFactory(ISkinCollectionItemFactory* factory)
{
  std::unique_ptr<ISkinCollectionItemFactory> owned(factory);
  if (m_currentForEach != nullptr)
    m_currentForEach->SetItemFactory(owned.release());
  m_currentForEach = nullptr;
  return true;
}

bool CSkinModelFactory::EndCollection()
{
  CSkinCollectionBase* current = m_currentCollection;
  m_currentCollection = nullptr;
  return EndCollectionElement(current);
}

bool CSkinModelFactory::EndForEach()
{
  CSkinCollectionBase* current = m_currentForEach;
  m_currentForEach = nullptr;
  return EndCollectionElement(current);
}

void CSkinModelFactory::RegisterCollectionHandlers()
{
  CSkinParser& parser = *m_parser;
  parser.AddStartElementHandler("COLLECTION", new CStart(this, &CSkinModelFactory::StartCollection));
  parser.AddEndElementHandler("COLLECTION", new CEnd(this, &CSkinModelFactory::EndCollection));
  parser.AddStartElementHandler("FOREACH", new CStart(this, &CSkinModelFactory::StartForEach));
  parser.AddEndElementHandler("FOREACH", new CEnd(this, &CSkinModelFactory::EndForEach));
}
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
std::string ItemParameterName(const Attributes& attributes, const char* suffix)
{
  const char* itemName = attributes.GetValue("item_name");
  return std::string(itemName != nullptr ? itemName : "item") + suffix;
}
} // namespace

bool CSkinModelFactory::PreStartCollection(const Attributes& attributes)
{
  // A nested collection is part of the outer content and is read when that
  // content is replayed.
  if (m_recordedAttributes != nullptr)
    return true;
  m_recordedAttributes = std::make_unique<Containers::CNamedAttributes>(attributes);
  m_parser->StartRecording(nullptr);
  const std::string id = TextOf(attributes, "id");
  const bool exposed = ReadBoolAttribute(attributes, "exposed");
  if (!id.empty() && (exposed || ReadBoolAttribute(attributes, "persistent")))
  {
    const std::string countId = id + ".count";
    GetExposure().Add(countId.c_str());
    if (exposed)
      GetExportList().Add(countId.c_str());
  }
  return true;
}

bool CSkinModelFactory::ReplayContent(IParsedTemplate& content, const Containers::IConstNamedAttributes& parameters)
{
  const std::unique_ptr<IParsedTemplateInstance> instance(content.Instantiate(parameters, m_parser));
  return instance != nullptr && instance->Play();
}

bool CSkinModelFactory::PreEndCollection()
{
  std::unique_ptr<IParsedTemplate> content(m_parser->StopRecording(nullptr));
  const std::unique_ptr<Containers::CNamedAttributes> attributes(std::move(m_recordedAttributes));
  if (content == nullptr || attributes == nullptr)
    return true;
  const std::string generic = std::string(TextOf(*attributes, "id")) + "[]";
  const std::string idName = ItemParameterName(*attributes, "_id");
  const std::string indexName = ItemParameterName(*attributes, "_index");
  const int maxCount = ReadIntAttribute(*attributes, "max_count", -1);
  const bool all = std::string(TextOf(*attributes, "preprocess_all")) == "true";
  if (maxCount < 0 && all && m_log != nullptr)
    m_log->AddMessage(Core::IMessageLog::kWarning,
                      (std::string(m_parser->GetCurrentElementName()) +
                       ": static requires valid finite max_count value. directive ignored")
                          .c_str(),
                      0);
  Containers::CNamedAttributes parameters;
  parameters.SetValue(idName.c_str(), generic.c_str());
  parameters.SetValue(indexName.c_str(), "0");
  bool result = ReplayContent(*content, parameters);
  // The content's identifiers may depend on the index: every index then.
  if (all)
    for (int index = 0; index < std::min(maxCount, CSkinCollectionBase::kMaxCount); ++index)
    {
      parameters.SetValue(indexName.c_str(), std::to_string(index).c_str());
      result = ReplayContent(*content, parameters) && result;
    }
  return result;
}

bool CSkinModelFactory::PreEndForEach()
{
  std::unique_ptr<IParsedTemplate> content(m_parser->StopRecording(nullptr));
  const std::unique_ptr<Containers::CNamedAttributes> attributes(std::move(m_recordedAttributes));
  if (content == nullptr || attributes == nullptr)
    return true;
  const std::string idName = ItemParameterName(*attributes, "_id");
  Containers::CNamedAttributes parameters;
  parameters.SetValue(idName.c_str(), (std::string(TextOf(*attributes, "id")) + "[]").c_str());
  parameters.SetValue(ItemParameterName(*attributes, "_index").c_str(), "0");
  ForEachListed(TextOf(*attributes, "collection_id"), [&](const std::string& source) {
    parameters.SetValue((source + "_" + idName).c_str(), (source + "[]").c_str());
  });
  return ReplayContent(*content, parameters);
}

void CSkinModelFactory::RegisterCollectionPrePassHandlers()
{
  CSkinParser& parser = *m_parser;
  for (const char* name : {"COLLECTION", "FOREACH"})
    parser.AddStartElementHandler(name, new CStart(this, &CSkinModelFactory::PreStartCollection));
  parser.AddEndElementHandler("COLLECTION", new CEnd(this, &CSkinModelFactory::PreEndCollection));
  parser.AddEndElementHandler("FOREACH", new CEnd(this, &CSkinModelFactory::PreEndForEach));
}
} // namespace Korva::AppEngine
