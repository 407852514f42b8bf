#pragma once

#include "Korva/Audio/Plugin/IAudioProcessor.h"
#include "Korva/Core/TCommand.h"
#include "Korva/DataModel/Objects/CMTCaptureParam.h"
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
// unit; ReadFromUnit takes the unit's values back (after a state or preset
// changed them) without sending them again.
//
// Threads: the hosting core's; values set on the audio thread reach the
// unit there too.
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

private:
  struct SParam
  {
    SParam(CAUHostParams& owner, AU::AudioUnitParameterID id) : owner(owner), id(id) {}
    void OnChanged();
    CAUHostParams& owner;
    AU::AudioUnitParameterID id;
    DataModel::Objects::CMTCaptureParam param;
    Core::TCommand<SParam> changed{this, &SParam::OnChanged};
  };

  CAUInstance& m_unit;
  std::vector<std::unique_ptr<SParam>> m_params;
  // Set while the unit's own values are copied in: they are not sent back.
  std::atomic<bool> m_readingFromUnit{false};
};
} // namespace Korva::Audio::AUHost
