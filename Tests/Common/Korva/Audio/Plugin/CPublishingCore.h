/*
 * Extends the fake core with output that a test controls by hand: the test fills the public values
 * and sets newData, and UpdateOutputData then passes that answer on.
 */
#pragma once

#include "CFakePluginCore.h"

#include "Korva/Audio/DSP/FilterBase/CDynamicParamsValues.h"
#include "Korva/Audio/DSP/FilterBase/CDynamicStringsValues.h"
#include "Korva/Core/Values/CDirty.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"

namespace Korva::Audio::Plugin::Testing {

// A core with one private output parameter and one output string, which
// reports new output data when told to.
class CPublishingCore : public CFakePluginCore
{
public:
  CPublishingCore() : CFakePluginCore(2, 1, 0, false)
  {
    m_privateOutputParams.SetSize(1);
    m_privateOutputParams.GetItem(0) =
        DataModel::Objects::CParamInfo(DataModel::Objects::kReal, "Meter", "", "", nullptr, 0.0, 1.0, 0.0);
    m_outputStrings.SetSize(1);
    m_outputStrings.GetItem(0) = DataModel::Objects::CStringInfo("Status", "", "");
    // The value counts must match the descriptions above, since index 0 names the same parameter
    // or string in both.
    privateValues.SetCount(1);
    privateValues.SetValue(0, 0.0);
    strings.SetCount(1);
  }
  // Builds a new core instead of copying, so a clone starts with newData false and the meter at
  // 0.0.
  DSP::IFilter* Clone() const override { return new CPublishingCore(); }
  // Asking does not clear newData; it stays true until the test resets it.
  bool UpdateOutputData() override { return newData; }
  const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override { return privateValues; }
  const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override { return strings; }
  const DirtyFlags& GetOutputStringsDirtyFlags() const override { return flags; }

  struct CFlags : DirtyFlags
  {
    int GetCount() const override { return 1; }
    // The index is ignored because there is only one string.
    const Core::IDirty* GetAt(int) const override { return &flag; }
    Core::CDirty flag;
  };
  bool newData = false;
  DSP::CDynamicParamsValues privateValues;
  DSP::CDynamicStringsValues strings;
  CFlags flags;
};

} // namespace Korva::Audio::Plugin::Testing
