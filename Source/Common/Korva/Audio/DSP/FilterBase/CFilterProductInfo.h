#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/DataModel/CObjectInfo.h"
#include "Korva/DataModel/Objects/Params/CProductInfo.h"

namespace Korva::Audio::DSP {

// What describes a filter's product, with a code that classifies it: 0
// effect, 1 instrument, 2 MIDI effect, 3 analyzer, 4 dynamics, 5 equaliser,
// 6 filter, 7 distortion, 8 delay, 9 reverb, 10 modulation, 12 generator, 13
// unclassified, 14 other effect.
class IConstFilterProductInfo : public virtual DataModel::Objects::IConstProductInfo
{
public:
  virtual int GetProductCode() const = 0;
};

// The record every filter answers from GetProductInfo. Absent texts are
// empty. The setters of this record notify its own change event only when a
// value changes; name and description go through the object-info setters and
// their event.
class CFilterProductInfo : public DataModel::CObjectInfo, public virtual IConstFilterProductInfo
{
public:
  static constexpr int kUnclassified = 13;

  CFilterProductInfo(const char* maker = nullptr, const char* name = nullptr, const char* version = nullptr,
                     const char* copyright = nullptr, const char* description = nullptr,
                     int productCode = kUnclassified, const char* shortName = nullptr);
  explicit CFilterProductInfo(const IConstFilterProductInfo& source);
  CFilterProductInfo(const CFilterProductInfo& source);
  CFilterProductInfo& operator=(const IConstFilterProductInfo& source);
  CFilterProductInfo& operator=(const CFilterProductInfo& source);
  ~CFilterProductInfo() override = default;

  Core::IEventProvider& GetChangeEvent() const override { return m_changeEvent; }
  const char* GetMaker() const override { return m_maker.GetString(); }
  // The name while no short name is set.
  const char* GetShortName() const override;
  const char* GetVersion() const override { return m_version.GetString(); }
  const char* GetCopyright() const override { return m_copyright.GetString(); }
  int GetProductCode() const override { return m_productCode; }

  void SetMaker(const char* maker);
  void SetShortName(const char* shortName);
  void SetVersion(const char* version);
  void SetCopyright(const char* copyright);
  void SetProductCode(int productCode);

  // Takes every field of the source; the change event fires once more at the
  // end, whether or not anything changed.
  void CopyFrom(const IConstFilterProductInfo& source);
  using DataModel::CObjectInfo::CopyFrom;

private:
  void SetText(Core::CCharString& field, const char* text);

  Core::CCharString m_maker;
  Core::CCharString m_shortName;
  Core::CCharString m_version;
  Core::CCharString m_copyright;
  int m_productCode;
  mutable Core::CEventProvider m_changeEvent;
};

} // namespace Korva::Audio::DSP
