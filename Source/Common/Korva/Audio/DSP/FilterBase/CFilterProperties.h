#pragma once

#include "Korva/Audio/DSP/FilterBase/CDirtyFlags.h"
#include "Korva/Audio/DSP/FilterBase/CDynamicParamsValues.h"
#include "Korva/Audio/DSP/FilterBase/IFilterProperties.h"
#include "Korva/Containers/ValueVector.h"
#include "Korva/Core/Lifetime/RefCountItemPtr.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"

namespace Korva::Audio::DSP {

class IFilter;

// A filter's property set. Copies share the objects of groups 2 to 5 (each
// copy holds its own reference); nothing is cloned. Not locked: its owners
// move it between threads under their own locks. Only InitFromFilter and the
// sizing operations allocate.
class CFilterProperties : public virtual IFilterProperties
{
public:
  template <class T>
  using TItems = Containers::ValueVector<Core::IRefCountItem<T>*, Core::RefCountItemPtr<T>>;
  using CTexts = TItems<const char*>;
  using CCurves = TItems<Math::IFunction*>;
  using CSurfaces = TItems<Math::IBinaryFunction*>;
  using CCustomProperties = TItems<DataModel::Objects::IDynamicPropertyValue*>;
  using CDirtyFlags = DSP::CDirtyFlags;

  CFilterProperties() = default;
  CFilterProperties(const CFilterProperties& source);
  CFilterProperties& operator=(const CFilterProperties& source);
  ~CFilterProperties() override = default;

  const Containers::IConstValueVector<double>& GetInputParamsValues() const override { return m_params; }
  const Containers::IConstValueVector<double>& GetPrivateInputParamsValues() const override { return m_privateParams; }
  const Containers::IConstValueVector<TextItem*>& GetInputStringsValues() const override { return m_strings; }
  const Containers::IConstValueVector<CurveItem*>& GetInputCurves() const override { return m_curves; }
  const Containers::IConstValueVector<SurfaceItem*>& GetInputSurfaces() const override { return m_surfaces; }
  const Containers::IConstValueVector<CustomPropertyItem*>& GetInputCustomProperties() const override
  {
    return m_customProperties;
  }
  const Containers::IConstVector<Core::IDirty>& GetDirtyFlags(int group) const override { return m_flags[group]; }
  bool IsGroupDirty(int group) const override;
  bool IsAnyDirty() const override
  {
    for (const CDirtyFlags& flags : m_flags)
      if (flags.IsAnyDirty())
        return true;
    return false;
  }

  Containers::IValueVector<double>& GetInputParamsValues() override { return m_params; }
  Containers::IValueVector<double>& GetPrivateInputParamsValues() override { return m_privateParams; }
  Containers::IValueVector<TextItem*>& GetInputStringsValues() override { return m_strings; }
  Containers::IValueVector<CurveItem*>& GetInputCurves() override { return m_curves; }
  Containers::IValueVector<SurfaceItem*>& GetInputSurfaces() override { return m_surfaces; }
  Containers::IValueVector<CustomPropertyItem*>& GetInputCustomProperties() override { return m_customProperties; }
  Containers::IVector<Core::IDirty>& GetDirtyFlags(int group) override { return m_flags[group]; }

  CDynamicParamsValues& GetParams(int group) { return group == kInputParamsGroup ? m_params : m_privateParams; }
  CDirtyFlags& GetFlags(int group) { return m_flags[group]; }
  int GetCount(int group) const;

  // Every group sized to the filter's descriptions, every value its default,
  // every flag set.
  void InitFromFilter(const IFilter& filter);
  // Every group sized to the filter's descriptions, keeping what is there.
  void ResizeForFilter(const IFilter& filter);
  void CopyFrom(const IConstFilterProperties& source);
  // Takes over the source's dirty values only; answers whether any.
  bool CopyDirtyFrom(const IConstFilterProperties& source);
  // Takes value i of a group from the source (parameters by value, objects
  // shared).
  void CopyValue(const IConstFilterProperties& source, int group, int index);
  void ReleaseReferences();
  void ClearAllDirty();
  void SetAllDirty();

  // A new text item, shared by reference, holding a copy of the text.
  static TextItem* CreateTextItem(const char* text);

private:
  void SetGroupCount(int group, int count);

  CDynamicParamsValues m_params;
  CDynamicParamsValues m_privateParams;
  CTexts m_strings;
  CCurves m_curves;
  CSurfaces m_surfaces;
  CCustomProperties m_customProperties;
  CDirtyFlags m_flags[kPropertyGroupsCount];
};

} // namespace Korva::Audio::DSP
