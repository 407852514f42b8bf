#include "Korva/Audio/VST3Host/Module/CVST3ScanPluginFormat.h"

#include "Korva/Audio/PluginHost/Loaders/PluginFileLoaders.h"
#include "Korva/Audio/PluginHost/Loaders/PluginBundles.h"
#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"
#include "Korva/Audio/VST3Host/Module/CVST3PluginFactoryIterator.h"
#include "Korva/Audio/VST3Host/Module/VST3Folders.h"

#include <string>

namespace Korva::Audio::VST3Host {

const char* CVST3ScanPluginFormat::GetDefaultFolders() const
{
  // The folders may be set at any time; each thread keeps its own copy.
  thread_local std::string joined;
  joined.clear();
  for (const std::string& folder : GetVST3Folders())
    joined.append(joined.empty() ? "" : ";").append(folder);
  return joined.c_str();
}

const char* CVST3ScanPluginFormat::GetExtension() const
{
  return kVST3FileExtension;
}

bool CVST3ScanPluginFormat::IsPluginFile(const char* path) const
{
  return path != nullptr && !PluginHost::FindBundleExecutable(path).IsEmpty();
}

PluginHost::IAudioPluginFactoryIterator* CVST3ScanPluginFormat::CreateIterator(const char* path) const
{
  return path != nullptr ? new CVST3PluginFactoryIterator(path) : nullptr;
}

Core::CCharString CVST3ScanPluginFormat::GetFileSignature(const char* path) const
{
  const Core::CCharString module = PluginHost::FindBundleExecutable(path);
  return Core::CCharString(module.IsEmpty() ? "" : PluginHost::GetScanFileSignature(module.GetString()).c_str());
}

void CVST3ScanPluginFormat::OnScanEnded(const char* outputFolder) const
{
  (void)AddScannedVST3Paths(outputFolder);
}

const CVST3ScanPluginFormat& CVST3ScanPluginFormat::Get()
{
  static const CVST3ScanPluginFormat format;
  return format;
}

namespace {
// The generic file loader's opener: the file's plug-ins, or null for a file
// that is none of this format's.
PluginHost::IAudioPluginFactoryIterator* OpenPluginFile(const char* path)
{
  const CVST3ScanPluginFormat& format = CVST3ScanPluginFormat::Get();
  return format.IsPluginFile(path) ? format.CreateIterator(path) : nullptr;
}

[[maybe_unused]] const bool g_fileOpenerRegistered =
    PluginHost::RegisterPluginFileFormat(PluginHost::kVST3FileLoaderName, &OpenPluginFile);
} // namespace

} // namespace Korva::Audio::VST3Host

// Named so that a program linking the VST3 host keeps this registration and
// the file opener's above (every program that links the host names it with
// --undefined): no code calls this file.
extern "C" const bool korva_vst3_scan_format_registered = Korva::Audio::PluginHost::RegisterScanPluginFormat(
    Korva::Audio::PluginHost::EScanFormat::kVST3, &Korva::Audio::VST3Host::CVST3ScanPluginFormat::Get());
