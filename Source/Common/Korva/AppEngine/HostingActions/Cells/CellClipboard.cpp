/*
 * Names the clipboard formats for a plug-in's name and value, and reads and writes the name as
 * zero-terminated text. Both directions take the format from NameFormat, so they cannot drift
 * apart.
 */
#include "Korva/AppEngine/HostingActions/Cells/CellClipboard.h"

#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Core/Buffers/IConstBuffer.h"
#include "Korva/Serialization/History/CObjectClipboard.h"
#include "Korva/System/Clipboard/IClipboard.h"

#include <cstring>
#include <memory>

namespace Korva::AppEngine::HostingActions::CellClipboard {
namespace {

constexpr const char kNameTypeId[] = "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}";

std::string Format(const char* type, const char* kind)
{
  Core::CCharString format;
  Serialization::MakeClipboardType(type, kind, format);
  // A null string becomes empty, since std::string must not be built from null.
  return format.GetString() != nullptr ? format.GetString() : "";
}

} // namespace

std::string NameFormat()
{
  return Format("PluginName", kNameTypeId);
}

std::string PluginValueFormat()
{
  return Format(Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId(), nullptr);
}

bool WriteName(System::IClipboard& clipboard, const char* text)
{
  const std::string name = text != nullptr ? text : "";
  // The terminator is included: "Gain" is stored as 5 bytes, null text as 1.
  return clipboard.SetData(name.c_str(), static_cast<int>(name.size() + 1), NameFormat().c_str());
}

std::optional<std::string> ReadName(System::IClipboard& clipboard)
{
  const std::unique_ptr<Core::IConstBuffer> data(clipboard.GetData(NameFormat().c_str()));
  // No entry gives nullopt, while an entry without bytes gives an empty name.
  if (data == nullptr)
    return std::nullopt;
  const auto* bytes = static_cast<const char*>(data->GetData());
  if (bytes == nullptr || data->GetSize() <= 0)
    return std::string();
  const auto size = static_cast<size_t>(data->GetSize());
  // The search is bounded by size, so data lacking a terminator is taken whole.
  const void* terminator = std::memchr(bytes, '\0', size);
  return std::string(bytes, terminator != nullptr ? static_cast<size_t>(static_cast<const char*>(terminator) - bytes)
                                                  : size);
}

// Checks only the size, with maxBytes itself still accepted.
bool IsPluginEntryWithin(System::IClipboard& clipboard, int maxBytes)
{
  const std::unique_ptr<Core::IConstBuffer> data(clipboard.GetData(PluginValueFormat().c_str()));
  return data != nullptr && data->GetSize() > 0 && data->GetSize() <= maxBytes;
}

} // namespace Korva::AppEngine::HostingActions::CellClipboard
