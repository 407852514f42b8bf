#pragma once

namespace Korva::Runtime {
class INamedObjectsFactory;
} // namespace Korva::Runtime

namespace Korva::Audio::Plugin {

// A custom-property value that reaches objects of the plug-in's model (its
// preferences among them) by name. The factory may live only for the call:
// a value makes the objects it needs while it is connected and owns them.
class IPreferencesConnect
{
public:
  static const char* GetInterfaceId() { return "{E00CA5A9-58FA-4e78-B724-556D1F9F9E2D}"; }
  static const char* GetInterfaceName() { return "IPreferencesConnect"; }

  virtual void ConnectPreferences(Runtime::INamedObjectsFactory* preferences) = 0;
  virtual void DisconnectPreferences(Runtime::INamedObjectsFactory* preferences) = 0;

protected:
  ~IPreferencesConnect() = default;
};

} // namespace Korva::Audio::Plugin
