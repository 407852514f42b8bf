#pragma once

#include "Korva/Containers/IValueVector.h"
#include "Korva/Core/Buffers/Array.h"

namespace Korva::Audio::DSP {

// A fixed-size vector of doubles: it never reallocates after construction, so
// it is the form used where the processing thread must not allocate. Indices
// outside the vector read as 0.0 and are ignored when written.
class CParamsValues : public virtual Containers::IValueVector<double>
{
public:
  // Values copied from the array, or zeros without one.
  explicit CParamsValues(int count = 0, const double* values = nullptr);
  CParamsValues(const CParamsValues& source) = default;
  CParamsValues& operator=(const CParamsValues& source) = default;
  ~CParamsValues() override = default;

  int GetCount() const override { return m_values.GetSize(); }
  // The count may only shrink and grow back within the constructed size.
  void SetCount(int count) override;
  double GetValue(int index) const override;
  void SetValue(int index, double value) override;

  const double* GetData() const { return m_values.GetData(); }

private:
  Core::Array<double> m_values;
};

} // namespace Korva::Audio::DSP
