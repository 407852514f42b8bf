#pragma once

#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/DataModel/CObjectInfo.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"

namespace Korva::DataModel::Objects {
// The description of one parameter. The converter and the mapper are never
// null: without one given, the info owns a "{value}" converter ("%.0f" for
// boolean, integer and trigger, "%.2f" otherwise) and maps positions through
// its embedded linear mapper, which follows SetType, SetMin and SetMax.
// Number setters fire the change event only on a change (NaN always counts as
// one); text and object setters always fire; CopyFrom fires exactly once.
class CParamInfo : public CObjectInfo, public virtual IParamInfo
{
public:
  // Every pointer may be null; a given converter and mapper are owned.
  explicit CParamInfo(EParamType type = kReal, const char* name = nullptr, const char* unit = nullptr,
                      const char* description = nullptr, IParamValueToText* valueToText = nullptr, double min = 0.0,
                      double max = 0.0, double defaultValue = 0.0, IParamPositionMapper* positionMapper = nullptr,
                      const CMetadata* metadata = nullptr);
  // Owns clones of the source's converter and mapper.
  CParamInfo(const CParamInfo& source);
  explicit CParamInfo(const IConstParamInfo& source);
  CParamInfo& operator=(const CParamInfo& source);
  CParamInfo& operator=(const IConstParamInfo& source);
  ~CParamInfo() override;

  EParamType GetType() const override { return m_type; }
  const char* GetUnit() const override { return m_unit != nullptr ? m_unit : ""; }
  const IParamValueToText* GetValueToText() const override { return m_valueToText.Get(); }
  const IParamPositionMapper* GetPositionMapper() const override { return m_positionMapper.Get(); }
  double GetMin() const override { return m_min; }
  double GetDefault() const override { return m_default; }
  double GetMax() const override { return m_max; }

  void SetType(EParamType type) override;
  void SetUnit(const char* unit) override;
  void SetMin(double min) override;
  void SetDefault(double value) override;
  void SetMax(double max) override;
  void SetValueToText(IParamValueToText* converter, bool owned) override;
  void SetPositionMapper(IParamPositionMapper* mapper, bool owned) override;
  void CopyFrom(const IConstParamInfo& source) override;
  void CopyFrom(const IConstObjectInfo& other) override { CObjectInfo::CopyFrom(other); }
  // As CopyFrom, but of the object info only name and description are copied.
  virtual void CopyFromWithoutMetadata(const IConstParamInfo& source);

  // The writable converter, for owners that configure it (skins).
  IParamValueToText* GetValueToText() { return m_valueToText.Get(); }

  // The converter an info of this type makes when none is given.
  static IParamValueToText* CreateDefaultValueToText(EParamType type);

private:
  using CConverterHolder = Core::TOwnership<IParamValueToText>;
  using CMapperHolder = Core::TOwnership<IParamPositionMapper>;

  // Steps shared by both copies: every parameter field, without notifying.
  void AssignParamFields(const IConstParamInfo& source);

  EParamType m_type;
  char* m_unit = nullptr;
  double m_min;
  double m_max;
  double m_default;
  CLinearPositionMapper m_embeddedMapper;
  CConverterHolder m_valueToText{nullptr, CConverterHolder::Owned};
  CMapperHolder m_positionMapper{nullptr, CMapperHolder::Borrowed};
};
} // namespace Korva::DataModel::Objects
