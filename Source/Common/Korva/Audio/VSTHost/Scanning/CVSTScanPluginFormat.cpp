#include "Korva/Audio/VSTHost/Scanning/CVSTScanPluginFormat.h"

#include "Korva/Audio/PluginHost/Loaders/PluginFileLoaders.h"
#include "Korva/Audio/VSTHost/Scanning/CVSTPluginIterator.h"
#include "Korva/Audio/VSTHost/Scanning/VSTFolders.h"
#include "Korva/Audio/VSTHost/Scanning/VSTScanRecords.h"

#include <sys/stat.h>

namespace Korva::Audio::VSTHost {

const char* CVSTScanPluginFormat::GetDefaultFolders() const
{
  return GetDefaultVSTFolders().c_str();
}

const char* CVSTScanPluginFormat::GetExtension() const
{
  return GetVSTFileExtension();
}

bool CVSTScanPluginFormat::IsPluginFile(const char* path) const
{
  struct stat status = {};
  return path != nullptr && ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

PluginHost::IAudioPluginFactoryIterator* CVSTScanPluginFormat::CreateIterator(const char* path) const
{
  return path != nullptr ? new CVSTPluginIterator(path) : nullptr;
}

void CVSTScanPluginFormat::OnScanEnded(const char* outputFolder) const
{
  (void)AddScannedVSTPaths(outputFolder);
}

const CVSTScanPluginFormat& CVSTScanPluginFormat::Get()
{
  static const CVSTScanPluginFormat format;
  return format;
}

namespace {
// The generic file loader's opener: the file's plug-ins, or null for a file
// that is none of this format's.
PluginHost::IAudioPluginFactoryIterator* OpenPluginFile(const char* path)
{
  const CVSTScanPluginFormat& format = CVSTScanPluginFormat::Get();
  return format.IsPluginFile(path) ? format.CreateIterator(path) : nullptr;
}

[[maybe_unused]] const bool g_fileOpenerRegistered =
    PluginHost::RegisterPluginFileFormat(PluginHost::kVSTFileLoaderName, &OpenPluginFile) &&
    PluginHost::RegisterPluginFileFormat(PluginHost::kVSTModuleFileLoaderName, &OpenPluginFile);
} // namespace

} // namespace Korva::Audio::VSTHost

// Named so that a program linking the VST2 host keeps this registration and
// the file opener's above (every program that links the host names it with
// --undefined): no code calls this file.
extern "C" const bool korva_vst_scan_format_registered = Korva::Audio::PluginHost::RegisterScanPluginFormat(
    Korva::Audio::PluginHost::EScanFormat::kVST, &Korva::Audio::VSTHost::CVSTScanPluginFormat::Get());
