// The MODEL elements of custom properties and of the selectors, objects that
// stand for one of a list of parameters, strings or properties chosen by an
// index the skin exposes as "<id>.selected_index".
#include "Korva/AppEngine/Attributes/ModelAttributeValues.h"
#include "Korva/AppEngine/Attributes/ObjectInfoAttributes.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"
#include "Korva/DataModel/Capture/TConstCaptureObjectSelector.h"

#include <string>

namespace Korva::AppEngine {
namespace {
using Attributes = Containers::IConstNamedAttributes;
using CStart = Core::TArgReturnCommand<CSkinModelFactory, bool, const Attributes&>;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstParamInfo;

constexpr int kOwned = 1;

const char* TextOf(const Attributes& attributes, const char* name)
{
  const char* text = attributes.GetValue(name);
  return text != nullptr ? text : "";
}

// What differs between the selector elements: the list attribute, the
// message of an empty "id" and that of an empty list.
constexpr const char* kPropertySelector[3] = {"object_ids", "Cannot create property selector, id field is empty.",
                                              "Cannot create property selector, object_ids field is empty."};
constexpr const char* kStringSelector[3] = {"string_ids", "Cannot create string selector, id field is empty.",
                                            "Cannot create string selector, string_ids field is empty."};
constexpr const char* kParamSelector[3] = {"param_ids", "Cannot create param selector, id field is empty.",
                                           "Cannot create param selector, param_ids field is empty."};

using CConstParamSelector =
    DataModel::TConstCaptureObjectSelector<DataModel::IConstCaptureParam, CParamInfo, DataModel::IConstCaptureParam>;
using CParamSelector =
    DataModel::TCaptureObjectSelector<DataModel::ICaptureParam, DataModel::IConstCaptureParam, CParamInfo>;
using CConstStringSelector =
    DataModel::TConstCaptureObjectSelector<DataModel::IConstCaptureString, CStringInfo, DataModel::IConstCaptureString>;
using CStringSelector =
    DataModel::TCaptureObjectSelector<DataModel::ICaptureString, DataModel::IConstCaptureString, CStringInfo>;
using CConstPropertySelector =
    DataModel::TConstCaptureObjectSelector<DataModel::IConstCaptureCustomProperty, CCustomPropertyInfo,
                                           DataModel::IConstCaptureCustomProperty>;
using CPropertySelector = DataModel::TCaptureObjectSelector<DataModel::ICaptureCustomProperty,
                                                            DataModel::IConstCaptureCustomProperty, CCustomPropertyInfo>;

// Each ";"-separated piece, empty ones included.
template <class Visit>
int ForEachPiece(const std::string& list, Visit visit)
{
  int count = 0;
  std::string::size_type start = 0;
  while (true)
  {
    const std::string::size_type end = list.find(';', start);
    visit(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
    ++count;
    if (end == std::string::npos)
      return count;
    start = end + 1;
  }
}
} // namespace

bool CSkinModelFactory::CreateProperty(const Attributes& attributes)
{
  const std::string id = TextOf(attributes, "id");
  if (id.empty())
  {
    Error("Cannot create property, id field is empty.");
    return false;
  }
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  CSkinModel& target = GetModel();
  auto* property = new DataModel::Objects::CCaptureCustomProperty(target.GetCustomPropertyInitFactory());
  const bool described = ReadObjectInfoAttributes(property->GetWritableInfo(), attributes, "", m_log);
  (void)target.AddCustomProperty(id.c_str(), static_cast<DataModel::ICaptureCustomProperty*>(property),
                                 &GetExposure(), kOwned);
  RecordValueObjectFlags(attributes, id.c_str());
  return described;
}

template <class Selector, class Item, class Add>
bool CSkinModelFactory::CreateSelector(const Attributes& attributes, const char* const texts[3], Add add,
                                       bool required, Selector** made)
{
  const char* listAttribute = texts[0];
  const char* emptyIdMessage = texts[1];
  const char* emptyListMessage = texts[2];
  const std::string id = TextOf(attributes, "id");
  if (id.empty())
  {
    Error(emptyIdMessage);
    return false;
  }
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  auto* selector = new Selector();
  CSkinModel& target = GetModel();
  if (!add(target, id.c_str(), selector))
    return false;
  target.AddDisconnectHandler(selector, 0);
  const std::string list = TextOf(attributes, listAttribute);
  if (list.empty())
  {
    Error(emptyListMessage);
    return false;
  }
  const int count = ForEachPiece(list, [&](const std::string& item) {
    AddLinkCommand(
        new TConnectCommand<Selector, Item>(GetObjects(), selector, &Selector::AddObject, item.c_str(), required));
  });
  if (made != nullptr)
    *made = selector;
  return ExposeSelectedIndexParam(*selector, attributes, id, count);
}

template <class Selector>
bool CSkinModelFactory::ExposeSelectedIndexParam(Selector& selector, const Attributes& attributes,
                                                 const std::string& id, int count)
{
  const std::string indexId = id + ".selected_index";
  if (!GetExposure().IsExposed(indexId.c_str()))
    return true;
  using CWrapper = DataModel::TCaptureValueWrapper<Selector, IConstParamInfo, CParamInfo, int, int>;
  auto* param = new CWrapper(&selector, &Selector::GetSelectedIndex, &Selector::SetSelectedIndex);
  CParamInfo& info = param->GetWritableInfo();
  info.SetName(indexId.c_str());
  const bool described = ReadObjectInfoAttributes(info, attributes, "selected_index.", m_log);
  info.SetMin(-1.0);
  info.SetMax(count - 1.0);
  info.SetDefault(0.0);
  info.SetType(DataModel::Objects::kInteger);
  const bool added =
      GetModel().AddParam(indexId.c_str(), static_cast<DataModel::ICaptureParam*>(param), &GetExposure(), kOwned);
  return described && added;
}

bool CSkinModelFactory::CreateConstPropertySelector(const Attributes& attributes)
{
  return CreateSelector<CConstPropertySelector, DataModel::IConstCaptureCustomProperty>(
      attributes, kPropertySelector, [this](CSkinModel& model, const char* id, CConstPropertySelector* selector) {
        return model.AddConstCustomProperty(id, static_cast<const DataModel::IConstCaptureCustomProperty*>(selector),
                                            &GetExposure(), kOwned);
      });
}

bool CSkinModelFactory::CreatePropertySelector(const Attributes& attributes)
{
  return CreateSelector<CPropertySelector, DataModel::ICaptureCustomProperty>(
      attributes, kPropertySelector, [this](CSkinModel& model, const char* id, CPropertySelector* selector) {
        return model.AddCustomProperty(id, static_cast<DataModel::ICaptureCustomProperty*>(selector), &GetExposure(),
                                       kOwned);
      });
}

bool CSkinModelFactory::CreateConstStringSelector(const Attributes& attributes)
{
  return CreateSelector<CConstStringSelector, DataModel::IConstCaptureString>(
      attributes, kStringSelector, [this](CSkinModel& model, const char* id, CConstStringSelector* selector) {
        return model.AddConstString(id, static_cast<const DataModel::IConstCaptureString*>(selector), &GetExposure(),
                                    kOwned);
      });
}

bool CSkinModelFactory::CreateStringSelector(const Attributes& attributes)
{
  return CreateSelector<CStringSelector, DataModel::ICaptureString>(
      attributes, kStringSelector, [this](CSkinModel& model, const char* id, CStringSelector* selector) {
        return model.AddString(id, static_cast<DataModel::ICaptureString*>(selector), &GetExposure(), kOwned);
      });
}

bool CSkinModelFactory::CreateParamSelector(const Attributes& attributes)
{
  return CreateSelector<CParamSelector, DataModel::ICaptureParam>(
      attributes, kParamSelector, [this](CSkinModel& model, const char* id, CParamSelector* selector) {
        return model.AddParam(id, static_cast<DataModel::ICaptureParam*>(selector), &GetExposure(), kOwned);
      });
}

bool CSkinModelFactory::CreateConstParamSelector(const Attributes& attributes)
{
  CConstParamSelector* selector = nullptr;
  const bool required = !ReadBoolAttribute(attributes, "weak_link");
  const bool made = CreateSelector<CConstParamSelector, DataModel::IConstCaptureParam>(
      attributes, kParamSelector,
      [this](CSkinModel& model, const char* id, CConstParamSelector* created) {
        return model.AddConstParam(id, static_cast<const DataModel::IConstCaptureParam*>(created), &GetExposure(),
                                   kOwned);
      },
      required, &selector);
  if (selector == nullptr)
    return made;
  const std::string id = TextOf(attributes, "id");
  const std::string validId = id + ".is_target_valid";
  if (!GetExposure().IsExposed(validId.c_str()))
    return made;
  // Re-read whenever the index is written through "<id>.selected_index".
  auto* index = GetTypedObject<DataModel::ICaptureParam>(GetObjects(), (id + ".selected_index").c_str(), false);
  using CValid = DataModel::TConstCaptureValueWrapper<CConstParamSelector, IConstParamInfo, CParamInfo, bool>;
  auto* valid = new CValid(selector, &CConstParamSelector::IsTargetValid,
                           index != nullptr ? &index->GetValueChangedEvent() : nullptr, index);
  CParamInfo& info = valid->GetWritableInfo();
  info.SetName(validId.c_str());
  const bool described = ReadObjectInfoAttributes(info, attributes, "is_target_valid.", m_log);
  info.SetMin(0.0);
  info.SetMax(1.0);
  info.SetDefault(0.0);
  info.SetType(DataModel::Objects::kBoolean);
  const bool added = GetModel().AddConstParam(
      validId.c_str(), static_cast<const DataModel::IConstCaptureParam*>(valid), &GetExposure(), kOwned);
  return made && described && added;
}

void CSkinModelFactory::RegisterPropertyHandlers()
{
  CSkinParser& parser = *m_parser;
  const auto add = [this, &parser](const char* name, bool (CSkinModelFactory::*handler)(const Attributes&)) {
    parser.AddStartElementHandler(name, new CStart(this, handler));
  };
  add("PROPERTY", &CSkinModelFactory::CreateProperty);
  add("CONST_PROPERTY_SELECTOR", &CSkinModelFactory::CreateConstPropertySelector);
  add("PROPERTY_SELECTOR", &CSkinModelFactory::CreatePropertySelector);
  add("CONST_STRING_SELECTOR", &CSkinModelFactory::CreateConstStringSelector);
  add("STRING_SELECTOR", &CSkinModelFactory::CreateStringSelector);
  add("CONST_PARAM_SELECTOR", &CSkinModelFactory::CreateConstParamSelector);
  add("PARAM_SELECTOR", &CSkinModelFactory::CreateParamSelector);
}
} // namespace Korva::AppEngine
