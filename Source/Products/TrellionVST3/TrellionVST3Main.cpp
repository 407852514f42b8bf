// The entry of the two VST3 deliverables, built once per deliverable:
// KORVA_TRELLION_VST3_INSTRUMENT is 1 for the instrument ("Vantrel's
// Trellion Synth", sub-category "Instrument") and 0 for the effect
// ("Vantrel's Trellion", "Fx").

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "KorvaExt/VST3Plugin/VST3PluginEntry.h"
#include "Products/Trellion/TrellionDefinition.h"

#ifndef KORVA_TRELLION_VST3_INSTRUMENT
#error "KORVA_TRELLION_VST3_INSTRUMENT must be 0 or 1"
#endif

namespace {
#if KORVA_TRELLION_VST3_INSTRUMENT
constexpr PluginsFilters::EDeliverable kDeliverable = PluginsFilters::EDeliverable::kInstrument;
// Identifiers: the same in every build of the deliverable.
constexpr uint8_t kClassId[16] = {149, 213, 144, 186, 49, 6, 77, 108, 188, 205, 51, 146, 187, 226, 47, 67};
#else
constexpr PluginsFilters::EDeliverable kDeliverable = PluginsFilters::EDeliverable::kEffect;
constexpr uint8_t kClassId[16] = {195, 81, 218, 1, 48, 147, 71, 252, 144, 53, 173, 8, 130, 149, 39, 242};
#endif
} // namespace

KORVA_DEFINE_TRELLION_PLUGIN(kDeliverable)

namespace {
void FillRecord(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  using namespace Korva::Audio::Plugin;
  record.core = CreatePluginCore();
  record.editor = CreatePluginGUI();
  record.productInfo = &GetPluginProductInfo();
  record.packageInfo = &GetPluginPackageInfo();
  record.defaultRefreshRate = GetPluginOutputRefreshRate();
  GetPluginOptions(record.options);
  record.hook = &PluginModelFactoryHook;
}
} // namespace

#define KORVA_VST3_EXPORT extern "C" __attribute__((visibility("default")))

KORVA_VST3_EXPORT Steinberg::IPluginFactory* GetPluginFactory()
{
  return KorvaExt::VST3Plugin::GetVST3PluginFactory(kClassId, Korva::Audio::Plugin::GetPluginProductInfo(),
                                                    &FillRecord);
}

// The module's load and unload calls on Linux: nothing to do beyond what
// static initialisation did.
KORVA_VST3_EXPORT bool ModuleEntry(void*)
{
  return true;
}

KORVA_VST3_EXPORT bool ModuleExit()
{
  return true;
}
