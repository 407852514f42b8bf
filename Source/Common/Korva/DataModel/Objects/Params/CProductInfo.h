#pragma once

#include "Korva/Core/Text/CCharString.h"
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
  // Name, description, a clone of the metadata, maker, short name (the
  // source's name when it has none), version and copyright of the source.
  explicit CProductInfo(const IConstProductInfo& source);
  CProductInfo& operator=(const CProductInfo& source)
  {
    CopyFrom(static_cast<const IConstProductInfo&>(source));
    return *this;
  }
  CProductInfo& operator=(const IConstProductInfo& source)
  {
    CopyFrom(source);
    return *this;
  }
  ~CProductInfo() override;

  const char* GetMaker() const override { return m_maker.GetString(); }
  const char* GetShortName() const override { return m_shortName.IsEmpty() ? GetName() : m_shortName.GetString(); }
  const char* GetVersion() const override { return m_version != nullptr ? m_version : ""; }
  const char* GetCopyright() const override { return m_copyright != nullptr ? m_copyright : ""; }

  void SetShortName(const char* shortName);
  // Takes every field of the source, announcing each change: description,
  // copyright, name, short name (only when it differs), version, maker (only
  // when it differs), and once more at the end.
  void CopyFrom(const IConstProductInfo& source);
  using CObjectInfo::CopyFrom;

private:
  Core::CCharString m_maker;
  char* m_version;
  char* m_copyright;
  Core::CCharString m_shortName{""};
};
} // namespace Korva::DataModel::Objects
