#pragma once

namespace Korva::Core {
// Recomputes what an object shows from what it follows.
class IUpdate
{
public:
  virtual void Update() = 0;
  virtual ~IUpdate() = default;
};
} // namespace Korva::Core
