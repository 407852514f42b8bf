/*
 * Builds the plug-in's AAX description from a product definition and hands it to the host's
 * collection. The definition supplies names, ids and callbacks, while a core created just for this
 * call supplies the process info from which the layouts are derived. The effect's own data is
 * filled in first, then one component per layout is attached, and only after that does the effect
 * enter the collection. Null strings from the product info become empty ones on the way.
 */
#include "KorvaExt/AAXPlugin/AAXEffectDescriptions.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "KorvaExt/AAXPlugin/AAXPluginDescription.h"
#include "KorvaExt/AAXPlugin/AAXStemFormats.h"
#include "Platform/AAX/AAXHostInterfaces.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace KorvaExt::AAXPlugin {
namespace {
using namespace AAX;

std::string Text(const char* text)
{
  return text != nullptr ? text : "";
}

// The ".xml" entries of the page-table folder (exact extension), in the
// folder's order.
std::vector<std::string> PageTables(const std::string& folder)
{
  // Constructed with an error code, the iterator of a folder that can't be opened equals the end,
  // so the list stays empty. Names are stored without their folder, which the caller registers
  // separately.
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (!entry.is_directory(error) && entry.path().extension() == ".xml")
      names.push_back(entry.path().filename().string());
  return names;
}

Result DescribeComponent(AAX_IEffectDescriptor& effect, const SComponentDescription& component,
                         const SEffectDefinition& definition)
{
  AAX_IComponentDescriptor* descriptor = effect.NewComponentDescriptor();
  if (descriptor == nullptr)
    return AAX_ERROR_NULL_OBJECT;
  descriptor->AddField(kField_MasterBypass, EFieldKind::kDataInPort, 4);
  descriptor->AddField(kField_Algorithm, EFieldKind::kDataInPort, 8);
  descriptor->AddField(kField_AudioInputs, EFieldKind::kAudioInput, 0);
  descriptor->AddField(kField_AudioOutputs, EFieldKind::kAudioOutput, 0);
  descriptor->AddField(kField_BufferLength, EFieldKind::kAudioBufferLength, 0);
  // The field exists only in components whose layout has a side chain, so this is decided per
  // component, unlike the effect's own side-chain property.
  if (component.sideChain)
    descriptor->AddField(kField_SideChain, EFieldKind::kSideChainInput, 0);
  for (const SAuxStem& stem : component.auxStems)
    descriptor->AddAuxOutputStem(0, stem.format, stem.name.c_str());
  // Both MIDI nodes are named after the product: for "Echo" the input is "Echo" and the output
  // "Echo Out".
  const std::string name = Text(definition.productInfo->GetName());
  descriptor->AddMIDINode(kField_MIDIInput, kMIDINode_LocalInput, name.c_str(), 0xFFFF);
  descriptor->AddMIDINode(kField_MIDIOutput, kMIDINode_LocalOutput, (name + " Out").c_str(), 0xFFFF);
  AAX_IPropertyMap* properties = descriptor->NewPropertyMap();
  if (properties != nullptr)
  {
    // The cast keeps the id's 32 bits, so an id of 0x80000001 is passed as a negative number.
    properties->AddProperty(kProperty_ManufacturerID, static_cast<int32_t>(definition.manufacturerID));
    properties->AddProperty(kProperty_ProductID, static_cast<int32_t>(definition.productID));
    properties->AddProperty(kProperty_CanBypass, 1);
    properties->AddProperty(kProperty_InputStemFormat, component.inputStem);
    properties->AddProperty(kProperty_OutputStemFormat, component.outputStem);
    // Manufacturer and product ids are the same in every component; these two come from the
    // layout, one for realtime and one for offline processing.
    properties->AddProperty(kProperty_PlugInID_Native, static_cast<int32_t>(component.realtimeTypeID));
    properties->AddProperty(kProperty_PlugInID_AudioSuite, static_cast<int32_t>(component.offlineTypeID));
  }
  descriptor->AddProcessProc(definition.processProc, properties);
  return effect.AddComponent(descriptor);
}
} // namespace

Result GetEffectDescriptions(AAX_ICollection& collection, const SEffectDefinition& definition)
{
  // Checked up front because both are used unguarded below: createCore is called, and productInfo
  // is read for the names, category and maker.
  if (definition.createCore == nullptr || definition.productInfo == nullptr)
    return AAX_ERROR_NULL_OBJECT;
  AAX_IEffectDescriptor* effect = collection.NewDescriptor();
  if (effect == nullptr)
    return AAX_ERROR_NULL_OBJECT;
  // The core is owned here and destroyed on every return path. It must outlive info, which may
  // refer into it and is still read when the components are derived.
  const std::unique_ptr<Korva::Audio::DSP::IFilter> core(definition.createCore());
  if (!core)
    return AAX_ERROR_NULL_OBJECT;
  const auto& info = core->GetProcessInfo();
  // The same list names the effect here and the package at the end.
  const std::vector<std::string> names =
      MakeAAXPluginNames(Text(definition.productInfo->GetName()), Text(definition.productInfo->GetShortName()));
  for (const std::string& line : names)
    effect->AddName(line.c_str());
  effect->AddCategory(GetAAXCategory(definition.productInfo->GetProductCode()));
  effect->AddProcPtr(definition.createParameters, kProcPtr_EffectParameters);
  effect->AddProcPtr(definition.createGUI, kProcPtr_EffectGUI);
  if (AAX_IPropertyMap* properties = effect->NewPropertyMap())
  {
    if (ProcessInfoHasSideChain(info))
      properties->AddProperty(kProperty_UsesSideChain, 1);
    properties->AddProperty(kProperty_EffectProperty308, 1);
    properties->AddProperty(kProperty_EffectProperty309, 1);
    effect->SetProperties(properties);
  }
  std::error_code error;
  // With the error code, a missing or unreadable folder gives false instead of an exception, and
  // the effect is described without page tables.
  if (!definition.pageTablesFolder.empty() && std::filesystem::is_directory(definition.pageTablesFolder, error))
  {
    effect->AddResourceInfo(kResource_PageTableDirectory, definition.pageTablesFolder.c_str());
    for (const std::string& table : PageTables(definition.pageTablesFolder))
      effect->AddResourceInfo(kResource_PageTable, table.c_str());
  }
  const std::vector<SComponentDescription> components =
      DescribeComponents(info, {collection.HostAllowsAllStemLayouts(), definition.hasExtraMonoLayout});
  // Leaving here keeps an effect without components out of the collection.
  if (components.empty())
    return AAX_ERROR_UNIMPLEMENTED;
  Result result = AAX_SUCCESS;
  for (const SComponentDescription& component : components)
    result = DescribeComponent(*effect, component, definition);
  if (result != AAX_SUCCESS)
    return result;
  // The maker, package names and version are set whatever AddEffect returns; its result is what
  // the caller gets.
  result = collection.AddEffect(definition.effectIdentifier.c_str(), effect);
  collection.SetManufacturerName(Text(definition.productInfo->GetMaker()).c_str());
  for (const std::string& line : names)
    collection.AddPackageName(line.c_str());
  collection.SetPackageVersion(1);
  return result;
}

} // namespace KorvaExt::AAXPlugin
