#pragma once

// The product's AAX description as the host asks for it when it registers
// the bundle: the effect's names, category, creation functions, page
// tables and one algorithm component per layout (AAXPluginDescription.h),
// filled into the host's collection.

#include "Platform/AAX/AAXDescriptionInterfaces.h"

#include <string>

namespace Korva::Audio::DSP {
class IFilter;
class IConstFilterProductInfo;
} // namespace Korva::Audio::DSP

namespace KorvaExt::AAXPlugin {

struct SEffectDefinition
{
  // A new core of the deliverable's class; the description destroys it.
  Korva::Audio::DSP::IFilter* (*createCore)() = nullptr;
  const Korva::Audio::DSP::IConstFilterProductInfo* productInfo = nullptr;
  uint32_t manufacturerID = 0;
  uint32_t productID = 0;
  // "<reverse-domain prefix>.<module file name>".
  std::string effectIdentifier;
  // The folder of page tables ("PageTables" in the module's data folder);
  // empty when there is none.
  std::string pageTablesFolder;
  bool hasExtraMonoLayout = false;
  void* createParameters = nullptr;
  void* createGUI = nullptr;
  AAX::ProcessProc processProc = nullptr;
};

// AAX_SUCCESS, AAX_ERROR_NULL_OBJECT without a descriptor or core,
// AAX_ERROR_UNIMPLEMENTED when no layout can be expressed.
AAX::Result GetEffectDescriptions(AAX::AAX_ICollection& collection, const SEffectDefinition& definition);

} // namespace KorvaExt::AAXPlugin
