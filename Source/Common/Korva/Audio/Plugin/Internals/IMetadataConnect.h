#pragma once

namespace Korva::Runtime {
class INamedObjectsFactory;
} // namespace Korva::Runtime

namespace Korva::Audio::Plugin {

// A custom-property value that takes objects from its property's metadata
// (a hosted plug-in asks it for its audio set-up adapter). The metadata
// outlives the connection; Disconnect is given the same factory.
class IMetadataConnect
{
public:
  static const char* GetInterfaceId() { return "{0C7CC0AC-17AF-464C-B487-4463DAC47516}"; }
  static const char* GetInterfaceName() { return "IMetadataConnect"; }

  virtual void ConnectMetadata(Runtime::INamedObjectsFactory* metadata) = 0;
  virtual void DisconnectMetadata(Runtime::INamedObjectsFactory* metadata) = 0;

protected:
  ~IMetadataConnect() = default;
};

} // namespace Korva::Audio::Plugin
