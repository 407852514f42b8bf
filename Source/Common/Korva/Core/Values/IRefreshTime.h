#pragma once

namespace Korva::Core {
// An object driven by a periodic timer whose period can be changed.
class IRefreshTime
{
public:
  virtual void SetRefreshTime(int ms) = 0;
  virtual int GetRefreshTime() = 0;
  virtual ~IRefreshTime() = default;
};
} // namespace Korva::Core
