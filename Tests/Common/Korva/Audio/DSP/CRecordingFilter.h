#pragma once

#include "CTestGainFilter.h"

#include "Korva/Audio/DSP/FilterBase/CDynamicParamsValues.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Containers/TPointersValueVector.h"
#include "Korva/Containers/ValueVector.h"
#include "Korva/Core/Values/CDirty.h"
#include "Korva/Math/Functions/CConstantFunction.h"

#include <string>
#include <vector>

namespace Korva::Audio::DSP::Testing {

// A gain filter of the tests with named parameters (0 to 200, default 1),
// the gain following one of them, that records what it receives: the values
// and dirty flags of each property set, the transport position and the
// parameter increments of its last block. It has one output parameter
// "Level", one output string "Status" and one output curve "Response".
class CRecordingFilter : public CTestGainFilter
{
public:
  CRecordingFilter(int channels, const std::vector<std::string>& names, int gainIndex, int tailSize = 0,
                   int latency = 0);
  CRecordingFilter(const CRecordingFilter& source);

  IFilter* Clone() const override;
  void SetProperties(const IConstFilterProperties& properties) override;
  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void DoProcess(const FilterProcessRecord& record) override;

  bool UpdateOutputParams() override;
  const Containers::IConstValueVector<double>& GetOutputParamsValues() const override { return m_outputValues; }
  const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override { return m_strings; }
  const DirtyFlags& GetOutputStringsDirtyFlags() const override { return m_stringFlags; }
  const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override { return m_curves; }
  const DirtyFlags& GetOutputCurvesDirtyFlags() const override { return m_curveFlags; }

  DataModel::Objects::CParamInfo& GetInputInfo(int index) { return m_inputParams.GetItem(index); }
  // A new output level, reported by the next UpdateOutputParams.
  void SetLevel(double level);
  void SetStatus(const char* status);
  void MarkCurveChanged() { m_curveFlags.GetItem(0).SetDirty(); }
  bool IsStatusDirty() const { return m_stringFlags.GetItem(0).IsDirty(); }
  bool IsCurveDirty() const { return m_curveFlags.GetItem(0).IsDirty(); }

  static int clones;
  std::vector<double> values;
  std::vector<bool> dirty;
  int setPropertiesCalls = 0;
  int64_t lastPosition = -1;
  std::vector<double> lastIncrements;

private:
  using CFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty, Containers::IConstVector<Core::IDirty>>;

  void Reserve();

  int m_gainIndex;
  CDynamicParamsValues m_gainValue;
  bool m_outputChanged = false;
  CDynamicParamsValues m_outputValues;
  std::string m_status;
  Containers::ValueVector<const char*> m_strings;
  CFlags m_stringFlags;
  Math::CConstantFunction m_response{3.0};
  Containers::TPointersValueVector<const Math::IFunction> m_curves;
  CFlags m_curveFlags;
};

// The values of a filter's inputs at their defaults, every flag clear.
CFilterProperties CleanValues(const IFilter& filter);
// Input parameter index takes value and is marked dirty.
void SetDirtyValue(CFilterProperties& properties, int index, double value);

} // namespace Korva::Audio::DSP::Testing
