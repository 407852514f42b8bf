/*
 * Fills in the descriptions of the parameter views and binds one view to an enabled state.
 */
#include "Korva/AppEngine/PluginEditor/Settings/SettingsParamViews.h"

#include "Korva/DataModel/Objects/Text/CEnumToText.h"

namespace Korva::Audio::Plugin {

void DescribeSettingsParam(DataModel::Objects::CParamInfo& info, DataModel::Objects::EParamType type, double min,
                           double max, double defaultValue, const char* valueTexts)
{
  info.SetType(type);
  info.SetMin(min);
  info.SetMax(max);
  info.SetDefault(defaultValue);
  // Without texts the info keeps its own way of showing values.
  if (valueTexts != nullptr)
    info.SetValueToText(new DataModel::Objects::CEnumToText(valueTexts, 0, false), true);
}

// The access base is listed first and so is initialised before the wrapper receives a pointer to
// it.
CEnabledParamView::CEnabledParamView(Core::IEnable& target)
    : Detail::SEnableAccess{&target},
      TCaptureValueWrapper(static_cast<Detail::SEnableAccess*>(this), &Detail::SEnableAccess::Get,
                           &Detail::SEnableAccess::Set, &target.GetEnabledChangedEvent())
{
  DescribeSettingsParam(GetWritableInfo(), DataModel::Objects::kBoolean, 0.0, 1.0, 0.0);
}

} // namespace Korva::Audio::Plugin
