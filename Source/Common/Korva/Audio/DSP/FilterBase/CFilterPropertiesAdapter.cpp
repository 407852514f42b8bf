/*
 * Presents a window onto another property set by pointing small adapters at that set's own
 * collections, copying no values. SetSource binds every group and opens it whole; SetRange then
 * narrows one group at a time. Later changes in the source show through, so the source has to
 * outlive the view.
 */
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesAdapter.h"

namespace Korva::Audio::DSP {

CFilterPropertiesAdapter::CFilterPropertiesAdapter(const IConstFilterProperties* source)
{
  SetSource(source);
}

CFilterPropertiesAdapter::CFilterPropertiesAdapter(const CFilterPropertiesAdapter& source)
    : IConstFilterProperties()
{
  *this = source;
}

// The copy looks at the same source through the same windows and does not refer to the adapter it
// was copied from.
CFilterPropertiesAdapter& CFilterPropertiesAdapter::operator=(const CFilterPropertiesAdapter& source)
{
  if (this == &source)
    return *this;
  m_params = source.m_params;
  m_privateParams = source.m_privateParams;
  m_strings = source.m_strings;
  m_curves = source.m_curves;
  m_surfaces = source.m_surfaces;
  m_customProperties = source.m_customProperties;
  for (int group = 0; group < kPropertyGroupsCount; ++group)
  {
    m_flags[group].source = source.m_flags[group].source;
    m_flags[group].firstIndex = source.m_flags[group].firstIndex;
    m_flags[group].count = source.m_flags[group].count;
  }
  m_source = source.m_source;
  return *this;
}

void CFilterPropertiesAdapter::SetSource(const IConstFilterProperties* source)
{
  m_source = source;
  m_params.source = source != nullptr ? &source->GetInputParamsValues() : nullptr;
  m_privateParams.source = source != nullptr ? &source->GetPrivateInputParamsValues() : nullptr;
  m_strings.source = source != nullptr ? &source->GetInputStringsValues() : nullptr;
  m_curves.source = source != nullptr ? &source->GetInputCurves() : nullptr;
  m_surfaces.source = source != nullptr ? &source->GetInputSurfaces() : nullptr;
  m_customProperties.source = source != nullptr ? &source->GetInputCustomProperties() : nullptr;
  for (int group = 0; group < kPropertyGroupsCount; ++group)
  {
    m_flags[group].source = source != nullptr ? &source->GetDirtyFlags(group) : nullptr;
    // Binding a source discards earlier windows, so SetRange has to be called after SetSource.
    SetRange(group, 0, -1);
  }
}

// Values and flags get the same window, so an index means the same property in both. With first 4
// and count 2, source values 4 and 5 appear at 0 and 1, and so do their flags.
void CFilterPropertiesAdapter::SetRange(int group, int first, int count)
{
  auto setWindow = [first, count](auto& window) {
    window.firstIndex = first;
    window.count = count;
  };
  switch (group)
  {
  case kInputParamsGroup: setWindow(m_params); break;
  case kPrivateInputParamsGroup: setWindow(m_privateParams); break;
  case kInputStringsGroup: setWindow(m_strings); break;
  case kInputCurvesGroup: setWindow(m_curves); break;
  case kInputSurfacesGroup: setWindow(m_surfaces); break;
  case kInputCustomPropertiesGroup: setWindow(m_customProperties); break;
  // Returning here keeps an unknown group from indexing the flag windows below.
  default: return;
  }
  setWindow(m_flags[group]);
}

} // namespace Korva::Audio::DSP
