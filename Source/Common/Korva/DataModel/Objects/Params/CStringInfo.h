/*
 * Splits a string's description into a reading interface, a writing interface and the class that
 * stores the text. The interfaces inherit virtually, so an object has a single IConstObjectInfo
 * base whichever interface it is reached through.
 */
#pragma once

#include "Korva/DataModel/CObjectInfo.h"

namespace Korva::DataModel::Objects {
class IConstStringInfo : public virtual IConstObjectInfo
{
public:
  // Never null: "" when there is no default.
  virtual const char* GetDefault() const = 0;
};

class IStringInfo : public virtual IConstStringInfo, public virtual IObjectInfo
{
public:
  virtual void SetDefault(const char* text) = 0;
  virtual void CopyFrom(const IConstStringInfo& source) = 0;
  using IObjectInfo::CopyFrom;
};

// The description of a string: an object info and a default text.
class CStringInfo : public CObjectInfo, public virtual IStringInfo
{
public:
  explicit CStringInfo(const char* name = nullptr, const char* description = nullptr, const char* defaultText = nullptr,
                       const CMetadata* metadata = nullptr);
  CStringInfo(const CStringInfo& source);
  CStringInfo& operator=(const CStringInfo& source);
  CStringInfo& operator=(const IConstStringInfo& source);
  ~CStringInfo() override;

  const char* GetDefault() const override { return m_default != nullptr ? m_default : ""; }
  // Always fires the change event.
  void SetDefault(const char* text) override;
  // The overload is picked by the argument's static type: a string info passed as IConstObjectInfo
  // takes the one below, which leaves the default text unchanged.
  void CopyFrom(const IConstStringInfo& source) override;
  void CopyFrom(const IConstObjectInfo& other) override { CObjectInfo::CopyFrom(other); }
  virtual void CopyFromWithoutMetadata(const IConstStringInfo& source);

private:
  void ReplaceDefault(const char* text);

  // Owned array, released with delete[]; null reads as "" through GetDefault.
  char* m_default = nullptr;
};
} // namespace Korva::DataModel::Objects
