#pragma once

namespace Korva::Core {
// Implemented by objects that hold connections to other objects, so that
// their owner can drop every connection at once.
class IDisconnect
{
public:
  virtual void Disconnect() = 0;
  virtual ~IDisconnect() = default;
};
} // namespace Korva::Core
