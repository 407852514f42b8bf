/*
 * Finds a hosted parameter's info and unit from a skin's cell and index. The cell's property gives
 * the parameter list, the index parameter gives an integer, and the two together give the info
 * from which the unit is read. A missing list or an index out of range ends as a null info, which
 * callers must check before asking for the unit.
 */
#include "Korva/AppEngine/HostingActions/Parameters/HostedParams.h"

#include "Korva/AppEngine/HostingActions/CFollowedPlugin.h"
#include "Korva/DataModel/MetadataItems.h"

#include <cmath>

namespace Korva::AppEngine::HostingActions {

const CHostedParams* HostedParamsOf(const DataModel::IConstCaptureCustomProperty* property)
{
  CFollowedPlugin::CHolder* holder = CFollowedPlugin::HolderOf(property);
  Audio::Plugin::IAudioPlugin* plugin = holder != nullptr ? holder->Get() : nullptr;
  return plugin != nullptr ? &plugin->GetAudioProcessor().GetConstParameters() : nullptr;
}

// 2.5 gives 3 and -0.4 gives 0. The limit keeps the cast within int; NaN fails the comparison and
// gives -1, which HostedInfoAt rejects.
int ParamIndexOf(const DataModel::IConstCaptureParam& indexParam)
{
  const double rounded = std::round(indexParam.GetValue());
  // Far outside any parameter list: not an index.
  return std::fabs(rounded) < 1e9 ? static_cast<int>(rounded) : -1;
}

const DataModel::Objects::IConstParamInfo* HostedInfoAt(const CHostedParams* params, int index)
{
  if (params == nullptr || index < 0 || index >= params->GetCount())
    return nullptr;
  const Audio::Plugin::IAudioProcessor::CParam* param = params->GetAt(index);
  return param != nullptr ? &param->GetInfo() : nullptr;
}

std::string DynamicUnitOf(const DataModel::Objects::IConstParamInfo& info)
{
  const Runtime::IClonableNamedObjectsFactory* metadata = info.GetMetadata();
  void* item = DataModel::CreateMetadataItem(metadata, "unit", DataModel::Ids::kIConstCaptureString);
  std::string unit = info.GetUnit() != nullptr ? info.GetUnit() : "";
  // An existing item wins even when its text is null or empty; the text is copied before the item
  // is released.
  if (item != nullptr)
  {
    const char* text = static_cast<const DataModel::IConstCaptureString*>(item)->GetValue();
    unit = text != nullptr ? text : "";
    DataModel::ReleaseMetadataItem<DataModel::IConstCaptureString>(metadata, item,
                                                                   DataModel::Ids::kIConstCaptureString);
  }
  return unit;
}

} // namespace Korva::AppEngine::HostingActions
