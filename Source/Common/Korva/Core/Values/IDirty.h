#pragma once

namespace Korva::Core {

// A change flag that its reader clears once it has dealt with the change.
class IDirty
{
public:
  virtual bool IsDirty() const = 0;
  virtual void ClearDirty() = 0;
  virtual void SetDirty() = 0;
  virtual ~IDirty() = default;
};

} // namespace Korva::Core
