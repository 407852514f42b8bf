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
  // The plug-in's identifier within its format: its index in its file for
  // the file formats, the component's codes for Audio Units.
  virtual const char* GetId() const = 0;
  // The plug-in's file, null for a plug-in without one (Audio Units).
  virtual const char* GetPath() const = 0;
  // A new value owned by the caller. With loadNow false the value only
  // refers to the plug-in and nothing is opened; with loadNow true the
  // plug-in is created, and null is answered when that fails.
  virtual IAudioPluginPropertyValue* CreatePropertyValue(bool loadNow) const = 0;
  // A new equal factory owned by the caller.
  virtual IAudioPluginPropertyValueFactory* Clone() const = 0;
  virtual ~IAudioPluginPropertyValueFactory() = default;
};

} // namespace Korva::Audio::PluginHost
