// The entry of the three AU deliverables, built once per deliverable:
// KORVA_TRELLION_AU_VARIANT is 0 for the effect ("Vantrel's Trellion"),
// 1 for the instrument ("Vantrel's Trellion Synth") and 2 for the MIDI
// effect ("Vantrel's Trellion MFX"). The bundle's property list names
// AudioUnitPlugFactoryEntry as the factory function with the component's
// type, subtype and manufacturer codes; CAUPlugEntry serves hosts of the
// older component-manager interface.

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "KorvaExt/AUPlugin/AUPluginEntry.h"
#include "KorvaExt/AUPlugin/CAUPlug.h"
#include "Products/Trellion/TrellionDefinition.h"

#ifndef KORVA_TRELLION_AU_VARIANT
#error "KORVA_TRELLION_AU_VARIANT must be 0, 1 or 2"
#endif

namespace {
#if KORVA_TRELLION_AU_VARIANT == 1
constexpr PluginsFilters::EDeliverable kDeliverable = PluginsFilters::EDeliverable::kAUInstrument;
#elif KORVA_TRELLION_AU_VARIANT == 2
constexpr PluginsFilters::EDeliverable kDeliverable = PluginsFilters::EDeliverable::kAUMIDIEffect;
#else
constexpr PluginsFilters::EDeliverable kDeliverable = PluginsFilters::EDeliverable::kEffect;
#endif
// No deliverable offers a mono layout beside its own.
constexpr bool kHasExtraMonoLayout = false;
} // namespace

KORVA_DEFINE_TRELLION_PLUGIN(kDeliverable)

namespace {
KorvaExt::AUPlugin::CAUPlug* CreateUnit(const AU::AudioComponentDescription& description)
{
  using namespace Korva::Audio::Plugin;
  PluginCreationRecord record;
  ResetPluginCreationRecord(record);
  record.core = CreatePluginCore();
  // The skin editor is not built yet: the unit has no view.
  record.editor = nullptr;
  record.productInfo = &GetPluginProductInfo();
  record.packageInfo = &GetPluginPackageInfo();
  record.defaultRefreshRate = GetPluginOutputRefreshRate();
  GetPluginOptions(record.options);
  record.hook = &PluginModelFactoryHook;
  return new KorvaExt::AUPlugin::CAUPlug(description, record, kHasExtraMonoLayout);
}
} // namespace

extern "C" __attribute__((visibility("default"))) AU::AudioComponentPlugInInterface*
AudioUnitPlugFactoryEntry(const AU::AudioComponentDescription* description)
{
  return KorvaExt::AUPlugin::MakeAUPlugInInterface(description, &CreateUnit);
}

// The older component-manager interface's entry, for hosts that still call
// it: every request of an instance comes here with its slot.
extern "C" __attribute__((visibility("default"))) AU::ComponentResult CAUPlugEntry(AU::ComponentParameters* params,
                                                                                  void** storage)
{
  return KorvaExt::AUPlugin::DispatchComponentRequest(params, storage, &CreateUnit);
}
