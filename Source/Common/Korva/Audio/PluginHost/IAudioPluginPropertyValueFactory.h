#pragma once

namespace Korva::Audio::PluginHost {

class IAudioPluginPropertyValue;

// One plug-in that a file (or a scan record) offers: what it is called and
// how to make a cell value of it.
class IAudioPluginPropertyValueFactory
{
public:
  virtual const char* GetVendor() const = 0;
  virtual const char* GetName() const = 0;
  virtual const char* GetId() const = 0;
  virtual const char* GetPath() const = 0;
  // A new value owned by the caller, holding the plug-in when loadNow, or
  // null when it cannot be made.
  virtual IAudioPluginPropertyValue* CreatePropertyValue(bool loadNow) const = 0;
  // A new equal factory owned by the caller.
  virtual IAudioPluginPropertyValueFactory* Clone() const = 0;
  virtual ~IAudioPluginPropertyValueFactory() = default;
};

} // namespace Korva::Audio::PluginHost
