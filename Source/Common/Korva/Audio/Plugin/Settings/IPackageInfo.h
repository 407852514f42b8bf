#pragma once

namespace Korva::Audio::Plugin {

// Who ships a plug-in and under which names: vendor, product title and an
// extra text (a built-in effect's own name). The texts belong to the object.
class IPackageInfo
{
public:
  virtual const char* GetVendor() const = 0;
  virtual const char* GetTitle() const = 0;
  virtual const char* GetExtra() const = 0;
  virtual ~IPackageInfo() = default;
};

} // namespace Korva::Audio::Plugin
