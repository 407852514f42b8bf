#pragma once

#include "Korva/Audio/DSP/Composites/CAggregateFilter.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Streams/CEmptyStreams.h"
#include "Korva/Containers/TVectorMapper.h"

namespace Korva::Audio::DSP {

class CTransportInfoAdapter;

// The aggregate that runs its stages in series on one block, in place in its
// own output buffers. Two channel maps hand each stage its channels, reaching
// scratch channels when a stage needs more than the chain has; each stage
// sees the host transport shifted back by the latency before it; latency and
// tail add up; a silent block runs the stages idle until one of them produces
// sound. Nothing allocates per block after Initialize.
class CFilterChain : public CAggregateFilter
{
public:
  explicit CFilterChain(int capacity);
  CFilterChain(const CFilterChain& source);
  ~CFilterChain() override = default;

  IFilter* Clone() const override { return new CFilterChain(*this); }
  void Initialize(const FilterInitRecord& record, double sampleRate) override;
  int GetTailSize() const override;
  int GetLatency() const override;
  void Process(const FilterProcessRecord& record) override;
  bool ProcessIdle(const FilterProcessRecord& record) override;
  void OnPropertiesChanged(const IConstFilterProperties&) override { m_latencyStale = true; }

  virtual int GetStageOutputsCount(int position) const { return GetItem(position).outputsCount; }
  virtual void OnBeforeStage(int) {}

protected:
  // Process from the stage at first on, for a derived chain that has run
  // the stages before it itself, leaving their result in the outputs: the
  // stage at first works in place on them, as every later stage does.
  void ProcessFrom(const FilterProcessRecord& record, int first);

public:

  int GetChannelsCount() const { return m_channelsCount; }
  int GetExtraChannelsCount() const { return m_extraChannels.GetCount(); }

private:
  using CChannelMap = Containers::TVectorMapper<IAudioStream, IAudioStreams>;

  const IIOConfiguration& GetStageConfiguration(int position) const;
  int GetStageInputsCount(int position) const;
  int GetStageOutputsCountOf(int position) const;
  int GetConfiguredInputs() const;
  int GetConfiguredOutputs() const;
  // Entry i: stream i of streams for the first count (as far as there are
  // streams), then the extra channels.
  void MapChannels(CChannelMap& map, IAudioStreams* streams, int count);
  void PrepareExtraChannels(int samplesCount);
  const IConstFilterPropertiesVariations* MapVariations(int position, const FilterProcessRecord& record);
  FilterProcessRecord MakeStageRecord(const FilterProcessRecord& record, IAudioStreams* inputs, IAudioStreams* outputs,
                                      const IConstFilterPropertiesVariations* variations, int latencyBefore,
                                      CTransportInfoAdapter& transport) const;
  // One stage of Process; answers the stage's latency.
  int ProcessStage(int position, const FilterProcessRecord& record, int latencyBefore);

  CDynamicAudioStreams m_extraChannels;
  CChannelMap m_inputMap;
  CChannelMap m_outputMap;
  // What a stage reads where the chain has no input streams, and a spare
  // channel beyond every stream; never read as sound.
  CEmptyStreams m_spare{1, 0};
  int m_channelsCount = 0;
  int m_firstStagePassThrough = 0;
  mutable int m_latency = 0;
  mutable bool m_latencyStale = true;
};

} // namespace Korva::Audio::DSP
