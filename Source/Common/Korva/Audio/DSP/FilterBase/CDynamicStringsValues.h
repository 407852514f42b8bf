#pragma once

#include "Korva/Containers/IValueVector.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Buffers/TDynamicVector.h"

namespace Korva::Audio::DSP {

// A resizable vector of texts, each a copy the vector keeps. No index check.
class CDynamicStringsValues : public virtual Containers::IValueVector<const char*>
{
public:
  explicit CDynamicStringsValues(int count = 0);
  CDynamicStringsValues(const CDynamicStringsValues& source) = default;
  CDynamicStringsValues& operator=(const CDynamicStringsValues& source) = default;
  ~CDynamicStringsValues() override = default;

  int GetCount() const override { return m_strings.GetCount(); }
  // Added strings are empty.
  void SetCount(int count) override;
  // Never null.
  const char* GetValue(int index) const override { return m_strings[index].GetString(); }
  // Null stores the empty text.
  void SetValue(int index, const char* text) override { m_strings[index].SetString(text != nullptr ? text : ""); }

private:
  Core::TDynamicVector<Core::CCharString, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> m_strings;
};

} // namespace Korva::Audio::DSP
