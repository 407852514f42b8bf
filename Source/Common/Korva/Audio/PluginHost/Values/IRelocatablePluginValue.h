#pragma once

namespace Korva::Audio::PluginHost {

// A cell value of a plug-in that lives in a file of a hosted format, which
// the user may point at another file when the first one is missing.
// Threads: the model's thread.
class IRelocatablePluginValue
{
public:
  static const char* GetInterfaceId() { return "{5B0E7C61-2F3A-4D8E-9C17-6A4F2B9D3E85}"; }
  static const char* GetInterfaceName() { return "IRelocatablePluginValue"; }

  // True when the value's plug-in opened from path (the value then refers
  // to it); otherwise nothing changes.
  virtual bool RelocateTo(const char* path) = 0;
  // The format's name for its folders and files: "VST" or "VST3".
  virtual const char* GetFormatKind() const = 0;

protected:
  ~IRelocatablePluginValue() = default;
};

} // namespace Korva::Audio::PluginHost
