#pragma once

#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Platform/AudioUnit/AUEvents.h"
#include "Platform/AudioUnit/AudioUnitTypes.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Korva::Audio::AUHost {
class CAUInstance;

// A hosted unit's parameters as the system's parameters, in the order of
// the unit's parameter list, each described by the unit's parameter
// information (name, unit text, range, default; boolean and indexed units
// as boolean and integer parameters). A value the system sets goes to the
// unit; the unit's own changes and gestures (its parameter events) come
// back as the parameter's value and capture, and ReadFromUnit takes every
// value back after a state or preset. Nothing the unit sent is sent back to
// it. Each parameter's metadata holds the hosted-parameter display items
// ("display_name", "unit", "positions_count", "default_value",
// "display_changed"); when the unit says a parameter's information changed
// (a listener of its kAudioUnitProperty_ParameterInfo), they are read again
// and "display_changed" notified, while the description keeps its first
// values.
//
// Threads: the hosting core's; values set on the audio thread reach the
// unit there too; the unit's events arrive on the thread that sends them
// (its timer), and the parameters are the framework's thread-safe ones.
class CAUHostParams final : public Plugin::IAudioProcessor::CParams
{
public:
  explicit CAUHostParams(CAUInstance& unit);
  CAUHostParams(const CAUHostParams&) = delete;
  CAUHostParams& operator=(const CAUHostParams&) = delete;
  ~CAUHostParams() override;

  int GetCount() const override { return static_cast<int>(m_params.size()); }
  const Plugin::IAudioProcessor::CParam* GetAt(int index) const override;
  Plugin::IAudioProcessor::CParam* GetAt(int index) override;
  void ReadFromUnit();
  AU::AudioUnitParameterID GetId(int index) const { return m_params[static_cast<size_t>(index)]->id; }

  // The unit text of an AU parameter unit (26, the custom unit, gives the
  // parameter's own unit name).
  static const char* UnitText(uint32_t unit, const AU::AudioUnitParameterInfo& info);

  // The toolbox's events of every unit; those of ours reach the parameters.
  static void OnUnitEvent(void* self, const AU::AudioUnitEvent& event, float value);
  // The unit's notice that a parameter's information changed (on the
  // unit's thread: its timer).
  static void OnParameterInfoChanged(void* self, AU::AudioUnit unit, AU::AudioUnitPropertyID id,
                                     AU::AudioUnitScope scope, AU::AudioUnitElement element);
  // A description of the unit's parameter information.
  static void Describe(const AU::AudioUnitParameterInfo& info, DataModel::Objects::CParamInfo& described);

private:
  struct SParam
  {
    SParam(CAUHostParams& owner, AU::AudioUnitParameterID id) : owner(owner), id(id) {}
    void OnChanged();
    CAUHostParams& owner;
    AU::AudioUnitParameterID id;
    // Borrowed by the param's description: made before it, gone after it.
    DataModel::Objects::CMTSharedMetadata metadata;
    Core::IEventProvider* displayChanged = nullptr;
    DataModel::Objects::CMTCaptureParam param;
    Core::TCommand<SParam> changed{this, &SParam::OnChanged};
  };

  CAUInstance& m_unit;
  std::vector<std::unique_ptr<SParam>> m_params;
  SParam* Find(AU::AudioUnitParameterID id);
};
} // namespace Korva::Audio::AUHost
