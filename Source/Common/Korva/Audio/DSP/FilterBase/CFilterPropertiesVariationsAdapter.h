#pragma once

#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesAdapter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"

namespace Korva::Audio::DSP {

// A window onto another variations record (not owned): the part of each
// group that its user owns. A sub-range in which nothing moves reports no
// variation entry.
class CFilterPropertiesVariationsAdapter : public virtual IConstFilterPropertiesVariations
{
public:
  using CWindow = Containers::TConstValueVectorAdapter<double>;
  using CWindows = CoreUtilities::TDynamicCollection<CWindow, Containers::IConstValueVector<double>, Variations>;

  CFilterPropertiesVariationsAdapter() = default;
  ~CFilterPropertiesVariationsAdapter() override = default;

  const IConstFilterProperties& GetStartProperties() const override { return m_start; }
  const IConstFilterProperties& GetEndProperties() const override { return m_end; }
  const Variations& GetVariations(int group) const override { return m_variations[group]; }

  // Every group whole.
  void Attach(const IConstFilterPropertiesVariations* source);
  void SetRange(int group, int first, int count);
  // Room for n windows per group, so SetRange allocates nothing.
  void ReserveVariations(int count);

private:
  CFilterPropertiesAdapter m_start;
  CFilterPropertiesAdapter m_end;
  CWindows m_variations[kPropertyGroupsCount];
  const IConstFilterPropertiesVariations* m_source = nullptr;
};

} // namespace Korva::Audio::DSP
