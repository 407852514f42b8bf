// The entry of the two VST2 deliverables, built once per deliverable:
// KORVA_TRELLION_VST_INSTRUMENT is 1 for the instrument ("VT Trellion
// Synth", unique id 'fc00') and 0 for the effect ("VT Trellion", '1kh1').

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "KorvaExt/VSTPlugin/VSTPluginEntry.h"
#include "Products/Trellion/TrellionDefinition.h"

#ifndef KORVA_TRELLION_VST_INSTRUMENT
#error "KORVA_TRELLION_VST_INSTRUMENT must be 0 or 1"
#endif

namespace {
#if KORVA_TRELLION_VST_INSTRUMENT
constexpr PluginsFilters::EDeliverable kDeliverable = PluginsFilters::EDeliverable::kInstrument;
constexpr int32_t kUniqueID = KorvaExt::VSTPlugin::MakeUniqueID("fc00");
#else
constexpr PluginsFilters::EDeliverable kDeliverable = PluginsFilters::EDeliverable::kEffect;
constexpr int32_t kUniqueID = KorvaExt::VSTPlugin::MakeUniqueID("1kh1");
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

extern "C" __attribute__((visibility("default"))) VST2::AEffect* VSTPluginMain(VST2::HostCallback host)
{
  return KorvaExt::VSTPlugin::CreateVSTPlugInstance(host, kUniqueID, &FillRecord);
}

// The older name some Linux hosts still look for first.
extern "C" __attribute__((visibility("default"))) VST2::AEffect* main_plugin(VST2::HostCallback host)
    __asm__("main");
extern "C" VST2::AEffect* main_plugin(VST2::HostCallback host)
{
  return VSTPluginMain(host);
}
