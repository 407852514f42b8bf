#pragma once

#include "Korva/Audio/Plugin/MIDI/IMIDIActionTriggerSetting.h"
#include "Korva/Audio/Plugin/MIDI/IMIDICCSetting.h"
#include "Korva/Core/Values/IEnable.h"
#include "Korva/DataModel/Capture/DefaultGetValueConverter.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"

#include <algorithm>
#include <cstdint>

namespace Korva::Audio::Plugin {

// A message kind as a model value: its number, and back truncated and kept
// inside the kinds that exist (0 to last), so that no value a host or a
// typed text can give makes an enumerator that is not one.
template <typename Enum, int kLast>
struct TClampedKindConverter
{
  static double ToValue(Enum kind) { return static_cast<double>(static_cast<uint32_t>(kind)); }
  static Enum ToMember(double value)
  {
    return static_cast<Enum>(std::clamp(DataModel::TruncateClamped<int>(value), 0, kLast));
  }
};

// The parameter views of the setup dialogs' private models: each reads and
// writes one value of the edited record (or the learner's on state) through
// its getter and setter, with a description of its own.
template <class Owner, typename TGet, typename TSet = TGet,
          class Converter = DataModel::DefaultGetValueConverter<TGet, double, TSet>>
using TSetupValueView = DataModel::TCaptureValueWrapper<Owner, DataModel::Objects::IConstParamInfo,
                                                        DataModel::Objects::CParamInfo, TGet, TSet, Converter>;

using CCCSettingFlagView = TSetupValueView<IMIDICCSetting, bool>;
using CCCSettingNumberView = TSetupValueView<IMIDICCSetting, int32_t>;
using CCCSettingRealView = TSetupValueView<IMIDICCSetting, double>;
using CCCSettingKindView =
  TSetupValueView<IMIDICCSetting, IMIDICCSetting::EEventTrigger, IMIDICCSetting::EEventTrigger,
                  TClampedKindConverter<IMIDICCSetting::EEventTrigger, IMIDICCSetting::kTypeCount - 1>>;

using CTriggerFlagView = TSetupValueView<IMIDIActionTriggerSetting, bool>;
using CTriggerNumberView = TSetupValueView<IMIDIActionTriggerSetting, int32_t>;
using CTriggerKindView =
  TSetupValueView<IMIDIActionTriggerSetting, IMIDIActionTriggerSetting::EEventTrigger,
                  IMIDIActionTriggerSetting::EEventTrigger,
                  TClampedKindConverter<IMIDIActionTriggerSetting::EEventTrigger, IMIDIActionTriggerSetting::kNoteOn>>;

// The on state of a switch class that declares IsEnabled and SetEnabled
// itself (a member pointer cannot go through IEnable's virtual base).
template <class Switch>
using TEnableView = TSetupValueView<Switch, bool>;

// Describes a view: its kind, range and default.
inline void DescribeSetupValue(DataModel::Objects::CParamInfo& info, const char* name,
                               DataModel::Objects::EParamType type, double min, double max, double defaultValue)
{
  info.SetName(name);
  info.SetType(type);
  info.SetMin(min);
  info.SetMax(max);
  info.SetDefault(defaultValue);
}

} // namespace Korva::Audio::Plugin
