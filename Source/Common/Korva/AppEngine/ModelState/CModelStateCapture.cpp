// The two operations that connect a model state to a live model: Capture
// fills it from a dictionary of objects, Restore applies it to one.

#include "Korva/AppEngine/ModelState/CMetadataItemPersistentProxy.h"
#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/AppEngine/ModelState/ModelStateEntryInitializers.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Containers/IIterator.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/ICollection.h"
#include "Korva/DataModel/IObjectsGroup.h"
#include "Korva/DataModel/NamedObjectPersistence.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Properties/CustomPropertyDefault.h"
#include "Korva/Runtime/CDynamicObjectsDictionary.h"
#include "Korva/Runtime/TInterfaceTraits.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Korva::AppEngine {
namespace {
using Containers::IConstNamedAttributes;
using DataModel::IDataModelPersistencyPolicy;
using Runtime::IConstDynamicObjectsDictionary;
using Runtime::IDynamicObject;

constexpr std::string_view kCountSuffix = ".count";
constexpr std::string_view kMetaSuffix = ".meta";

const IDataModelPersistencyPolicy& Policy()
{
  return DataModel::CDataModelPersistencyPolicy::GetInstance();
}

template <class I>
I* Find(IDynamicObject& object)
{
  return static_cast<I*>(object.GetInterface(Runtime::TInterfaceTraits<I>::GetInterfaceId()));
}

template <class I>
I* Find(const IConstDynamicObjectsDictionary& objects, const char* name)
{
  IDynamicObject* object = objects.GetObject(name);
  return object != nullptr ? Find<I>(*object) : nullptr;
}

// The object name of an entry named after it with suffix; empty when the
// entry name does not end so.
std::string StripSuffix(const Core::CCharString& entryName, std::string_view suffix)
{
  const std::string_view name = entryName.GetString();
  if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix)
    return {};
  return std::string(name.substr(0, name.size() - suffix.size()));
}

std::string WithSuffix(const char* name, std::string_view suffix)
{
  std::string result(name != nullptr ? name : "");
  result.append(suffix);
  return result;
}

bool IsStringAtDefault(const DataModel::ICaptureString& string)
{
  const char* value = string.GetValue();
  const char* defaultValue = string.GetInfo().GetDefault();
  if (value == nullptr || defaultValue == nullptr)
    return value == defaultValue;
  return std::strcmp(value, defaultValue) == 0;
}

// Walks a dictionary's objects with their names; the two iterators advance
// together.
class CObjectWalk
{
public:
  explicit CObjectWalk(const IConstDynamicObjectsDictionary& objects)
      : m_objects(objects.CreateIterator()), m_names(objects.CreateNamesIterator())
  {}
  bool IsValid() const { return m_objects != nullptr && m_names != nullptr; }

  template <class Visit>
  void ForEach(Visit visit)
  {
    m_objects->Start();
    m_names->Start();
    for (; !m_objects->IsDone() && !m_names->IsDone(); m_objects->Next(), m_names->Next())
      if (IDynamicObject* object = m_objects->GetCurrent(); object != nullptr)
        visit(m_names->GetCurrent(), *object);
  }

private:
  std::unique_ptr<Containers::IIterator<IDynamicObject>> m_objects;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> m_names;
};

// The objects to save or load of a metadata, as proxies, into dictionary.
template <class Admit>
bool CollectMetadata(const Runtime::IClonableNamedObjectsFactory& metadata,
                     Runtime::IDynamicObjectsDictionary& dictionary, const char* valueInterfaceId, Admit admit)
{
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
      const_cast<Runtime::IClonableNamedObjectsFactory&>(metadata).CreateNamesIterator());
  if (names == nullptr)
    return false;
  bool collected = false;
  for (names->Start(); !names->IsDone(); names->Next())
  {
    const char* name = names->GetCurrent();
    if (name == nullptr)
      continue;
    auto proxy = std::make_unique<CMetadataItemPersistentProxy>(metadata, name);
    if (proxy->GetInterface(valueInterfaceId) == nullptr || !admit(name, *proxy))
      continue;
    collected = dictionary.AddObject(name, proxy.release(), /*owned=*/true) || collected;
  }
  return collected;
}
} // namespace

bool CModelState::CollectMetadataForSave(const Runtime::IClonableNamedObjectsFactory& metadata,
                                         Runtime::IDynamicObjectsDictionary& dictionary,
                                         const IConstNamedAttributes* context,
                                         const IDataModelPersistencyPolicy& policy)
{
  return CollectMetadata(
      metadata, dictionary, Serialization::IValueSerialize::GetInterfaceId(),
      [&](const char* name, CMetadataItemPersistentProxy& proxy) {
        if (!policy.CanSaveMetadataItem(context, &metadata, name))
          return false;
        bool skipWhenDefault = false;
        if (!policy.CanSaveObject(context, Find<DataModel::IConstObjectInfo>(proxy), &skipWhenDefault))
          return false;
        return !(skipWhenDefault && DataModel::IsAtDefaultValue(proxy));
      });
}

bool CModelState::CollectMetadataForLoad(const Runtime::IClonableNamedObjectsFactory& metadata,
                                         Runtime::IDynamicObjectsDictionary& dictionary,
                                         const IConstNamedAttributes* context,
                                         const IDataModelPersistencyPolicy& policy)
{
  return CollectMetadata(metadata, dictionary, Serialization::IValueDeSerialize::GetInterfaceId(),
                         [&](const char* name, CMetadataItemPersistentProxy&) {
                           return policy.CanLoadMetadataItem(context, &metadata, name);
                         });
}

namespace {
// Capture, object by object.
class CCapture
{
public:
  CCapture(CModelState& state, const IConstNamedAttributes* context) : m_state(state), m_context(context) {}

  void Metadata(const char* name, IDynamicObject& object)
  {
    const auto* info = Find<DataModel::IConstObjectInfo>(object);
    if (info == nullptr || info->GetMetadata() == nullptr)
      return;
    Runtime::CDynamicObjectsDictionary items;
    if (!CModelState::CollectMetadataForSave(*info->GetMetadata(), items, m_context, Policy()))
      return;
    CModelState::CStateEntry& entry = Append(m_state.GetMeta(), WithSuffix(name, kMetaSuffix).c_str());
    entry.GetValue().SetCustomPropertyInitFactory(m_state.GetCustomPropertyInitFactory());
    entry.GetValue().Capture(items, m_context);
  }

  // The first kind the object answers, in the order parameter, curve,
  // surface, string, custom property, objects group.
  void Value(const char* name, IDynamicObject& object)
  {
    if (auto* param = Find<DataModel::ICaptureParam>(object))
      Param(name, *param);
    else if (auto* curve = Find<DataModel::ICaptureCurve>(object))
      Function(name, *curve, m_state.GetCurves());
    else if (auto* surface = Find<DataModel::ICaptureSurface>(object))
      Function(name, *surface, m_state.GetSurfaces());
    else if (auto* string = Find<DataModel::ICaptureString>(object))
      String(name, *string);
    else if (auto* property = Find<DataModel::ICaptureCustomProperty>(object))
      Property(name, *property);
    else if (auto* group = Find<DataModel::IObjectsGroup>(object))
      Group(name, *group);
  }

private:
  template <class Entry>
  static Entry& Append(CModelState::TList<Entry>& list, const char* name)
  {
    Entry& entry = list.emplace_back();
    entry.SetName(name);
    return entry;
  }

  // Whether the object goes into the state: persistent in the context, and
  // not at its default when the policy leaves defaults out.
  bool IsSaved(const DataModel::IConstObjectInfo& info, bool atDefault) const
  {
    bool skipWhenDefault = false;
    return Policy().CanSaveObject(m_context, &info, &skipWhenDefault) && !(skipWhenDefault && atDefault);
  }

  void Param(const char* name, DataModel::ICaptureParam& param)
  {
    // A NaN value is never at its default.
    if (IsSaved(param.GetInfo(), param.GetValue() == param.GetInfo().GetDefault()))
      Append(m_state.GetParams(), name).SetValue(param.GetValue());
  }

  template <class ICaptureX, class Entry>
  void Function(const char* name, ICaptureX& function, CModelState::TList<Entry>& list)
  {
    // At default only while it holds the info's very default object.
    if (IsSaved(function.GetInfo(), &function.GetValue() == &function.GetInfo().GetDefaultFunction()))
      Append(list, name).SetObject(function.GetValue().Clone());
  }

  void String(const char* name, DataModel::ICaptureString& string)
  {
    if (IsSaved(string.GetInfo(), IsStringAtDefault(string)))
      Append(m_state.GetStrings(), name).SetValue(string.GetValue());
  }

  void Property(const char* name, DataModel::ICaptureCustomProperty& property)
  {
    if (!IsSaved(property.GetInfo(), DataModel::IsCustomPropertyAtDefault(property)))
      return;
    CModelState::CPropertyEntry& entry = Append(m_state.GetProperties(), name);
    entry.SetObject(property.GetValue().Clone());
    if (auto* factory = m_state.GetCustomPropertyInitFactory())
      if (DataModel::Objects::ICustomPropertyInit* initializer = factory->CreateInit())
      {
        // Kept for the values a later read creates, not run here.
        initializer->SetInfo(property.GetInfo());
        SetEntryInitializer(entry, initializer);
      }
  }

  void Group(const char* name, DataModel::IObjectsGroup& group)
  {
    if (!IsSaved(group.GetInfo(), DataModel::IsGroupAtDefaultValue(&group)))
      return;
    CModelState::CStateEntry& entry = Append(m_state.GetGroups(), name);
    entry.GetValue().SetCustomPropertyInitFactory(m_state.GetCustomPropertyInitFactory());
    entry.GetValue().Capture(group.GetObjects(), m_context);
  }

  CModelState& m_state;
  const IConstNamedAttributes* m_context;
};
} // namespace

void CModelState::Capture(const IConstDynamicObjectsDictionary& objects, const IConstNamedAttributes* context)
{
  Clear();
  if (context != nullptr)
    m_context = *context;
  CObjectWalk walk(objects);
  if (walk.IsValid())
  {
    CCapture capture(*this, context != nullptr ? &m_context : nullptr);
    walk.ForEach([this, &capture](const char* name, IDynamicObject& object) {
      // Counts of every collection, persistent or not: the policy is asked
      // when restoring.
      if (auto* collection = Find<DataModel::ICollection>(object))
      {
        CCountEntry& entry = m_collectionCounts.emplace_back();
        entry.SetName(WithSuffix(name, kCountSuffix).c_str());
        entry.SetValue(collection->GetCount());
      }
      capture.Metadata(name, object);
      capture.Value(name, object);
    });
  }
  SortLists();
  m_factoryApplied = m_factory != nullptr;
}

namespace {
// Restore, step by step.
class CRestore
{
public:
  CRestore(CModelState& state, const IConstDynamicObjectsDictionary& objects)
      : m_state(state), m_objects(objects), m_context(state.GetContext().GetCount() > 0 ? &state.GetContext() : nullptr)
  {}

  void CollectionCounts()
  {
    for (const CModelState::CCountEntry& entry : m_state.GetCollectionCounts())
    {
      const std::string name = StripSuffix(entry.GetName(), kCountSuffix);
      auto* collection = Find<DataModel::ICollection>(m_objects, name.c_str());
      if (collection == nullptr || collection->GetCount() == entry.GetValue())
        continue;
      const DataModel::IConstObjectInfo* info = collection->GetCountInfo();
      if (info == nullptr || Policy().CanLoadObject(m_context, info))
        collection->SetCount(entry.GetValue());
    }
  }

  // Before the values, so a restored "locked" governs their loads.
  void Metadata()
  {
    for (CModelState::CStateEntry& entry : m_state.GetMeta())
    {
      const std::string name = StripSuffix(entry.GetName(), kMetaSuffix);
      const auto* info = Find<DataModel::IConstObjectInfo>(m_objects, name.c_str());
      if (info == nullptr || info->GetMetadata() == nullptr)
        continue;
      Runtime::CDynamicObjectsDictionary items;
      if (CModelState::CollectMetadataForLoad(*info->GetMetadata(), items, m_context, Policy()))
        entry.GetValue().Restore(items);
    }
  }

  void Groups()
  {
    for (CModelState::CStateEntry& entry : m_state.GetGroups())
    {
      auto* group = Find<DataModel::IObjectsGroup>(m_objects, entry.GetName().GetString());
      if (group != nullptr && Policy().CanLoadObject(m_context, &group->GetInfo()))
        entry.GetValue().Restore(group->GetObjects());
    }
  }

  // Every loadable object the state does not name goes back to its default.
  void ResetUnnamed()
  {
    CObjectWalk walk(m_objects);
    if (!walk.IsValid())
      return;
    // The state's names in one set, sized once; the dictionary's names it
    // lacks are copied out before the first reset, whose listeners may
    // change the model.
    std::unordered_set<std::string_view> named;
    named.reserve(m_state.GetParams().size() + m_state.GetCurves().size() + m_state.GetSurfaces().size() +
                  m_state.GetStrings().size() + m_state.GetProperties().size() + m_state.GetCollectionCounts().size() +
                  m_state.GetGroups().size());
    const auto name = [&named](const auto& list) {
      for (const auto& entry : list)
        named.emplace(entry.GetName().GetString());
    };
    name(m_state.GetParams());
    name(m_state.GetCurves());
    name(m_state.GetSurfaces());
    name(m_state.GetStrings());
    name(m_state.GetProperties());
    name(m_state.GetCollectionCounts());
    name(m_state.GetGroups());
    std::vector<std::string> left;
    walk.ForEach([&named, &left](const char* objectName, IDynamicObject&) {
      const std::string_view text(objectName != nullptr ? objectName : "");
      if (named.find(text) == named.end())
        left.emplace_back(text);
    });
    // Looked up again by name: a reset's listeners may change the model.
    for (const std::string& objectName : left)
      if (IDynamicObject* object = m_objects.GetObject(objectName.c_str()); object != nullptr)
        if (Policy().CanLoadObject(m_context, Find<DataModel::IConstObjectInfo>(*object)))
          ResetToDefault(*object);
  }

  void Params()
  {
    for (const CModelState::CParamEntry& entry : m_state.GetParams())
      if (auto* param = Loadable<DataModel::ICaptureParam>(entry))
        param->SetValue(entry.GetValue());
  }

  template <class ICaptureX, class Entry>
  void Functions(const CModelState::TList<Entry>& list)
  {
    for (const Entry& entry : list)
      if (entry.GetObject() != nullptr)
        if (auto* function = Loadable<ICaptureX>(entry))
          function->SetValue(*entry.GetObject());
  }

  void Strings()
  {
    for (const CModelState::CStringEntry& entry : m_state.GetStrings())
      if (auto* string = Loadable<DataModel::ICaptureString>(entry))
        string->SetValue(entry.GetValue().GetString());
  }

  void Properties()
  {
    auto* factory = m_state.GetCustomPropertyInitFactory();
    for (CModelState::CPropertyEntry& entry : m_state.GetProperties())
    {
      auto* property = Find<DataModel::ICaptureCustomProperty>(m_objects, entry.GetName().GetString());
      if (property == nullptr)
        continue;
      if (!m_state.IsFactoryApplied() && factory != nullptr)
        if (DataModel::Objects::ICustomPropertyInit* initializer = factory->CreateInit())
        {
          initializer->SetInfo(property->GetInfo());
          SetEntryInitializer(entry, initializer);
          initializer->Init(entry.GetObject());
        }
      if (entry.GetObject() != nullptr && Policy().CanLoadObject(m_context, &property->GetInfo()))
        property->SetValue(*entry.GetObject());
    }
  }

private:
  // The object of the entry's name as ICaptureX, when the policy lets it
  // load.
  template <class ICaptureX, class Entry>
  ICaptureX* Loadable(const Entry& entry) const
  {
    auto* object = Find<ICaptureX>(m_objects, entry.GetName().GetString());
    return object != nullptr && Policy().CanLoadObject(m_context, &object->GetInfo()) ? object : nullptr;
  }

  // Every writable face the object answers goes back to its default; a group
  // resets its members.
  static void ResetToDefault(IDynamicObject& object)
  {
    if (auto* param = Find<DataModel::ICaptureParam>(object))
      param->SetValue(param->GetInfo().GetDefault());
    if (auto* curve = Find<DataModel::ICaptureCurve>(object))
      curve->SetValue(curve->GetInfo().GetDefaultFunction());
    if (auto* surface = Find<DataModel::ICaptureSurface>(object))
      surface->SetValue(surface->GetInfo().GetDefaultFunction());
    if (auto* string = Find<DataModel::ICaptureString>(object))
      string->SetValue(string->GetInfo().GetDefault());
    if (auto* property = Find<DataModel::ICaptureCustomProperty>(object))
      property->SetValue(property->GetInfo().GetDefaultValue());
    if (auto* group = Find<DataModel::IObjectsGroup>(object))
      group->ResetToDefault();
  }

  CModelState& m_state;
  const IConstDynamicObjectsDictionary& m_objects;
  const IConstNamedAttributes* m_context;
};
} // namespace

void CModelState::Restore(const IConstDynamicObjectsDictionary& objects)
{
  CRestore restore(*this, objects);
  restore.CollectionCounts();
  restore.Metadata();
  restore.Groups();
  if (!m_incremental)
    restore.ResetUnnamed();
  restore.Params();
  restore.Functions<DataModel::ICaptureCurve>(m_curves);
  restore.Functions<DataModel::ICaptureSurface>(m_surfaces);
  restore.Strings();
  restore.Properties();
  m_factoryApplied = m_factory != nullptr;
}
} // namespace Korva::AppEngine
