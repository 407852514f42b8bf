// The AU unit's class-info dictionary as a host hands it back, with any
// bytes under the plug-in state key. Oracles: a refused dictionary leaves
// the unit's saved state exactly as it was; an accepted one saves a state
// that restores to itself (the round trip is a fixed point).
#include "FuzzCheck.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "KorvaExt/AUPlugin/CAUPlug.h"
#include "Products/Trellion/TrellionDefinition.h"

#include <cstdint>
#include <memory>

KORVA_DEFINE_TRELLION_PLUGIN(PluginsFilters::EDeliverable::kEffect)

namespace {
using namespace AU;
using KorvaExt::AUPlugin::CAUPlug;

CAUPlug& Unit()
{
  static CAUPlug* unit = [] {
    using namespace Korva::Audio::Plugin;
    PluginCreationRecord record;
    ResetPluginCreationRecord(record);
    record.core = CreatePluginCore();
    record.productInfo = &GetPluginProductInfo();
    record.packageInfo = &GetPluginPackageInfo();
    record.defaultRefreshRate = GetPluginOutputRefreshRate();
    GetPluginOptions(record.options);
    AudioComponentDescription description;
    description.componentType = kAudioUnitType_Effect;
    return new CAUPlug(description, record, false);
  }();
  return *unit;
}

CAUDictionary Save(CAUPlug& unit)
{
  CAUDictionary state;
  uint32_t size = sizeof(state);
  KORVA_FUZZ_CHECK(unit.DispatchGetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size) ==
                   noErr);
  return state;
}

OSStatus Restore(CAUPlug& unit, const CAUDictionary& state)
{
  return unit.DispatchSetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof(state));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CAUPlug& unit = Unit();
  const CAUDictionary before = Save(unit);
  CAUDictionary hostile = before;
  hostile.SetData(CAUPlug::kStateKey, CAUDictionary::CData(data, data + size));
  if (Restore(unit, hostile) != noErr)
  {
    KORVA_FUZZ_CHECK(Save(unit) == before);
    return 0;
  }
  const CAUDictionary accepted = Save(unit);
  KORVA_FUZZ_CHECK(Restore(unit, accepted) == noErr);
  KORVA_FUZZ_CHECK(Save(unit) == accepted);
  return 0;
}
