/*
 * Keeps package names in its own strings, so the object does not depend on the lifetime of the
 * texts it was built from.
 */
#pragma once

#include "Korva/Audio/Plugin/Settings/IPackageInfo.h"
#include "Korva/Core/Text/CCharString.h"

namespace Korva::Audio::Plugin {

// Three copied texts; a null text is kept as an empty one.
class CPackageInfo : public virtual IPackageInfo
{
public:
  // With every argument defaulted this is also the default constructor.
  CPackageInfo(const char* vendor = nullptr, const char* title = nullptr, const char* extra = nullptr);
  CPackageInfo(const CPackageInfo& source);
  CPackageInfo& operator=(const IPackageInfo& source);
  CPackageInfo& operator=(const CPackageInfo& source);
  ~CPackageInfo() override = default;

  // The pointer refers to the member's text, so do not keep it across an assignment to this
  // object.
  const char* GetVendor() const override { return m_vendor.GetString(); }
  const char* GetTitle() const override { return m_title.GetString(); }
  const char* GetExtra() const override { return m_extra.GetString(); }

private:
  Core::CCharString m_vendor;
  Core::CCharString m_title;
  Core::CCharString m_extra;
};

} // namespace Korva::Audio::Plugin
