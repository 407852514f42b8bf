#include "Korva/Audio/PluginHost/ScanPluginFormat.h"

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

bool RegisterScanPluginFormat(EScanFormat kind, const IScanPluginFormat* format)
{
  auto& slot = GetFormats()[static_cast<std::size_t>(kind)];
  if (slot == nullptr)
    slot = format;
  return true;
}

const IScanPluginFormat* GetScanPluginFormat(EScanFormat kind)
{
  return GetFormats()[static_cast<std::size_t>(kind)];
}
} // namespace Korva::Audio::PluginHost
