// The stored form of a cell's VST3 plug-in (the hosting options, the bundle
// path, the class id, the plug-in's state record and its name) as a
// document gives it, here as a binary data object. Read without loading
// external resources, with no VST3 folder that exists and no search
// program, nothing is ever opened; what the value writes back reads into a
// fresh value that writes the same data again, with the same class id and
// the state record it kept.

#include "PluginValueRoundTrip.h"

#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyValue.h"
#include "Korva/Audio/VST3Host/Module/VST3Folders.h"
#include "Korva/Audio/VST3Host/Module/VST3MovedBundleSearch.h"

#include <cctype>
#include <cstdint>
#include <cstring>

using namespace Korva;
using Audio::VST3Host::CVST3PluginPropertyValue;

namespace {
bool IsClassIdText(const char* text)
{
  if (std::strlen(text) != 32)
    return false;
  for (size_t i = 0; i < 32; ++i)
    if (std::isxdigit(static_cast<unsigned char>(text[i])) == 0 || std::islower(static_cast<unsigned char>(text[i])))
      return false;
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool prepared = [] {
    Audio::VST3Host::SetVST3Folders({"/nonexistent/vst3"});
    Audio::VST3Host::SetVST3SearchProgram("/nonexistent/search-program");
    return true;
  }();
  (void)prepared;
  FuzzPluginValues::CheckRoundTrip<CVST3PluginPropertyValue>(
      data, size, [](CVST3PluginPropertyValue&) {},
      [](const CVST3PluginPropertyValue& value) { KORVA_FUZZ_CHECK(IsClassIdText(value.GetPluginId())); },
      [](const CVST3PluginPropertyValue& value, const CVST3PluginPropertyValue& copy) {
        KORVA_FUZZ_CHECK(std::strcmp(copy.GetPluginId(), value.GetPluginId()) == 0);
      });
  return 0;
}
