#pragma once

#include "Korva/Core/CCharString.h"
#include "Korva/DataModel/CObjectInfo.h"

namespace Korva::DataModel::Objects {
class IConstProductInfo : public virtual IConstObjectInfo
{
public:
  virtual const char* GetMaker() const = 0;
  // The short name, or the name while no short name is set.
  virtual const char* GetShortName() const = 0;
  // "" when none.
  virtual const char* GetVersion() const = 0;
  virtual const char* GetCopyright() const = 0;
};

// The description of a product: maker, name, short name, version, copyright.
class CProductInfo : public CObjectInfo, public virtual IConstProductInfo
{
public:
  CProductInfo(const char* maker = nullptr, const char* name = nullptr, const char* version = nullptr,
               const char* copyright = nullptr, const char* description = nullptr);
  CProductInfo(const CProductInfo& source);
  CProductInfo& operator=(const CProductInfo&) = delete;
  ~CProductInfo() override;

  const char* GetMaker() const override { return m_maker.GetString(); }
  const char* GetShortName() const override { return m_shortName.IsEmpty() ? GetName() : m_shortName.GetString(); }
  const char* GetVersion() const override { return m_version != nullptr ? m_version : ""; }
  const char* GetCopyright() const override { return m_copyright != nullptr ? m_copyright : ""; }

  void SetShortName(const char* shortName);

private:
  Core::CCharString m_maker;
  char* m_version;
  char* m_copyright;
  Core::CCharString m_shortName{""};
};
} // namespace Korva::DataModel::Objects
