#pragma once

namespace Korva::System {
// Accepts or rejects a candidate entry of a folder search; the format hosts
// implement it to recognise their plug-in bundles.
class IFindFileCheck
{
public:
  virtual bool Check(const char* folder, const char* entryName) = 0;
  virtual ~IFindFileCheck() = default;
};
} // namespace Korva::System
