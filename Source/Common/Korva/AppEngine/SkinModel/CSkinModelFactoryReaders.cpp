// The readers of the settings that MODEL elements share, each exposed as a
// model parameter of its own when a skin uses it.
#include "Korva/AppEngine/Attributes/ModelAttributeValues.h"
#include "Korva/AppEngine/Attributes/ObjectInfoAttributes.h"
#include "Korva/AppEngine/Attributes/ValueFormatAttributes.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/DataModel/Objects/Text/CParamDataToText.h"
#include "Korva/DataModel/Objects/Text/CParamTextEnumValueBuilderString.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Compositions/TFunctionsOperation.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/Values/IEnable.h"
#include "Korva/Core/Values/IRefreshTime.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/DataModel/Capture/IReverse.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// The number format of an editable parameter as a writable string: an
// invalid text gives the default format, as the converter decides.
class CValueFormatAccess
{
public:
  explicit CValueFormatAccess(DataModel::Objects::CParamValueToText& converter) : m_converter(converter) {}
  const char* GetValueFormat() const { return m_converter.GetValueFormat(); }
  void SetValueFormat(const char* format) { (void)m_converter.SetValueFormat(format); }

private:
  DataModel::Objects::CParamValueToText& m_converter;
};

DataModel::Objects::CParamValueToText* NewNumberFormat()
{
  return new DataModel::Objects::CParamValueToText("%.1f", false, "{value}");
}

int CountSeparators(const char* list)
{
  return list != nullptr ? static_cast<int>(std::count(list, list + std::strlen(list), ';')) : 0;
}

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
  auto* param = new CWrapper(&reverse, &DataModel::IReverse::IsReversed, &DataModel::IReverse::SetReverse,
                             &reverse.GetReverseChangedEvent());
  DescribeSwitch(param->GetWritableInfo(), id, "normal;reverse", reverse.IsReversed());
  const bool described = ReadObjectInfoAttributes(param->GetWritableInfo(), attributes, (setting + ".").c_str(), m_log);
  return m_model->AddParam(id.c_str(), static_cast<DataModel::ICaptureParam*>(param), &GetExposure(), 1) && described;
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
  auto* param =
      new CWrapper(access, &CEnableAccess::IsEnabled, &CEnableAccess::SetEnabled, &enable.GetEnabledChangedEvent());
  DescribeSwitch(param->GetWritableInfo(), id, "disabled;enabled", enable.IsEnabled());
  const bool described = ReadObjectInfoAttributes(param->GetWritableInfo(), attributes, (setting + ".").c_str(), m_log);
  return m_model->AddParam(id.c_str(), static_cast<DataModel::ICaptureParam*>(param), &GetExposure(), 1) && described;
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
  return m_model->AddParam(id.c_str(), static_cast<DataModel::ICaptureParam*>(param), &GetExposure(), 1) && described;
}

void CSkinModelFactory::FitRangeToEnumeration(DataModel::Objects::IParamInfo& info, const char* list, bool maxGiven)
{
  const int separators = CountSeparators(list);
  if (maxGiven && info.GetMax() - info.GetMin() != separators && m_log != nullptr)
    m_log->AddMessage(Core::IMessageLog::kWarning,
                      "the number of values in the enumeration list is different from specified min/max range", 0);
  info.SetMax(info.GetMin() + separators);
}

bool CSkinModelFactory::ReadParamInfoAttributes(DataModel::Objects::IParamInfo& info, const Attributes& attributes,
                                                const char* prefixText)
{
  using namespace DataModel::Objects;
  const std::string prefix = prefixText != nullptr ? prefixText : "";
  const auto value = [&](const char* name) { return attributes.GetValue((prefix + name).c_str()); };
  const auto named = [&](const char* name) { return (prefix + name); };

  if (const char* type = value("type"))
  {
    if (std::strcmp(type, "boolean") == 0)
      info.SetType(kBoolean);
    else if (std::strcmp(type, "integer") == 0 || std::strcmp(type, "enumeration") == 0)
      info.SetType(kInteger);
  }
  if (info.GetType() == kBoolean || info.GetType() == kTrigger)
  {
    info.SetMin(0.0);
    info.SetMax(1.0);
  }
  const bool maxGiven = value("max") != nullptr;
  info.SetMax(ReadDoubleAttribute(attributes, named("max").c_str(), info.GetMax()));
  info.SetMin(ReadDoubleAttribute(attributes, named("min").c_str(), info.GetMin()));
  info.SetDefault(ReadDoubleAttribute(attributes, named("default").c_str(), info.GetDefault()));
  info.SetUnit(value("unit"));
  bool result = ReadObjectInfoAttributes(info, attributes, prefix.c_str(), m_log);

  const std::string enumId = ExposedSettingId(attributes, prefix + "enum_values");
  const std::string formatId = ExposedSettingId(attributes, prefix + "value_format");
  const std::string minId = ExposedSettingId(attributes, prefix + "min");
  if (!enumId.empty() || !formatId.empty() || !minId.empty())
    result = ReadEditableParamTexts(info, attributes, prefix, enumId, formatId, maxGiven) && result;
  else
    ReadFixedParamTexts(info, attributes, prefix, maxGiven);

  // An enumeration's default may be one of its texts.
  const char* defaultText = value("default");
  double converted = 0.0;
  if (value("enum_values") != nullptr && defaultText != nullptr && info.GetValueToText() != nullptr &&
      info.GetValueToText()->TextToValue(defaultText, converted))
    info.SetDefault(converted);
  return result;
}

void CSkinModelFactory::ReadFixedParamTexts(DataModel::Objects::IParamInfo& info, const Attributes& attributes,
                                            const std::string& prefix, bool maxGiven)
{
  using namespace DataModel::Objects;
  const char* type = attributes.GetValue((prefix + "type").c_str());
  if (type != nullptr && std::strcmp(type, "enumeration") == 0)
  {
    const char* list = attributes.GetValue((prefix + "enum_values").c_str());
    auto* texts = new CEnumToText(list, static_cast<int>(std::lround(info.GetMin())), false);
    texts->SetCaseSensitive(ReadBoolAttribute(attributes, (prefix + "case_sensitive").c_str()));
    info.SetValueToText(texts, true);
    FitRangeToEnumeration(info, list, maxGiven);
    return;
  }
  CParamValueToText* format = NewNumberFormat();
  ReadValueFormatAttributes(*format, attributes, prefix.c_str(), m_log, m_parser->GetCurrentElementName());
  info.SetValueToText(format, true);
}

bool CSkinModelFactory::ReadEditableParamTexts(DataModel::Objects::IParamInfo& info, const Attributes& attributes,
                                               const std::string& prefix, const std::string& enumId,
                                               const std::string& formatId, bool maxGiven)
{
  using namespace DataModel::Objects;
  // The format is read with the prefix here as in the fixed form, so that an
  // axis keeps its own.
  CParamValueToText* format = NewNumberFormat();
  ReadValueFormatAttributes(*format, attributes, prefix.c_str(), m_log, m_parser->GetCurrentElementName());
  auto* texts = new CParamTextEnumValueBuilderString(&info, format); // owns format
  texts->SetCaseSensitive(ReadBoolAttribute(attributes, (prefix + "case_sensitive").c_str()));
  if (const char* outOfBounds = attributes.GetValue((prefix + "out_of_bounds_value").c_str()))
    texts->SetOutOfBoundsText(outOfBounds);
  const char* type = attributes.GetValue((prefix + "type").c_str());
  const char* list = attributes.GetValue((prefix + "enum_values").c_str());
  if (type != nullptr && std::strcmp(type, "enumeration") == 0 && list != nullptr)
  {
    FitRangeToEnumeration(info, list, maxGiven);
    texts->GetWritableInfo().SetDefault(list);
    texts->SetValue(list);
  }
  texts->GetWritableInfo().SetName("Enum Values");

  bool result = true;
  if (!enumId.empty())
  {
    result = ReadObjectInfoAttributes(texts->GetWritableInfo(), attributes, (prefix + "enum_values.").c_str(), m_log);
    const bool added = m_model->AddString(enumId.c_str(), static_cast<StringForms::Wrapper*>(texts), &GetExposure(), 1);
    // A refused texts object (its identifier taken) is still owned by the
    // model and still listens to info: it must be disconnected before the
    // object that holds info is deleted, which the model does only for the
    // disconnect handlers. A second Disconnect does nothing.
    if (!added)
      m_model->AddDisconnectHandler(texts, 0);
    result = added && result;
  }
  else
  {
    m_model->AddDisconnectHandler(texts, 0);
    m_model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CParamTextEnumValueBuilderString>(texts));
  }
  if (formatId.empty())
    return result;
  // The converter lives as long as the texts object, which the model owns.
  auto* access = new CValueFormatAccess(*format);
  m_model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CValueFormatAccess>(access));
  using CWrapper =
      DataModel::TCaptureValueWrapper<CValueFormatAccess, IConstStringInfo, CStringInfo, const char*, const char*>;
  auto* formatString = new CWrapper(access, &CValueFormatAccess::GetValueFormat, &CValueFormatAccess::SetValueFormat);
  CStringInfo& formatInfo = formatString->GetWritableInfo();
  formatInfo.SetName(formatId.c_str());
  result = ReadObjectInfoAttributes(formatInfo, attributes, (prefix + "value_format.").c_str(), m_log) && result;
  formatInfo.SetDefault(format->GetValueFormat());
  return m_model->AddString(formatId.c_str(), static_cast<DataModel::ICaptureString*>(formatString), &GetExposure(),
                            1) &&
         result;
}

bool CSkinModelFactory::ReadSubParamInfoAttributes(CParamInfo& info, const Attributes& attributes, const char* name)
{
  const std::string base = std::string(name != nullptr ? name : "") + ".";
  const bool described = ReadObjectInfoAttributes(info, attributes, base.c_str(), m_log);
  info.SetMax(ReadDoubleAttribute(attributes, (base + "max").c_str(), info.GetMax()));
  info.SetMin(ReadDoubleAttribute(attributes, (base + "min").c_str(), info.GetMin()));
  info.SetDefault(ReadDoubleAttribute(attributes, (base + "default").c_str(), info.GetDefault()));
  return described;
}

bool CSkinModelFactory::ReadContentAttributes(DataModel::Objects::CParamDataToText& converter,
                                              const Attributes& attributes, const char* prefix)
{
  const std::string base = prefix != nullptr ? prefix : "";
  if (const char* content = attributes.GetValue((base + "content").c_str()))
    converter.SetContent(content);
  ReadValueFormatAttributes(converter.GetNumberConverter(), attributes, base.c_str(), m_log,
                            m_parser->GetCurrentElementName());
  return true;
}

Math::ValuesMuxFunction CSkinModelFactory::GetParamMuxFunction(const Attributes& attributes)
{
  namespace Library = Math::FunctionsLibrary;
  struct SMux
  {
    const char* text;
    Math::ValuesMuxFunction function;
  };
  static constexpr SMux kFunctions[] = {
      {"max", &Library::MuxMax},          {"min", &Library::MuxMin},          {"mean", &Library::MuxMean},
      {"-max", &Library::MuxNegatedMax},  {"-min", &Library::MuxNegatedMin},  {"-mean", &Library::MuxNegatedMean},
      {"<", &Library::MuxIncreasing},     {"<=", &Library::MuxNonDecreasing}, {">", &Library::MuxDecreasing},
      {">=", &Library::MuxNonIncreasing}, {"=", &Library::MuxEqual},
  };
  if (const char* text = attributes.GetValue("mux_function"))
    for (const SMux& mux : kFunctions)
      if (std::strcmp(text, mux.text) == 0)
        return mux.function;
  return &Library::MuxMean;
}

Math::TNFunctionsAggregate<Math::IFunction>* CSkinModelFactory::CreateCurveMuxOperation(const Attributes& attributes)
{
  namespace Library = Math::FunctionsLibrary;
  const char* text = attributes.GetValue("mux_function");
  if (text == nullptr || std::strlen(text) != 1)
    return nullptr;
  switch (*text)
  {
  case '+': return new Math::TFunctionsOperation<&Library::Sum>();
  case '-': return new Math::TFunctionsOperation<&Library::Difference>();
  case '/': return new Math::TFunctionsOperation<&Library::Division>();
  case '*': return new Math::TFunctionsOperation<&Library::Product>();
  default: return nullptr;
  }
}
} // namespace Korva::AppEngine
