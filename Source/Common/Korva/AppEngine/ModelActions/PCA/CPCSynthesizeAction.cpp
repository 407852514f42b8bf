/*
 * Turns the pad point into parameter values and keeps the written parameters captured for as long
 * as x or y is. Connect resolves the ids and registers listeners on the capture events of x and y;
 * these drive m_captureDepth, which Execute also uses around its own writes. Execute reads the two
 * positions, lets the map fill m_values, writes slot i from value i and finally reports the
 * closest item. Disconnect removes the listeners, so it must run while x and y still exist.
 */
#include "Korva/AppEngine/ModelActions/PCA/CPCSynthesizeAction.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCADataPropertyValue.h"
#include "Korva/AppEngine/ModelActions/PCA/PCAPadParams.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korva::AppEngine::ModelActions {
namespace {
// Positions this close to 0, 1 or the default are the rounding of the
// interpolation, not a value someone chose.
constexpr double kSnap = 1e-10;

bool IsExactlyTrue(const char* text)
{
  return text != nullptr && std::strcmp(text, "true") == 0;
}
} // namespace

CPCSynthesizeAction::CPCSynthesizeAction(const Containers::IConstNamedAttributes& attributes)
    : m_propertyId(attributes.GetValue("property_id")), m_xId(attributes.GetValue("x_param_id")),
      m_yId(attributes.GetValue("y_param_id")), m_paramIds(attributes.GetValue("param_ids")),
      m_closestItemId(attributes.GetValue("closest_item_param_id")),
      m_ignoreLocked(IsExactlyTrue(attributes.GetValue("ignore_locked_params")))
{}

// The two commands call back into this object, so they come off the events of x and y before the
// members go.
CPCSynthesizeAction::~CPCSynthesizeAction()
{
  Disconnect();
}

void CPCSynthesizeAction::ConnectPadParam(DataModel::IConstCaptureParam*& param, const Core::CCharString& id,
                                          IAppModelConnect& model)
{
  // Connecting twice without a Disconnect would otherwise leave the listeners on the earlier
  // parameter.
  DisconnectPadParam(param);
  param = GetTypedObject<DataModel::IConstCaptureParam>(model, id.GetString(), GetMessageLog(), ObjectKinds::kParam);
  if (param == nullptr)
    return;
  param->GetBeginCaptureEvent().AddListener(m_onBeginCapture);
  param->GetEndCaptureEvent().AddListener(m_onEndCapture);
}

void CPCSynthesizeAction::DisconnectPadParam(DataModel::IConstCaptureParam*& param)
{
  if (param == nullptr)
    return;
  param->GetBeginCaptureEvent().RemoveListener(&m_onBeginCapture);
  param->GetEndCaptureEvent().RemoveListener(&m_onEndCapture);
  param = nullptr;
}

bool CPCSynthesizeAction::Connect(IAppModelConnect& model)
{
  Core::IMessageLog* log = GetMessageLog();
  m_property = GetTypedObject<DataModel::IConstCaptureCustomProperty>(model, m_propertyId.GetString(), log,
                                                                      ObjectKinds::kProperty);
  ConnectPadParam(m_x, m_xId, model);
  ConnectPadParam(m_y, m_yId, model);
  if (!m_closestItemId.IsEmpty())
    m_closestItem =
        GetTypedObject<DataModel::ICaptureParam>(model, m_closestItemId.GetString(), log, ObjectKinds::kParam);
  m_params = PCAPadParams::Connect(model, m_paramIds, log);
  return m_property != nullptr && m_x != nullptr && m_y != nullptr;
}

void CPCSynthesizeAction::Disconnect()
{
  m_property = nullptr;
  m_closestItem = nullptr;
  DisconnectPadParam(m_x);
  DisconnectPadParam(m_y);
}

void CPCSynthesizeAction::OnBeginCapture()
{
  // x and y share the counter: with both captured it goes 0, 1, 2, and only the first step begins
  // captures. Execute during such a drag goes from 2 to 3 and back, so nothing is begun or ended
  // twice.
  if (m_captureDepth++ != 0)
    return;
  for (DataModel::ICaptureParam* param : m_params)
    if (param != nullptr)
      param->BeginCapture();
}

void CPCSynthesizeAction::OnEndCapture()
{
  // An end without its beginning (a capture begun before Connect) ends
  // nothing.
  if (m_captureDepth == 0 || --m_captureDepth != 0)
    return;
  for (DataModel::ICaptureParam* param : m_params)
    if (param != nullptr)
      param->EndCapture();
}

bool CPCSynthesizeAction::Skips(const DataModel::ICaptureParam& param) const
{
  return m_ignoreLocked && PCAPadParams::IsLocked(param);
}

void CPCSynthesizeAction::SetPosition(DataModel::ICaptureParam& param, double position) const
{
  // std::clamp would pass NaN through, so it is dropped here and the parameter keeps its value.
  if (std::isnan(position))
    return;
  double v = std::clamp(position, 0.0, 1.0);
  const DataModel::Objects::IParamPositionMapper& mapper = *param.GetInfo().GetPositionMapper();
  // The ends are tested before the default. With a default at 0.5, a position of 0.50000000001 is
  // 1e-11 away and becomes exactly 0.5.
  if (v < kSnap)
    v = 0.0;
  else if (v > 1.0 - kSnap)
    v = 1.0;
  else if (const double defaultPosition = mapper.ValueToPosition(param.GetInfo().GetDefault());
           std::fabs(defaultPosition - v) < kSnap)
    v = defaultPosition;
  param.SetValue(mapper.PositionToValue(v));
}

void CPCSynthesizeAction::Execute()
{
  // 1-2.
  const CPCADataPropertyValue* value = PCAPadParams::GetValue(m_property);
  if (value == nullptr || m_x == nullptr || m_y == nullptr)
    return;
  const int variables = value->GetModel().GetVariablesCount();
  // The max keeps a negative count from turning into a huge size. 5 parameters and 3 variables
  // give n = 3, so slots 3 and 4 get their defaults below; 2 parameters and 3 variables give n =
  // 2, and the third value goes unused.
  const std::size_t n = std::min(m_params.size(), static_cast<std::size_t>(std::max(variables, 0)));
  if (n == 0)
    return;
  // 3-4. The pad point's positions; outside every triangle nothing is set.
  m_values.assign(static_cast<std::size_t>(variables), 0.0);
  const int closest =
      value->GetMap().Synthesize(m_values.data(), PCAPadParams::Position(*m_x), PCAPadParams::Position(*m_y));
  if (closest < 0)
    return;
  // 5-8. One capture of the parameters around the writes.
  OnBeginCapture();
  for (std::size_t i = 0; i < n; ++i)
    if (DataModel::ICaptureParam* param = m_params[i]; param != nullptr && !Skips(*param))
      SetPosition(*param, m_values[i]);
  for (std::size_t i = n; i < m_params.size(); ++i)
    if (DataModel::ICaptureParam* param = m_params[i]; param != nullptr && !Skips(*param))
      param->SetValue(param->GetInfo().GetDefault());
  OnEndCapture();
  // 9.
  if (m_closestItem != nullptr)
  {
    // The item's index is written as the value itself, with no position mapping.
    m_closestItem->BeginCapture();
    m_closestItem->SetValue(static_cast<double>(closest));
    m_closestItem->EndCapture();
  }
}
} // namespace Korva::AppEngine::ModelActions
