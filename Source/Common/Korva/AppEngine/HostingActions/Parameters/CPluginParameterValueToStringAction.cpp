// The two text actions on one hosted parameter: position to text, and text
// to position.
#include "Korva/AppEngine/HostingActions/Parameters/CPluginParameterValueToStringAction.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/HostingActions/HostingActionLookups.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"

namespace Korva::AppEngine::HostingActions {
namespace {

// Exactly "true" and "1" switch a flag on; any other spelling, "TRUE" or "yes" included, leaves it
// off.
bool IsTrue(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  const std::string text = AttributeText(attributes, name);
  return text == "true" || text == "1";
}

// The hosted parameter's text of value with " " and unit after it when the
// unit is not empty; "" when it gives no text.
std::string HostedText(const DataModel::Objects::IConstParamInfo& info, double value, const std::string& unit)
{
  const DataModel::Objects::IParamValueToText* converter = info.GetValueToText();
  if (converter == nullptr)
    return "";
  char* raw = nullptr;
  converter->ValueToText(value, raw);
  // ValueToText hands back a raw buffer; text owns it from here, so it is freed on either return
  // below.
  const Core::CCharString text(raw, /*takeOwnership=*/true);
  if (text.GetString() == nullptr || *text.GetString() == '\0')
    return "";
  return unit.empty() ? std::string(text.GetString()) : std::string(text.GetString()) + " " + unit;
}

// The position under the skin parameter's own mapper. Positions are the common scale between the
// skin and the hosted parameter, whose value ranges may differ.
double PositionOf(const DataModel::IConstCaptureParam& param)
{
  return param.GetInfo().GetPositionMapper()->ValueToPosition(param.GetValue());
}

} // namespace

CPluginParameterValueToStringAction::CPluginParameterValueToStringAction(
    const Containers::IConstNamedAttributes& attributes)
    : CHostedParamActionBase(attributes), m_positionId(AttributeText(attributes, "param_position_param_id")),
      m_stringId(AttributeText(attributes, "param_value_string_id")), m_sync(IsTrue(attributes, "sync"))
{}

bool CPluginParameterValueToStringAction::Connect(IAppModelConnect& model)
{
  // A repeated Connect starts clean, so no listener is added twice.
  Disconnect();
  bool bound = BindCellAndIndex(model);
  m_position = GetTypedObject<DataModel::IConstCaptureParam>(model, m_positionId.c_str(), GetMessageLog(),
                                                             ObjectKinds::kObject);
  m_string = GetTypedObject<DataModel::ICaptureString>(model, m_stringId.c_str(), GetMessageLog(), ObjectKinds::kObject);
  // A failed lookup only makes the result false: what was found is still listened to, and Execute
  // does nothing while any of the four pointers is null.
  bound = bound && m_position != nullptr && m_string != nullptr;
  if (m_property != nullptr)
    m_property->GetValueChangedEvent().AddListener(m_onChanged);
  if (m_index != nullptr)
    m_index->GetValueChangedEvent().AddListener(m_onChanged);
  if (m_position != nullptr)
    m_position->GetValueChangedEvent().AddListener(m_onChanged);
  if (m_sync)
    Execute();
  return bound;
}

void CPluginParameterValueToStringAction::Disconnect()
{
  // Listeners come off while the pointers still lead to the events. This also runs before Connect
  // has bound anything, hence the null checks.
  if (m_property != nullptr)
    m_property->GetValueChangedEvent().RemoveListener(&m_onChanged);
  if (m_index != nullptr)
    m_index->GetValueChangedEvent().RemoveListener(&m_onChanged);
  if (m_position != nullptr)
    m_position->GetValueChangedEvent().RemoveListener(&m_onChanged);
  ForgetCellAndIndex();
  m_position = nullptr;
  m_string = nullptr;
}

void CPluginParameterValueToStringAction::Execute()
{
  // m_busy stops a nested call, should writing the string lead back here through one of the
  // listeners.
  if (m_busy || m_property == nullptr || m_index == nullptr || m_position == nullptr || m_string == nullptr)
    return;
  m_busy = true;
  // Without hosted parameters the string keeps its text; with them but no info for the index, it
  // becomes empty.
  if (GetHostedParams() != nullptr)
  {
    const DataModel::Objects::IConstParamInfo* info = GetHostedInfo();
    // Skin value to position to hosted value to text: if the skin mapper puts 50 at 0.5 and the
    // hosted one puts 0.5 at 1000, the string shows the hosted text of 1000, plus the unit.
    const std::string text =
        info != nullptr
            ? HostedText(*info, info->GetPositionMapper()->PositionToValue(PositionOf(*m_position)), DynamicUnitOf(*info))
            : std::string();
    m_string->SetValue(text.c_str());
  }
  m_busy = false;
}

CPluginParameterStringToValueAction::CPluginParameterStringToValueAction(
    const Containers::IConstNamedAttributes& attributes)
    : CHostedParamActionBase(attributes), m_positionId(AttributeText(attributes, "param_position_param_id")),
      m_stringId(AttributeText(attributes, "param_value_string_id")), m_sync(IsTrue(attributes, "sync"))
{}

bool CPluginParameterStringToValueAction::Connect(IAppModelConnect& model)
{
  Disconnect();
  bool bound = BindCellAndIndex(model);
  m_position =
      GetTypedObject<DataModel::ICaptureParam>(model, m_positionId.c_str(), GetMessageLog(), ObjectKinds::kObject);
  m_string = GetTypedObject<DataModel::ICaptureString>(model, m_stringId.c_str(), GetMessageLog(), ObjectKinds::kObject);
  bound = bound && m_position != nullptr && m_string != nullptr;
  if (m_property != nullptr)
    m_property->GetValueChangedEvent().AddListener(m_onChanged);
  if (m_index != nullptr)
    m_index->GetValueChangedEvent().AddListener(m_onChanged);
  // The string is the input here and the position the output, so a change of the position alone
  // does not refresh the text.
  if (m_string != nullptr)
  {
    m_string->GetValueChangedEvent().AddListener(m_onChanged);
    if (m_sync)
    {
      m_string->GetBeginCaptureEvent().AddListener(m_onBegin);
      m_string->GetEndCaptureEvent().AddListener(m_onEnd);
    }
  }
  // This first run already takes the string's present text as input, so connecting with sync can
  // move the position.
  if (m_sync)
    Execute();
  return bound;
}

void CPluginParameterStringToValueAction::Disconnect()
{
  if (m_property != nullptr)
    m_property->GetValueChangedEvent().RemoveListener(&m_onChanged);
  if (m_index != nullptr)
    m_index->GetValueChangedEvent().RemoveListener(&m_onChanged);
  if (m_string != nullptr)
  {
    m_string->GetValueChangedEvent().RemoveListener(&m_onChanged);
    m_string->GetBeginCaptureEvent().RemoveListener(&m_onBegin);
    m_string->GetEndCaptureEvent().RemoveListener(&m_onEnd);
  }
  ForgetCellAndIndex();
  m_position = nullptr;
  m_string = nullptr;
}

void CPluginParameterStringToValueAction::OnBeginCapture()
{
  if (m_sync && m_position != nullptr)
    m_position->BeginCapture();
}

void CPluginParameterStringToValueAction::OnEndCapture()
{
  if (m_sync && m_position != nullptr)
    m_position->EndCapture();
}

void CPluginParameterStringToValueAction::Execute()
{
  // The rewrite below sets the very string this action listens to; m_busy keeps that from starting
  // another conversion.
  if (m_busy || m_property == nullptr || m_index == nullptr || m_position == nullptr || m_string == nullptr)
    return;
  const DataModel::Objects::IConstParamInfo* info = GetHostedInfo();
  // With no info for the index, both the text and the position stay untouched.
  if (info == nullptr)
    return;
  m_busy = true;
  double value = 0.0;
  const DataModel::Objects::IParamValueToText* converter = info->GetValueToText();
  const char* text = m_string->GetValue();
  // Hosted value to position to skin value: with linear ranges of 0 to 200 hosted and 0 to 1 in
  // the skin, "50" gives position 0.25 and so skin value 0.25. Text that is rejected, or has no
  // converter, leaves the position alone.
  if (converter != nullptr && converter->TextToValue(text != nullptr ? text : "", value))
    m_position->SetValue(
        m_position->GetInfo().GetPositionMapper()->PositionToValue(info->GetPositionMapper()->ValueToPosition(value)));
  // Accepted text is rewritten too, from the position now in force, so the string ends up in the
  // hosted parameter's own format.
  if (m_sync)
  {
    const double hosted = info->GetPositionMapper()->PositionToValue(PositionOf(*m_position));
    const std::string rewritten = HostedText(*info, hosted, info->GetUnit() != nullptr ? info->GetUnit() : "");
    m_string->SetValue(rewritten.c_str());
  }
  m_busy = false;
}

} // namespace Korva::AppEngine::HostingActions
