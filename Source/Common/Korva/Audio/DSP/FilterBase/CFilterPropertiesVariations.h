#pragma once

#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"

namespace Korva::Audio::DSP {

// A block's worth of property changes: the values at the start of the block,
// the values to reach at its end (changed ones marked dirty) and, per group,
// the variation entries.
class IConstFilterPropertiesVariations
{
public:
  using Variations = Containers::IConstVector<Containers::IConstValueVector<double>>;

  virtual const IConstFilterProperties& GetStartProperties() const = 0;
  virtual const IConstFilterProperties& GetEndProperties() const = 0;
  // No entry when nothing of the group moves; otherwise entry 0 holds, per
  // value, the increment per sample (parameters) or 1/n (objects that
  // change).
  virtual const Variations& GetVariations(int group) const = 0;
  // Whether any flag of either set is set or any variation value is not 0.
  // A record that keeps count of its flags and entries answers without a
  // look at every one: processing asks it every block.
  virtual bool HasChanges() const;
  virtual ~IConstFilterPropertiesVariations() = default;
};

// The variations record the plug-in internals fill and hand to the core with
// every block. After PrepareForFilter nothing of the per-block protocol
// (writing the end set, ComputeVariations, Commit) allocates.
class CFilterPropertiesVariations : public virtual IConstFilterPropertiesVariations
{
public:
  using CVariations =
      CoreUtilities::TDynamicCollection<CDynamicParamsValues, Containers::IConstValueVector<double>, Variations>;

  CFilterPropertiesVariations() = default;
  CFilterPropertiesVariations(const CFilterPropertiesVariations& source);
  CFilterPropertiesVariations& operator=(const CFilterPropertiesVariations& source);
  ~CFilterPropertiesVariations() override = default;

  const IConstFilterProperties& GetStartProperties() const override { return *m_start; }
  const IConstFilterProperties& GetEndProperties() const override { return *m_end; }
  const Variations& GetVariations(int group) const override { return m_variations[group]; }
  bool HasChanges() const override;

  CFilterProperties& GetStart() { return *m_start; }
  CFilterProperties& GetEnd() { return *m_end; }
  CVariations& GetVariationEntries(int group) { return m_variations[group]; }

  // Both sets sized for the filter; room for reserve entries per group.
  void PrepareForFilter(const IFilter& filter, int reserve);
  // Both sets hold the defaults, the start set all dirty, the end set clean.
  void ResetForFilter(const IFilter& filter, int reserve);
  void ReleaseReferences();
  // Fills the variations for a block of n samples; rates are per sample, 0
  // or missing meaning unlimited. Answers whether a parameter of group 0 was
  // held back by its rate (its end value is then the point the limited ramp
  // reaches).
  bool ComputeVariations(int samplesCount, const Containers::IConstValueVector<double>* maxIncreaseRates,
                         const Containers::IConstValueVector<double>* maxDecreaseRates);
  // The end values become the start values of the next block.
  void Commit(bool clearBoth);
  // Drops trailing entries whose values are all 0.
  static void TrimZeroVariations(CVariations& variations);

private:
  void Reserve(int reserve);
  bool ComputeParamsVariations(int group, int samplesCount, const Containers::IConstValueVector<double>* increase,
                               const Containers::IConstValueVector<double>* decrease);
  void ComputeObjectsVariations(int group, int samplesCount);

  CFilterProperties m_setA;
  CFilterProperties m_setB;
  CFilterProperties* m_start = &m_setA;
  CFilterProperties* m_end = &m_setB;
  CVariations m_variations[kPropertyGroupsCount];
};

// Whether any flag of either set is set or any variation value is not 0.
[[nodiscard]] inline bool HasChanges(const IConstFilterPropertiesVariations& variations)
{
  return variations.HasChanges();
}

} // namespace Korva::Audio::DSP
