// The entry of the two AAX deliverables, built once per deliverable:
// KORVA_TRELLION_AAX_INSTRUMENT is 1 for the instrument ("Vantrel's
// Trellion Synth", product 'fc00') and 0 for the effect ("Vantrel's
// Trellion", product '1kh1'); both of manufacturer 'vtrl'.

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "KorvaExt/AAXPlugin/AAXEffectDescriptions.h"
#include "KorvaExt/AAXPlugin/CAAXPluginAlgo.h"
#include "KorvaExt/AAXPlugin/CAAXPluginParameters.h"
#include "Platform/AAX/AAXEntryPoints.h"
#include "Products/Trellion/TrellionDefinition.h"

#include <dlfcn.h>

#include <cstring>
#include <exception>
#include <string>

#ifndef KORVA_TRELLION_AAX_INSTRUMENT
#error "KORVA_TRELLION_AAX_INSTRUMENT must be 0 or 1"
#endif

namespace {
#if KORVA_TRELLION_AAX_INSTRUMENT
constexpr PluginsFilters::EDeliverable kDeliverable = PluginsFilters::EDeliverable::kInstrument;
// Hosts use the manufacturer and product codes to find the plug-in again in saved sessions, so
// they must stay the same from build to build.
constexpr uint32_t kProductID = AAX::FourCC("fc00");
#else
constexpr PluginsFilters::EDeliverable kDeliverable = PluginsFilters::EDeliverable::kEffect;
constexpr uint32_t kProductID = AAX::FourCC("1kh1");
#endif
constexpr uint32_t kManufacturerID = AAX::FourCC("vtrl");
// The maker's reverse-domain prefix of the effect identifier.
constexpr const char* kBundleIDPrefix = "com.vantrel";
constexpr bool kHasExtraMonoLayout = false;
} // namespace

KORVA_DEFINE_TRELLION_PLUGIN(kDeliverable)

namespace {
// The file name of this module, after its path's last '/'.
std::string ModuleFileName()
{
  // Looks up the address of this very function, so the answer is the module holding this code and
  // not the host program that loaded it.
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&ModuleFileName), &info) == 0 || info.dli_fname == nullptr)
    return "";
  // "/a/b.so" gives "b.so"; a path without a slash is returned whole.
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The parameters object's creation function registered with the effect.
KorvaExt::AAXPlugin::CAAXPluginParameters* CreateParameters()
{
  using namespace Korva::Audio::Plugin;
  // The record is reset before it is filled, as a later reset would discard the assignments. The
  // editor stays null, and the two info fields point at objects that the getters return by
  // reference, so those must outlive the record's use.
  PluginCreationRecord record;
  ResetPluginCreationRecord(record);
  record.core = CreatePluginCore();
  record.editor = nullptr;
  record.productInfo = &GetPluginProductInfo();
  record.packageInfo = &GetPluginPackageInfo();
  record.defaultRefreshRate = GetPluginOutputRefreshRate();
  GetPluginOptions(record.options);
  record.hook = &PluginModelFactoryHook;
  return new KorvaExt::AAXPlugin::CAAXPluginParameters(record, kManufacturerID);
}

// Adapts the untyped signature in the effect definition to the algorithm's typed one. The pointers
// are merely reinterpreted, so they must really refer to algorithm contexts.
void ProcessContexts(void* const* first, void* const* last)
{
  KorvaExt::AAXPlugin::CAAXPluginAlgo::AlgorithmProcessProc(
      reinterpret_cast<AAX::SAlgorithmContext* const*>(first), reinterpret_cast<AAX::SAlgorithmContext* const*>(last));
}

// Turns any exception into a result code, because the exported functions are called through a C
// interface that an exception must not cross.
template <class F>
AAX::Result Guarded(F&& call)
{
  try
  {
    return call();
  }
  catch (...)
  {
    return static_cast<AAX::Result>(AAX::kACFUnexpected);
  }
}
} // namespace

// C linkage keeps the plain names the host looks up, and default visibility exports them even
// where the build hides symbols.
#define KORVA_AAX_EXPORT extern "C" __attribute__((visibility("default")))

KORVA_AAX_EXPORT AAX::Result ACFStartup(void*)
{
  return 0;
}

KORVA_AAX_EXPORT AAX::Result ACFShutdown()
{
  return 0;
}

KORVA_AAX_EXPORT AAX::Result ACFRegisterPlugin(void*, AAX::AAX_ICollection* collection)
{
  // The return type is spelled out so that both return statements convert to it. The lambda runs
  // before Guarded returns, which keeps its reference captures valid.
  return Guarded([&]() -> AAX::Result {
    if (collection == nullptr)
      return AAX::AAX_ERROR_NULL_OBJECT;
    KorvaExt::AAXPlugin::SEffectDefinition definition;
    definition.createCore = &Korva::Audio::Plugin::CreatePluginCore;
    definition.productInfo = &Korva::Audio::Plugin::GetPluginProductInfo();
    definition.manufacturerID = kManufacturerID;
    definition.productID = kProductID;
    // The module's file name becomes part of the identifier, so renaming the file changes it. If
    // the name can't be found, the identifier ends at the dot.
    definition.effectIdentifier = std::string(kBundleIDPrefix) + "." + ModuleFileName();
    definition.hasExtraMonoLayout = kHasExtraMonoLayout;
    // The cast drops the function's type, so the compiler can't catch a change to
    // CreateParameters' signature; it has to be kept in step by hand.
    definition.createParameters = reinterpret_cast<void*>(&CreateParameters);
    definition.processProc = &ProcessContexts;
    return KorvaExt::AAXPlugin::GetEffectDescriptions(*collection, definition);
  });
}

KORVA_AAX_EXPORT AAX::Result ACFRegisterComponent(void*, uint32_t, void** definition)
{
  // The output is cleared before success is returned, so the caller doesn't read an uninitialised
  // pointer.
  if (definition != nullptr)
    *definition = nullptr;
  return 0;
}

KORVA_AAX_EXPORT AAX::Result ACFGetClassFactory(void*, const void*, const void*, void** factory)
{
  // Here too the output is cleared, but the call reports that no class factory is offered.
  if (factory != nullptr)
    *factory = nullptr;
  return AAX::AAX_ERROR_UNIMPLEMENTED;
}

KORVA_AAX_EXPORT AAX::Result ACFCanUnloadNow(void*)
{
  return 0;
}

KORVA_AAX_EXPORT AAX::Result ACFGetSDKVersion(uint64_t* version)
{
  if (version != nullptr)
    *version = AAX::kStandInSDKVersion;
  return 0;
}
