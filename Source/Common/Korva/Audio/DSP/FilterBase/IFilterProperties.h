#pragma once

#include "Korva/Containers/IConstValueVector.h"
#include "Korva/Containers/IConstVector.h"
#include "Korva/Containers/IValueVector.h"
#include "Korva/Containers/IVector.h"
#include "Korva/Core/Values/IDirty.h"
#include "Korva/Core/Lifetime/IRefCountItem.h"

namespace Korva::DataModel::Objects {
class IDynamicPropertyValue;
} // namespace Korva::DataModel::Objects

namespace Korva::Math {
class IFunction;
class IBinaryFunction;
} // namespace Korva::Math

namespace Korva::Audio::DSP {

// The six value groups of a filter's inputs, always in this order.
enum EPropertyGroup : int
{
  kInputParamsGroup = 0,
  kPrivateInputParamsGroup = 1,
  kInputStringsGroup = 2,
  kInputCurvesGroup = 3,
  kInputSurfacesGroup = 4,
  kInputCustomPropertiesGroup = 5,
  kPropertyGroupsCount = 6
};

using TextItem = Core::IRefCountItem<const char*>;
using CurveItem = Core::IRefCountItem<Math::IFunction*>;
using SurfaceItem = Core::IRefCountItem<Math::IBinaryFunction*>;
using CustomPropertyItem = Core::IRefCountItem<DataModel::Objects::IDynamicPropertyValue*>;

// A filter's input values with one dirty flag per value, which tells what
// changed since the filter last saw it. Objects of groups 2 to 5 are shared
// through reference counts; an element may be null.
class IConstFilterProperties
{
public:
  virtual const Containers::IConstValueVector<double>& GetInputParamsValues() const = 0;
  virtual const Containers::IConstValueVector<double>& GetPrivateInputParamsValues() const = 0;
  virtual const Containers::IConstValueVector<TextItem*>& GetInputStringsValues() const = 0;
  virtual const Containers::IConstValueVector<CurveItem*>& GetInputCurves() const = 0;
  virtual const Containers::IConstValueVector<SurfaceItem*>& GetInputSurfaces() const = 0;
  virtual const Containers::IConstValueVector<CustomPropertyItem*>& GetInputCustomProperties() const = 0;
  virtual const Containers::IConstVector<Core::IDirty>& GetDirtyFlags(int group) const = 0;
  // Whether any flag of the group is set. A set that holds its flags itself
  // answers without a call per flag: processing asks it every block.
  virtual bool IsGroupDirty(int group) const;
  // Whether any flag of any group is set.
  virtual bool IsAnyDirty() const;
  virtual ~IConstFilterProperties() = default;
};

class IFilterProperties : public virtual IConstFilterProperties
{
public:
  virtual Containers::IValueVector<double>& GetInputParamsValues() = 0;
  virtual Containers::IValueVector<double>& GetPrivateInputParamsValues() = 0;
  virtual Containers::IValueVector<TextItem*>& GetInputStringsValues() = 0;
  virtual Containers::IValueVector<CurveItem*>& GetInputCurves() = 0;
  virtual Containers::IValueVector<SurfaceItem*>& GetInputSurfaces() = 0;
  virtual Containers::IValueVector<CustomPropertyItem*>& GetInputCustomProperties() = 0;
  virtual Containers::IVector<Core::IDirty>& GetDirtyFlags(int group) = 0;
  using IConstFilterProperties::GetDirtyFlags;
  using IConstFilterProperties::GetInputCurves;
  using IConstFilterProperties::GetInputCustomProperties;
  using IConstFilterProperties::GetInputParamsValues;
  using IConstFilterProperties::GetInputStringsValues;
  using IConstFilterProperties::GetInputSurfaces;
  using IConstFilterProperties::GetPrivateInputParamsValues;
};

// Whether any flag of any group, or of one group, is set.
[[nodiscard]] bool HasDirtyProperties(const IConstFilterProperties& properties);
[[nodiscard]] bool HasDirtyGroup(const IConstFilterProperties& properties, int group);

} // namespace Korva::Audio::DSP
