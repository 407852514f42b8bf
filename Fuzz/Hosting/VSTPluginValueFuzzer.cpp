// The stored form of a cell's VST2 plug-in (the hosting options, the module
// path, the unique id, the plug-in's state record and its name) as a
// document gives it, here as a binary data object. Read without loading
// external resources and with no plug-in folders, nothing is ever opened;
// what the value writes back reads into a fresh value that writes the same
// data again, and the state record it kept comes back unchanged.

#include "PluginValueRoundTrip.h"

#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"
#include "Korva/Audio/VSTHost/Scanning/VSTMovedBundleSearch.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"

#include <cstdint>

using namespace Korva;
using Audio::VSTHost::CVSTPluginPropertyValue;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static DataModel::Objects::CMTSharedMetadata* preferences = [] {
    auto* made = new DataModel::Objects::CMTSharedMetadata();
    made->AddConstString("vst_plugins_path", DataModel::Objects::CStringInfo("VST", nullptr, ""));
    Audio::VSTHost::SetVSTSearchProgram("/nonexistent/search-program");
    return made;
  }();
  FuzzPluginValues::CheckRoundTrip<CVSTPluginPropertyValue>(
      data, size, [](CVSTPluginPropertyValue& value) { value.ConnectPreferences(preferences); },
      [](const CVSTPluginPropertyValue&) {},
      [](const CVSTPluginPropertyValue& value, const CVSTPluginPropertyValue& copy) {
        KORVA_FUZZ_CHECK(copy.GetUniqueID() == value.GetUniqueID());
      });
  return 0;
}
