/*
 * Reads the listed parameters' positions, projects them through the map of a PCA value and writes
 * the resulting point to the x and y parameters. Connect resolves the ids read by the constructor,
 * and Execute does nothing unless property, x and y are all present. Disconnect nulls those three,
 * which makes a later Execute return before it touches the parameter list.
 */
#include "Korva/AppEngine/ModelActions/PCA/CPCProjectAction.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCADataPropertyValue.h"
#include "Korva/AppEngine/ModelActions/PCA/PCAPadParams.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"

#include <algorithm>
#include <cmath>

namespace Korva::AppEngine::ModelActions {
CPCProjectAction::CPCProjectAction(const Containers::IConstNamedAttributes& attributes)
    : m_propertyId(attributes.GetValue("property_id")), m_paramIds(attributes.GetValue("param_ids")),
      m_xId(attributes.GetValue("x_param_id")), m_yId(attributes.GetValue("y_param_id"))
{}

bool CPCProjectAction::Connect(IAppModelConnect& model)
{
  Core::IMessageLog* log = GetMessageLog();
  m_property = GetTypedObject<DataModel::IConstCaptureCustomProperty>(model, m_propertyId.GetString(), log,
                                                                      ObjectKinds::kProperty);
  m_x = GetTypedObject<DataModel::ICaptureParam>(model, m_xId.GetString(), log, ObjectKinds::kParam);
  m_y = GetTypedObject<DataModel::ICaptureParam>(model, m_yId.GetString(), log, ObjectKinds::kParam);
  m_params = PCAPadParams::Connect(model, m_paramIds, log);
  return m_property != nullptr && m_x != nullptr && m_y != nullptr;
}

void CPCProjectAction::Disconnect()
{
  m_property = nullptr;
  m_x = nullptr;
  m_y = nullptr;
}

void CPCProjectAction::Execute()
{
  // 1. A pad needs two components, and one listed parameter per variable.
  const CPCADataPropertyValue* value = PCAPadParams::GetValue(m_property);
  if (value == nullptr || m_x == nullptr || m_y == nullptr)
    return;
  const CPCAModel& model = value->GetModel();
  const int variables = model.GetVariablesCount();
  // Slot i stands for variable i, so a list of 3 against 4 variables cannot be matched, and x and
  // y stay as they are.
  if (variables < 2 || static_cast<std::size_t>(variables) != m_params.size())
    return;
  // 2. The parameters' positions; an unresolved slot at its variable's mean.
  m_positions.assign(static_cast<std::size_t>(variables), 0.0);
  for (int i = 0; i < variables; ++i)
  {
    const DataModel::ICaptureParam* param = m_params[static_cast<std::size_t>(i)];
    if (param != nullptr)
      m_positions[static_cast<std::size_t>(i)] = PCAPadParams::Position(*param);
    else if (model.GetData().rows() > 0)
      m_positions[static_cast<std::size_t>(i)] = model.GetData().col(i).mean();
  }
  // 3. The pad point, (0, 0) on an empty map or a constant component.
  double x = 0.0;
  double y = 0.0;
  value->GetMap().Project(m_positions.data(), x, y);
  // A parameter whose value is no number gives no point.
  if (std::isnan(x) || std::isnan(y))
    return;
  // The NaN test has to come first, since std::clamp passes NaN through. A projected 1.2 becomes
  // 1.0, the pad's edge.
  x = std::clamp(x, 0.0, 1.0);
  y = std::clamp(y, 0.0, 1.0);
  // 4. Both set within one capture each.
  m_x->BeginCapture();
  // Both captures open before either value is written, and x closes first: a CPCSynthesizeAction
  // listening to the same x and y counts 1, 2, 1, 0 and so keeps its parameters in one capture
  // throughout.
  m_y->BeginCapture();
  m_x->SetValue(m_x->GetInfo().GetPositionMapper()->PositionToValue(x));
  m_y->SetValue(m_y->GetInfo().GetPositionMapper()->PositionToValue(y));
  m_x->EndCapture();
  m_y->EndCapture();
}
} // namespace Korva::AppEngine::ModelActions
