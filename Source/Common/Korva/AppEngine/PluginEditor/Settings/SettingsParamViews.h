#pragma once

#include "Korva/Audio/Plugin/MIDI/IMIDICCSetting.h"
#include "Korva/Core/Values/IEnable.h"
#include "Korva/Core/Values/TIValue.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/EParamType.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"

namespace Korva::Audio::Plugin {

// The parameter views the settings panes bind their widgets to: a value
// handed in by the dialog's caller, a widget's or a learner's enabled state,
// or one property of a MIDI CC setting. Each view reads and writes its
// target at once and follows the target's change event. GUI thread only.

// Fills a view's description.
void DescribeSettingsParam(DataModel::Objects::CParamInfo& info, DataModel::Objects::EParamType type, double min,
                           double max, double defaultValue, const char* valueTexts = nullptr);

namespace Detail {
// Getter and setter of a value through members the view can point to (the
// value interfaces declare theirs in a virtual base).
template <typename T>
struct TValueAccess
{
  Core::TIValue<T>* value;
  T Get() const { return value->GetValue(); }
  void Set(T newValue) { value->SetValue(newValue); }
};

struct SEnableAccess
{
  Core::IEnable* target;
  bool Get() const { return target->IsEnabled(); }
  void Set(bool enabled) { target->SetEnabled(enabled); }
};
} // namespace Detail

template <typename T>
using TSettingsWrapper = DataModel::TCaptureValueWrapper<Detail::TValueAccess<T>, DataModel::Objects::IConstParamInfo,
                                                         DataModel::Objects::CParamInfo, T, T>;

// A view of a value with a change event.
template <typename T>
class TValueParamView : private Detail::TValueAccess<T>, public TSettingsWrapper<T>
{
public:
  explicit TValueParamView(Core::TIValue<T>& value)
      : Detail::TValueAccess<T>{&value},
        TSettingsWrapper<T>(static_cast<Detail::TValueAccess<T>*>(this), &Detail::TValueAccess<T>::Get,
                            &Detail::TValueAccess<T>::Set, &value.GetValueChangedEvent())
  {}
};

using CBoolParamView = TValueParamView<bool>;
using CRealParamView = TValueParamView<double>;

// A view of an enabled state (a widget's, a learner's): boolean, 0 to 1.
class CEnabledParamView
    : private Detail::SEnableAccess,
      public DataModel::TCaptureValueWrapper<Detail::SEnableAccess, DataModel::Objects::IConstParamInfo,
                                             DataModel::Objects::CParamInfo, bool, bool>
{
public:
  explicit CEnabledParamView(Core::IEnable& target);
};

// Views of a MIDI CC setting's properties.
template <typename TGet, typename TSet = TGet>
using TMIDICCSettingView = DataModel::TCaptureValueWrapper<IMIDICCSetting, DataModel::Objects::IConstParamInfo,
                                                           DataModel::Objects::CParamInfo, TGet, TSet>;
using CMIDICCBoolView = TMIDICCSettingView<bool>;
using CMIDICCIntView = TMIDICCSettingView<int32_t>;
using CMIDICCRealView = TMIDICCSettingView<double>;
using CMIDICCTypeView = TMIDICCSettingView<IMIDICCSetting::EEventTrigger>;

} // namespace Korva::Audio::Plugin
