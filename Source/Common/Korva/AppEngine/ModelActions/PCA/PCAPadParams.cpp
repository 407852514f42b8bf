/*
 * Resolves the parameter list of the pad actions, unwraps their PCA value and reads a parameter's
 * position and lock. Slot order in the list is the contract with both actions, which use the
 * slot's index as the variable's index.
 */
#include "Korva/AppEngine/ModelActions/PCA/PCAPadParams.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCADataPropertyValue.h"
#include "Korva/Core/Text/CCharStringTokenizer.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"

namespace Korva::AppEngine::ModelActions::PCAPadParams {
std::vector<DataModel::ICaptureParam*> Connect(IAppModelConnect& model, const Core::CCharString& ids,
                                               Core::IMessageLog* log)
{
  std::vector<DataModel::ICaptureParam*> params;
  if (ids.IsEmpty())
    return params;
  params.reserve(10);
  Core::CCharStringTokenizer fields(ids, ';');
  // A failed lookup still takes its slot: a;b;c with b unknown gives a, null, c, so c keeps index
  // 2.
  for (fields.First(); !fields.IsDone(); fields.Next())
    params.push_back(
        GetTypedObject<DataModel::ICaptureParam>(model, fields.GetCurrent().GetString(), log, ObjectKinds::kParameter));
  return params;
}

const CPCADataPropertyValue* GetValue(const DataModel::IConstCaptureCustomProperty* property)
{
  if (property == nullptr)
    return nullptr;
  // The class id requested is the target type's own, which is what the cast of the returned
  // pointer relies on.
  return static_cast<const CPCADataPropertyValue*>(
      property->GetValue().GetInterface(CPCADataPropertyValue::GetClassId()));
}

double Position(const DataModel::IConstCaptureParam& param)
{
  return param.GetInfo().GetPositionMapper()->ValueToPosition(param.GetValue());
}

bool IsLocked(const DataModel::IConstCaptureParam& param)
{
  double locked = 0.0;
  // A parameter without the item counts as unlocked.
  return DataModel::ReadMetadataParam(param.GetInfo().GetMetadata(), "locked", locked) && locked != 0.0;
}
} // namespace Korva::AppEngine::ModelActions::PCAPadParams
