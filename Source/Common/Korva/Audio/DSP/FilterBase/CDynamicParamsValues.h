#pragma once

#include "Korva/Containers/IValueVector.h"
#include "Korva/Core/Buffers/TDynamicVector.h"

namespace Korva::Audio::DSP {

// A resizable vector of doubles (growth step 1): the parameter groups of a
// property set and the variation entries. No index check: callers keep
// indices below the count.
class CDynamicParamsValues : public virtual Containers::IValueVector<double>
{
public:
  using Values = Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

  explicit CDynamicParamsValues(int count = 0, const double* values = nullptr);
  CDynamicParamsValues(const CDynamicParamsValues& source);
  CDynamicParamsValues& operator=(const CDynamicParamsValues& source);
  CDynamicParamsValues& operator=(const Containers::IConstValueVector<double>& source);
  ~CDynamicParamsValues() override = default;

  int GetCount() const override { return m_values.GetCount(); }
  void SetCount(int count) override { SetSize(count); }
  // Existing values are kept; added ones are not initialised.
  void SetSize(int count, bool allowShrink = false) { m_values.SetSize(count, allowShrink); }
  double GetValue(int index) const override { return m_values[index]; }
  void SetValue(int index, double value) override { m_values[index] = value; }

  double* GetData() { return m_values.GetBuffer(); }
  const double* GetData() const { return m_values.GetBuffer(); }
  int GetCapacity() const { return m_values.GetCapacity(); }

private:
  Values m_values;
};

} // namespace Korva::Audio::DSP
