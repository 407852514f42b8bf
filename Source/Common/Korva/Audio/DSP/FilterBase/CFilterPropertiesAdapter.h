#pragma once

#include "Korva/Audio/DSP/FilterBase/IFilterProperties.h"
#include "Korva/Containers/TConstValueVectorAdapter.h"
#include "Korva/Containers/TConstVectorAdapter.h"

namespace Korva::Audio::DSP {

// A windowed read-only view of another property set (not owned): per group,
// values first .. first + count - 1 of the source appear from index 0. A
// window costs nothing per element beyond an index offset.
class CFilterPropertiesAdapter : public virtual IConstFilterProperties
{
public:
  explicit CFilterPropertiesAdapter(const IConstFilterProperties* source = nullptr);
  CFilterPropertiesAdapter(const CFilterPropertiesAdapter& source);
  CFilterPropertiesAdapter& operator=(const CFilterPropertiesAdapter& source);
  ~CFilterPropertiesAdapter() override = default;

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

  // Every group whole.
  void SetSource(const IConstFilterProperties* source);
  // count -1: to the source's count.
  void SetRange(int group, int first, int count);

private:
  template <class V>
  using TWindow = Containers::TConstValueVectorAdapter<V>;

  TWindow<double> m_params;
  TWindow<double> m_privateParams;
  TWindow<TextItem*> m_strings;
  TWindow<CurveItem*> m_curves;
  TWindow<SurfaceItem*> m_surfaces;
  TWindow<CustomPropertyItem*> m_customProperties;
  Containers::TConstVectorAdapter<Core::IDirty> m_flags[kPropertyGroupsCount];
  const IConstFilterProperties* m_source = nullptr;
};

} // namespace Korva::Audio::DSP
