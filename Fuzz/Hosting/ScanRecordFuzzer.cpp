// The record files of the scan cache, as the cell-file menu and the scanner's
// clean-up read them from the cache folder. A record that reads gives a view
// whose value writes a record that reads to the same plug-in (name, id and
// file name), and writing that one again gives the same text. Records of the
// test format and of the VST2 and VST3 hosts are read.

#include "FuzzCheck.h"
#include "Modules/ScanTestPlugins/ScanTestFormat.h"

#include <Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h>
#include <Korva/Audio/PluginHost/Scanning/ScanRecords.h>
#include <Korva/Audio/VST3Host/Module/CVST3ScanPluginFormat.h>
#include <Korva/Audio/VSTHost/Scanning/CVSTScanPluginFormat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {
using namespace Korva::Audio::PluginHost;

const bool g_registered = Testing::RegisterScanTestValueClass();
// Linking the VST2 scan format links the VST2 value and its registration.
const bool g_vstRegistered = Korva::Audio::VSTHost::CVSTScanPluginFormat::Get().GetExtension() != nullptr;
const bool g_vst3Registered = Korva::Audio::VST3Host::CVST3ScanPluginFormat::Get().GetExtension() != nullptr;

// The same plug-in: name, id and file. A file inside the format's folders is
// stored relative to them and found again there; one that is missing keeps
// the relative form when read back (it is looked for when it loads), so the
// folder part may change once, the file name never.
bool SamePlugin(const IAudioPluginPropertyValueFactory& a, const IAudioPluginPropertyValueFactory& b)
{
  return std::strcmp(a.GetName(), b.GetName()) == 0 && std::strcmp(a.GetId(), b.GetId()) == 0 &&
         std::filesystem::path(a.GetPath()).filename() == std::filesystem::path(b.GetPath()).filename();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  (void)g_registered;
  (void)g_vstRegistered;
  (void)g_vst3Registered;
  const PlugDataLoader loader;
  const std::unique_ptr<CCloningPluginPropertyValueFactory> view(
      loader.LoadFromText(reinterpret_cast<const char*>(data), size));
  if (view == nullptr)
    return 0;
  std::string written;
  KORVA_FUZZ_CHECK(FormatScanRecord(view->GetValue(), written));
  const std::unique_ptr<CCloningPluginPropertyValueFactory> again(loader.LoadFromText(written.data(), written.size()));
  KORVA_FUZZ_CHECK(again != nullptr);
  KORVA_FUZZ_CHECK(SamePlugin(*view, *again));
  std::string rewritten;
  KORVA_FUZZ_CHECK(FormatScanRecord(again->GetValue(), rewritten));
  KORVA_FUZZ_CHECK(rewritten == written);
  return 0;
}
