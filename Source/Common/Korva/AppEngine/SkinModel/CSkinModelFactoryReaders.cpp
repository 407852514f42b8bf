// The readers of the settings that MODEL elements share, each exposed as a
// model parameter of its own when a skin uses it.
#include "Korva/AppEngine/Attributes/ModelAttributeValues.h"
#include "Korva/AppEngine/Attributes/ObjectInfoAttributes.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/IEnable.h"
#include "Korva/Core/IRefreshTime.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/DataModel/IReverse.h"
#include "Korva/DataModel/TCaptureValueWrapper.h"
#include "Korva/DataModel/Objects/CEnumToText.h"
#include "Korva/DataModel/Objects/CParamInfo.h"

#include <string>

namespace Korva::AppEngine {
namespace {
using Attributes = Containers::IConstNamedAttributes;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

// IEnable's getter lives in a virtual base, out of reach of a member pointer
// of IEnable: the wrapper reads and sets through this.
class CEnableAccess
{
public:
  explicit CEnableAccess(Core::IEnable& enable) : m_enable(enable) {}
  bool IsEnabled() const { return m_enable.IsEnabled(); }
  void SetEnabled(bool enabled) { m_enable.SetEnabled(enabled); }

private:
  Core::IEnable& m_enable;
};

void DescribeSwitch(CParamInfo& info, const std::string& id, const char* texts, bool current)
{
  info.SetName(id.c_str());
  info.SetType(DataModel::Objects::kBoolean);
  info.SetMin(0.0);
  info.SetMax(1.0);
  info.SetValueToText(new DataModel::Objects::CEnumToText(texts, 0, false), true);
  info.SetDefault(current ? 1.0 : 0.0);
}
} // namespace

std::string CSkinModelFactory::ExposedSettingId(const Attributes& attributes, const std::string& setting)
{
  const char* id = attributes.GetValue("id");
  if (id == nullptr || *id == '\0')
    return {};
  std::string exposed = std::string(id) + "." + setting;
  return GetExposure().IsExposed(exposed.c_str()) ? exposed : std::string();
}

bool CSkinModelFactory::ExposeReverseParam(DataModel::IReverse& reverse, const Attributes& attributes,
                                           const char* prefix)
{
  const std::string setting = std::string(prefix != nullptr ? prefix : "") + "reverse";
  reverse.SetReverse(ReadBoolAttribute(attributes, setting.c_str()));
  const std::string id = ExposedSettingId(attributes, setting);
  if (id.empty())
    return true;
  using CWrapper = DataModel::TCaptureValueWrapper<DataModel::IReverse, IConstParamInfo, CParamInfo, bool, bool>;
  auto* param =
      new CWrapper(&reverse, &DataModel::IReverse::IsReversed, &DataModel::IReverse::SetReverse,
                   &reverse.GetReverseChangedEvent());
  DescribeSwitch(param->GetWritableInfo(), id, "normal;reverse", reverse.IsReversed());
  const bool described = ReadObjectInfoAttributes(param->GetWritableInfo(), attributes, (setting + ".").c_str());
  return m_model->AddParam(id.c_str(), static_cast<DataModel::ICaptureParam*>(param), &GetExposure(), 1) &&
         described;
}

bool CSkinModelFactory::ExposeEnableParam(Core::IEnable& enable, const Attributes& attributes, const char* prefix)
{
  const std::string setting = std::string(prefix != nullptr ? prefix : "") + "enabled";
  enable.SetEnabled(ReadDefaultTrueAttribute(attributes, setting.c_str()));
  const std::string id = ExposedSettingId(attributes, setting);
  if (id.empty())
    return true;
  auto* access = new CEnableAccess(enable);
  m_model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CEnableAccess>(access));
  using CWrapper = DataModel::TCaptureValueWrapper<CEnableAccess, IConstParamInfo, CParamInfo, bool, bool>;
  auto* param = new CWrapper(access, &CEnableAccess::IsEnabled, &CEnableAccess::SetEnabled,
                             &enable.GetEnabledChangedEvent());
  DescribeSwitch(param->GetWritableInfo(), id, "disabled;enabled", enable.IsEnabled());
  const bool described = ReadObjectInfoAttributes(param->GetWritableInfo(), attributes, (setting + ".").c_str());
  return m_model->AddParam(id.c_str(), static_cast<DataModel::ICaptureParam*>(param), &GetExposure(), 1) &&
         described;
}

bool CSkinModelFactory::ExposeRefreshTimeParam(Core::IRefreshTime& refresh, const Attributes& attributes,
                                               const char* name)
{
  const std::string setting = name != nullptr ? name : "refresh_time_ms";
  const int before = refresh.GetRefreshTime();
  refresh.SetRefreshTime(ReadIntAttribute(attributes, setting.c_str(), before));
  const std::string id = ExposedSettingId(attributes, setting);
  if (id.empty())
    return true;
  // No change event: a change made elsewhere shows when the value is read.
  using CWrapper = DataModel::TCaptureValueWrapper<Core::IRefreshTime, IConstParamInfo, CParamInfo, int, int>;
  auto* param = new CWrapper(&refresh, &Core::IRefreshTime::GetRefreshTime, &Core::IRefreshTime::SetRefreshTime);
  CParamInfo& info = param->GetWritableInfo();
  info.SetName(id.c_str());
  info.SetMin(0.0);
  info.SetUnit("ms");
  info.SetMax(1000000.0);
  info.SetDefault(before);
  const bool described = ReadSubParamInfoAttributes(info, attributes, setting.c_str());
  info.SetType(DataModel::Objects::kInteger);
  return m_model->AddParam(id.c_str(), static_cast<DataModel::ICaptureParam*>(param), &GetExposure(), 1) &&
         described;
}

bool CSkinModelFactory::ReadSubParamInfoAttributes(CParamInfo& info, const Attributes& attributes, const char* name)
{
  const std::string base = std::string(name != nullptr ? name : "") + ".";
  const bool described = ReadObjectInfoAttributes(info, attributes, base.c_str());
  info.SetMax(ReadDoubleAttribute(attributes, (base + "max").c_str(), info.GetMax()));
  info.SetMin(ReadDoubleAttribute(attributes, (base + "min").c_str(), info.GetMin()));
  info.SetDefault(ReadDoubleAttribute(attributes, (base + "default").c_str(), info.GetDefault()));
  return described;
}
} // namespace Korva::AppEngine
