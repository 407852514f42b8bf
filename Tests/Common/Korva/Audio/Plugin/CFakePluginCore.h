#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CDynamicParamsValues.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

#include <string>

namespace Korva::Audio::Plugin::Testing {

// The internal state a fake core keeps besides its parameters: one number,
// saved as "level" (a full stream without it resets it to 0).
class CFakeDSPState : public virtual Serialization::ISerializable
{
public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  int level = 0;
  int reads = 0;
};

// A pass-through core of the plug-in tests: inputs copied to outputs, the
// given numbers of real input and output parameters, an optional DSP state.
class CFakePluginCore : public DSP::CBaseCoreDSPFilter
{
public:
  CFakePluginCore(int channels, int inputParams, int outputParams, bool withDSPState);

  IFilter* Clone() const override { return new CFakePluginCore(*this); }
  const DSP::IConstFilterProductInfo& GetProductInfo() const override;
  const DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  Serialization::ISerializable* GetDSPState() override { return m_withDSPState ? &dspState : nullptr; }
  void CaptureDSPState() override { ++captures; }
  void RestoreDSPState() override { ++restores; }
  const Containers::IConstValueVector<double>& GetOutputParamsValues() const override { return outputValues; }
  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;

  // The output is the input times this gain.
  float gain = 1.0f;
  // When set, the core's latency follows its first parameter: this many
  // samples at 1.0.
  int latencyAtOne = 0;
  // The input parameter values the core last received.
  double params[8] = {};
  // The text of the core's one input string, as it last received it.
  std::string text;
  DSP::CDynamicParamsValues outputValues;
  CFakeDSPState dspState;
  int captures = 0;
  int restores = 0;

protected:
  // A block with input: the core takes the values the block ends on.
  void OnPreProcess(DSP::IAudioStreams*, DSP::IAudioStreams*, int,
                    const DSP::IConstFilterPropertiesVariations* variations) override;
  void DoProcess(const DSP::FilterProcessRecord& record) override;

private:
  DSP::CProcessInfo m_processInfo;
  bool m_withDSPState;
};

} // namespace Korva::Audio::Plugin::Testing
