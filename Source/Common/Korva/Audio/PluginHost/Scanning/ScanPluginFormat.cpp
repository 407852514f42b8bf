/*
 * One table with a slot per format kind links these functions: registration fills it, lookup reads
 * it and the end-of-scan call walks it.
 */
#include "Korva/Audio/PluginHost/Scanning/ScanPluginFormat.h"

#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"

#include <array>
#include <cstddef>

namespace Korva::Audio::PluginHost {
namespace {
// Made on first use, so registrations from static initialisers of any
// library find it.
std::array<const IScanPluginFormat*, 3>& GetFormats()
{
  static std::array<const IScanPluginFormat*, 3> formats = {};
  return formats;
}
} // namespace

Core::CCharString IScanPluginFormat::GetFileSignature(const char* path) const
{
  return Core::CCharString(GetScanFileSignature(path).c_str());
}

void IScanPluginFormat::OnScanEnded(const char*) const {}

bool RegisterScanPluginFormat(EScanFormat kind, const IScanPluginFormat* format)
{
  // The enum value is the index, unchecked: kVST3 is 2, the last of three slots, so a new kind
  // needs a larger array.
  auto& slot = GetFormats()[static_cast<std::size_t>(kind)];
  if (slot == nullptr)
    slot = format;
  return true;
}

const IScanPluginFormat* GetScanPluginFormat(EScanFormat kind)
{
  return GetFormats()[static_cast<std::size_t>(kind)];
}

void NotifyScanEnded(const char* outputFolder)
{
  // Formats are told in enum order, and kinds without one are skipped.
  for (const IScanPluginFormat* format : GetFormats())
    if (format != nullptr)
      format->OnScanEnded(outputFolder);
}
} // namespace Korva::Audio::PluginHost
