#pragma once

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Streams/CEmptyStreams.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Containers/TVectorMapper.h"
#include "Korva/Core/Lifetime/THolder.h"

namespace Korva::Audio::DSP {

class IFilter;

// Switches one filter between active and bypassed without clicks. It feeds
// the filter every block, keeps a copy of the filter's input delayed by the
// filter's latency (the dry signal) and, while the state changes, crossfades
// between the filter's output and the dry signal along a gain ramp. A
// bypassed filter keeps receiving idle blocks, so its tail lives on; with
// spillover that tail is added to the dry signal.
//
// Used by one thread at a time. After Prepare a block within the prepared
// sizes allocates nothing.
class CFilterBypassManagerBase
{
public:
  CFilterBypassManagerBase() = default;
  CFilterBypassManagerBase(const CFilterBypassManagerBase& source);
  CFilterBypassManagerBase& operator=(const CFilterBypassManagerBase&) = delete;
  virtual ~CFilterBypassManagerBase() = default;

  // After the filter's own Initialize.
  void Prepare(IFilter* filter, int maxBlockSize, double sampleRate);
  void SetRampTime(double milliseconds);
  void Reset();
  void SetBypass(bool bypassed);
  bool IsBypassed() const { return !m_active; }
  bool IsSpilloverEnabled() const;
  int GetLatency() const { return m_latency; }
  // A block whose input carries signal.
  void Process(const FilterProcessRecord& record);
  // A block whose input is silent; answers whether the filter produced
  // output.
  bool ProcessIdle(const FilterProcessRecord& record);
  // Whether the steady state lasts (fully active, no ramp, no latency, a
  // block processed since the preparation, its output noted as produced),
  // in which Process would only hand each block of signal to the filter as
  // it is, while no other call of this class is made: a caller that knows
  // none came may give the filter such a block itself, once it checked the
  // filter's latency is 0 (which may change anywhere).
  bool PassesSteadyBlocksThrough() const
  {
    return m_steady && m_active && m_latency == 0 && m_hasProcessed && m_filter != nullptr && m_producedOutput;
  }

  float GetGain() const { return m_gain; }
  float GetStep() const { return m_step; }
  bool IsRamping() const { return !m_steady; }

protected:
  void SetScratchOutputs(CDynamicAudioStreams* scratch) { m_scratchOutputs = scratch; }

private:
  enum class EInput
  {
    Signal,
    Silence
  };

  void ComputeStep();
  void CheckLatency();
  void SizeScratch(int channels, int samples);
  IAudioStreams& GetDryStreams(IAudioStreams* source, int samples);
  // The dry signal before it is mapped to the outputs: the source, or the
  // delay lines fed with it when the filter has latency (they are fed every
  // block, bypassed or not, so a switch finds them filled).
  IAudioStreams* FeedDry(IAudioStreams* source, int samples);
  void FeedDelayLine(CDynamicAudioStream& line, const IAudioStream* source, int samples);
  FilterProcessRecord MakeFilterRecord(const FilterProcessRecord& record);
  void Run(const FilterProcessRecord& record, EInput input);
  void MixBypassed(IAudioStreams& dry, const FilterProcessRecord& record, bool spillover);
  void MixRamp(IAudioStreams& dry, const FilterProcessRecord& record, bool spillover);

  // What a steady block reads comes first, in one line with the table
  // pointer: a plug-in in a grid cell is one of many a block runs.
  IFilter* m_filter = nullptr;
  int m_latency = 0;
  bool m_hasProcessed = false;
  // No ramp running.
  bool m_steady = true;
  bool m_active = true;
  bool m_producedOutput = false;
  // The wet weight: 1 fully active, 0 fully bypassed.
  float m_gain = 1.0f;
  float m_step = 0.0f;
  CDynamicAudioStreams* m_scratchOutputs = nullptr;
  double m_sampleRate = 0.0;
  double m_rampTime = 0.0;
  CEmptyStreams m_silentInputs;
  CDynamicAudioStreams m_dryDelayLines;
  Containers::TVectorMapper<IAudioStream, Containers::IVector<IAudioStream>> m_dryMap;
};

// The manager with its own scratch output streams.
class CFilterBypassManager : private Core::THolder<CDynamicAudioStreams>, public CFilterBypassManagerBase
{
public:
  CFilterBypassManager();
  // Bind the copy with Prepare before use; its scratch streams start empty.
  CFilterBypassManager(const CFilterBypassManager& source);
  ~CFilterBypassManager() override = default;
};

// The crossfade of a bypass ramp: out := wet * g + dry * (1 - g * g), missing
// channels reading as silence; answers whether the ramp still runs.
bool CrossFadeBypass(const IConstAudioStreams& dry, const IConstAudioStreams& wet, IAudioStreams& out, int samples,
                     float& gain, float step);

} // namespace Korva::Audio::DSP
