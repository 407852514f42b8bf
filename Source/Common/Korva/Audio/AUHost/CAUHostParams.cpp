/*
 * Mirrors a hosted unit's global-scope parameters as host parameter objects and keeps both sides
 * in step. The constructor builds one entry per readable parameter, seeds its value and registers
 * for the unit's callbacks, which the destructor withdraws. Host changes travel through
 * SParam::OnChanged to the unit. OnUnitEvent and ReadFromUnit carry values the other way, under a
 * thread-local flag that makes OnChanged return early. The unit is held by reference and has to
 * outlive this object.
 */
#include "Korva/Audio/AUHost/CAUHostParams.h"

#include "Korva/Audio/AUHost/CAUInstance.h"
#include "Korva/Audio/PluginHost/Macros/HostedParamMetadata.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/DataModel/Objects/Params/EParamType.h"

namespace Korva::Audio::AUHost {
using namespace AU;

namespace {
// Set while this thread copies the unit's own values in: they are not sent
// back to it.
thread_local bool t_fromUnit = false;

// Scope guard, so the flag drops on any way out of the block. As the flag is per thread, a host
// change made on another thread at the same moment still reaches the unit.
struct SFromUnit
{
  SFromUnit() { t_fromUnit = true; }
  ~SFromUnit() { t_fromUnit = false; }
};
} // namespace

// For a custom unit the result points into info's own string, so it must not be kept longer than
// info.
const char* CAUHostParams::UnitText(uint32_t unit, const AudioUnitParameterInfo& info)
{
  // Indexed by the unit number, 0 to 25: 8 gives "Hz", 13 gives "dB". Entries must keep their
  // positions; numbers past the end give an empty text.
  static constexpr const char* kTexts[] = {"",      "",     "",      "%",    "s",     "Samps", "Degr.",
                                           "",      "Hz",   "Cents", "S-T",  "MIDI",  "MIDI",  "dB",
                                           "Gain",  "Degr.", "%",    "Gain", "L/R",   "Mtrs",  "Cents",
                                           "8ve",   "BPM",  "Beats", "ms",   "Ratio"};
  if (unit == kAudioUnitParameterUnit_CustomUnit)
    return info.hasUnitName ? info.unitName.c_str() : "";
  return unit < std::size(kTexts) ? kTexts[unit] : "";
}

// A failed or empty parameter list leaves the object with no parameters and no listeners
// registered.
CAUHostParams::CAUHostParams(CAUInstance& unit) : m_unit(unit)
{
  uint32_t size = 0;
  if (m_unit.GetPropertyInfo(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size, nullptr) != noErr ||
      size == 0)
    return;
  // The size is in bytes: 12 bytes of four-byte ids make 3 entries.
  std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
  uint32_t read = size;
  if (m_unit.GetProperty(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(), &read) != noErr)
    return;
  for (const AudioUnitParameterID id : ids)
  {
    AudioUnitParameterInfo info;
    if (m_unit.Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, info) != noErr)
      continue;
    // Allocated on the heap because the description and the change command keep pointers into the
    // entry, which must not move when the vector grows.
    auto entry = std::make_unique<SParam>(*this, id);
    auto& described = entry->param.GetWritableInfo();
    Describe(info, described);
    entry->displayChanged = PluginHost::AddHostedParamMetadata(entry->metadata, described);
    described.AttachMetadata(&entry->metadata, /*owned=*/false);
    // Starts from the default, so a unit without a get-parameter method still gives the entry a
    // value.
    AudioUnitParameterValue value = info.defaultValue;
    (void)m_unit.GetParameter(id, kAudioUnitScope_Global, 0, value);
    entry->param.SetValue(value);
    // Attached after the first SetValue, so seeding the value does not send it back to the unit.
    entry->param.GetValueChangedEvent().AddListener(&entry->changed);
    m_params.push_back(std::move(entry));
  }
  // Registered last, when m_params is complete, since the callbacks search it.
  AUEventListenerAdd(&OnUnitEvent, this);
  (void)m_unit.AddPropertyListener(kAudioUnitProperty_ParameterInfo, &OnParameterInfoChanged, this);
}

// Both registrations carry this as their user pointer, so they end before the entries are
// destroyed.
CAUHostParams::~CAUHostParams()
{
  (void)m_unit.RemovePropertyListener(kAudioUnitProperty_ParameterInfo, &OnParameterInfoChanged, this);
  AUEventListenerRemove(&OnUnitEvent, this);
  for (auto& entry : m_params)
    entry->param.GetValueChangedEvent().RemoveListener(&entry->changed);
}

void CAUHostParams::Describe(const AudioUnitParameterInfo& info, DataModel::Objects::CParamInfo& described)
{
  described.SetName(info.cfNameString.c_str());
  const bool boolean = info.unit == kAudioUnitParameterUnit_Boolean;
  // 11 and 12 are the units UnitText shows as "MIDI"; they take whole numbers, as 1 does.
  const bool indexed = info.unit == 1 || info.unit == 11 || info.unit == 12;
  described.SetType(boolean   ? DataModel::Objects::kBoolean
                    : indexed ? DataModel::Objects::kInteger
                              : DataModel::Objects::kReal);
  described.SetUnit(boolean ? "" : UnitText(info.unit, info));
  described.SetMin(info.minValue);
  described.SetMax(info.maxValue);
  described.SetDefault(info.defaultValue);
}

void CAUHostParams::OnParameterInfoChanged(void* self, AudioUnit, AudioUnitPropertyID id, AudioUnitScope scope,
                                           AudioUnitElement element)
{
  auto& params = *static_cast<CAUHostParams*>(self);
  if (id != kAudioUnitProperty_ParameterInfo || scope != kAudioUnitScope_Global)
    return;
  // For this property the element carries the parameter id, just as in the constructor's query.
  SParam* entry = params.Find(element);
  AudioUnitParameterInfo info;
  if (entry == nullptr || params.m_unit.Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, element, info) != noErr)
    return;
  // A temporary description: it feeds the metadata update, and the one attached to the parameter
  // is left alone.
  DataModel::Objects::CParamInfo fresh;
  Describe(info, fresh);
  PluginHost::UpdateHostedParamMetadata(entry->metadata, fresh);
  // The cast gives null for a null displayChanged or a provider that cannot notify, and the notice
  // is then skipped.
  if (auto* notify = dynamic_cast<Core::INotify*>(entry->displayChanged))
    notify->Notify();
}

// Any index outside 0 to GetCount() - 1 gives null, so the cast to size_t never sees a negative
// number.
const Plugin::IAudioProcessor::CParam* CAUHostParams::GetAt(int index) const
{
  return index >= 0 && index < GetCount() ? &m_params[static_cast<size_t>(index)]->param : nullptr;
}

Plugin::IAudioProcessor::CParam* CAUHostParams::GetAt(int index)
{
  return index >= 0 && index < GetCount() ? &m_params[static_cast<size_t>(index)]->param : nullptr;
}

CAUHostParams::SParam* CAUHostParams::Find(AudioUnitParameterID id)
{
  for (auto& entry : m_params)
    if (entry->id == id)
      return entry.get();
  return nullptr;
}

void CAUHostParams::OnUnitEvent(void* self, const AudioUnitEvent& event, float value)
{
  auto& params = *static_cast<CAUHostParams*>(self);
  if (event.mParameter.mAudioUnit != params.m_unit.GetHandle() || event.mParameter.mScope != kAudioUnitScope_Global)
    return;
  SParam* entry = params.Find(event.mParameter.mParameterID);
  if (entry == nullptr)
    return;
  // Covers the switch below, so that a SetValue whose listener runs on this thread is not echoed
  // to the unit.
  const SFromUnit fromUnit;
  switch (event.mEventType)
  {
  case kAudioUnitEvent_ParameterValueChange: entry->param.SetValue(value); break;
  case kAudioUnitEvent_BeginParameterChangeGesture: entry->param.BeginCapture(); break;
  case kAudioUnitEvent_EndParameterChangeGesture: entry->param.EndCapture(); break;
  }
}

// Runs when the parameter's value changes, whichever side caused it; the flag tells the two apart.
void CAUHostParams::SParam::OnChanged()
{
  if (t_fromUnit)
    return;
  (void)owner.m_unit.SetParameter(id, kAudioUnitScope_Global, 0, static_cast<float>(param.GetValue()));
}

void CAUHostParams::ReadFromUnit()
{
  const SFromUnit fromUnit;
  for (auto& entry : m_params)
  {
    AudioUnitParameterValue value = 0.0f;
    // A parameter that cannot be read keeps the value it had, and the loop goes on to the next.
    if (m_unit.GetParameter(entry->id, kAudioUnitScope_Global, 0, value) == noErr)
      entry->param.SetValue(value);
  }
}
} // namespace Korva::Audio::AUHost
