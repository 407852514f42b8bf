#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Buffers/CLatencyDelay.h"
#include "Korva/Audio/DSP/FilterBase/CParamsValues.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"

namespace Korva::Audio::DSP::Testing {

// A filter of the tests: one "Gain" parameter applied per sample, ramped
// along the block's variations and landing on the end value; an optional
// tail, latency (a delay of its output) and spillover switch; counters of
// what the base called.
class CTestGainFilter : public CBaseCoreDSPFilter
{
public:
  CTestGainFilter(int inputs, int outputs, int tailSize = 0, int latency = 0);
  CTestGainFilter(const CTestGainFilter& source);

  IFilter* Clone() const override { return new CTestGainFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  bool IsSpilloverEnabled() const override { return spillover; }
  bool IsGenerator() const override { return generator; }
  bool AcceptsMIDIInput() const override { return acceptsMIDI; }
  bool PassesMIDIWhenBypassed() const override { return passesMIDI; }

  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnSkipSamples(int samples) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  double GetGain() const { return m_gain; }
  void SetTail(int tail) { m_tailSize = tail; }
  void SetFilterLatency(int latency) { m_latency = latency; }
  // The main configuration's inputs become a main bus and a side chain.
  void SetSideChainBuses(int mainChannels, int sideChannels);

  bool spillover = false;
  bool generator = false;
  bool acceptsMIDI = false;
  bool passesMIDI = false;
  // MIDI events the filter saw in its last block.
  int midiEventsSeen = 0;
  int processCalls = 0;
  int paramsChanges = 0;
  int resets = 0;
  int lastChanged = -1;
  int skippedSamples = 0;
  // Called in order: 'i' initialise, 'p' parameters, 'r' reset, 's' skip.
  char trace[64] = {};

private:
  void Trace(char event);

  CProcessInfo m_processInfo;
  double m_gain = 1.0;
  CLatencyDelay m_delay;
};

} // namespace Korva::Audio::DSP::Testing
