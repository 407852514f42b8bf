#pragma once

namespace Korva::Audio::Plugin {

// Told when an interface (editor, remote view) connects to or leaves a plug-in.
class IConnectNotify
{
public:
  virtual void SetConnected(bool connected) = 0;
  virtual ~IConnectNotify() = default;
};

} // namespace Korva::Audio::Plugin
