#pragma once

namespace Korva::Audio::PluginHost {

// Whether the editor of a hosted plug-in is scaled by us to the display's
// zoom (for plug-ins that draw at one size only) or left at its own size.
// The flag is stored with the cell's plug-in and survives a reload.
// Threads: the model's thread.
class IPluginEditorScaling
{
public:
  static const char* GetInterfaceId() { return "{14377BD3-DEBC-4D60-BB7D-88B3D99E4930}"; }
  static const char* GetInterfaceName() { return "IPluginEditorScaling"; }

  virtual void SetAutoScaleEditor(bool autoScale) = 0;
  virtual bool IsAutoScaleEditor() const = 0;

protected:
  ~IPluginEditorScaling() = default;
};

} // namespace Korva::Audio::PluginHost
