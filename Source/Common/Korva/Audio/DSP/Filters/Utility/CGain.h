#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Containers/TPointersValueVector.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Values/CDirty.h"
#include "Korva/Math/Functions/CConstantFunction.h"

namespace Korva::Audio::DSP::Filters {

// Multiplies every channel by one gain set in decibels. An automated block
// ramps the gain sample by sample (linearly in decibels) and ends exactly on
// the block's end value. A gain that is not a finite number, from a stored
// value or a host, is refused: the filter keeps the gain it had. The
// frequency response is published as two flat output curves.
//
// Processing allocates nothing and takes no lock.
class CGain final : public CBaseCoreDSPFilter
{
public:
  // What differs between the users of the filter.
  struct Create
  {
    int channelsCount = 1;
    double minimumGain = -60.0;
    double maximumGain = 60.0;
    // A printf format of the parameter's value.
    const char* displayFormat = "%+.2f";
    // Only the main configuration (channelsCount in and out), for a user
    // that always runs the filter with all its channels: the list of every
    // smaller count costs each filter far more than the filter itself.
    bool mainConfigurationOnly = false;
  };

  explicit CGain(const Create& create);
  // The copy plays at the gain the source has reached.
  CGain(const CGain& source);
  CGain& operator=(const CGain&) = delete;
  ~CGain() override = default;

  IFilter* Clone() const override { return new CGain(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  bool UpdateOutputData() override;
  const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override { return m_curves; }
  const DirtyFlags& GetOutputCurvesDirtyFlags() const override { return m_curvesDirty; }

  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  // The base's frame less its pre-process hook, which the Gain leaves
  // empty: each cell of a grid runs a block through here, and the hook's
  // call and the call to DoProcess are calls through the table.
  void Process(const FilterProcessRecord& record) override;
  void DoProcess(const FilterProcessRecord& record) override;

  float GetLinearGain() const { return m_linearGain; }
  int GetChannelsCount() const { return m_channelsCount; }

private:
  using CDirtyFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty, DirtyFlags>;

  void InstallInfos(const Create& create);
  void BindCurves();
  bool ScaleIfStillInPlace(const FilterProcessRecord& record);
  // Whether the block has a stream for every channel in use.
  bool HasStreamsForChannels(const FilterProcessRecord& record) const;
  // Every channel at one gain.
  void ScaleChannels(const FilterProcessRecord& record, float gain) const;
  // The same on a block whose input streams are its output streams.
  void ScaleChannelsInPlace(IAudioStreams& streams, int n, float gain) const;
  // Every channel along the ramp: answers the gain reached after the block.
  double ApplyRamp(const FilterProcessRecord& record, double gain, double multiplier) const;
  // The start gain and the per-sample multiplier of an automated block.
  bool ReadRamp(const IConstFilterPropertiesVariations& variations, double& multiplier) const;

  int m_channelsCount;
  float m_linearGain = 1.0f;
  Math::CConstantFunction m_gainCurve{1.0};
  Math::CConstantFunction m_phaseCurve{0.0};
  Containers::TPointersValueVector<const Math::IFunction> m_curves;
  CDirtyFlags m_curvesDirty;
  CProcessInfo m_processInfo;
};

} // namespace Korva::Audio::DSP::Filters
