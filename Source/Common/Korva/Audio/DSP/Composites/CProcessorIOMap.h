#pragma once

#include "Korva/Audio/DSP/Streams/CEmptyStream.h"
#include "Korva/Audio/DSP/Streams/CEmptyStreams.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Containers/TVectorMapper.h"
#include "Korva/Core/Buffers/Array.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

namespace Korva::Audio::DSP {

class IFilter;
class IIOConfiguration;

// The user's routing between a slot's channels (host channels) and the
// inputs and outputs of the plug-in in that slot: which host channel feeds
// each plug-in input, which host channel receives each plug-in output, and
// whether host channels no output writes are silenced or passed through.
// A count of -1 means no map in that direction (identity routing).
//
// Saved with the slot; a saved map comes from outside (a preset), so counts
// and channels beyond kMaxChannels are refused before anything is sized.
class CProcessorIOMap : public virtual Serialization::ISerializable
{
public:
  static constexpr int kMaxChannels = 1024;

  CProcessorIOMap();
  CProcessorIOMap(const CProcessorIOMap& source);
  CProcessorIOMap& operator=(const CProcessorIOMap& source);
  ~CProcessorIOMap() override = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // A failed load leaves the map as it was.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  int GetInputsCount() const { return m_inputsCount; }
  int GetOutputsCount() const { return m_outputsCount; }
  bool HasMap() const { return m_inputsCount != -1 || m_outputsCount != -1; }
  // From no map, every plug-in channel starts on the host channel of its
  // own index. Counts above kMaxChannels are ignored.
  void SetInputsCount(int count);
  void SetOutputsCount(int count);

  // -1 without a map or for an index outside it.
  int GetInputMap(int index) const;
  // Ignored for an index outside the map or a host channel of kMaxChannels
  // or more.
  void SetInputMap(int index, int hostChannel);
  int GetOutputMap(int index) const;
  void SetOutputMap(int index, int hostChannel);

  // The plug-in input reading, or output writing, a host channel; -1 none.
  int GetInputForChannel(int hostChannel) const;
  int GetOutputForChannel(int hostChannel) const;

  bool IsMuteUnusedChannels() const { return m_muteUnusedChannels; }
  void SetMuteUnusedChannels(bool mute) { m_muteUnusedChannels = mute; }

  // The working storage of mapped blocks. Whoever runs blocks through a map
  // that others share (a cell through its value's map) keeps its own, so
  // the map itself stays read-only while blocks run.
  class CBlockViews
  {
  public:
    // Room for this many channels each way, so that blocks of up to that
    // many allocate nothing.
    void Reserve(int channels);

  private:
    friend class CProcessorIOMap;
    using StreamView = Containers::TVectorMapper<IAudioStream, Containers::IVector<IAudioStream>>;
    using PrivateStreams = CoreUtilities::TDynamicCollection<CEmptyStream, IAudioStream>;

    StreamView m_inputView;
    StreamView m_outputView;
    // Absorb the outputs routed nowhere.
    PrivateStreams m_privateOutputs;
    CEmptyStreams m_silentSource{1, 0};
  };

  // Runs one block of the plug-in through the map. The requested counts cap
  // the channels used (negative: as the plug-in's configuration offers);
  // scratch streams are indexed by host channel and keep an in-place output
  // from overwriting an input another plug-in input still has to read. Host
  // channels no plug-in output writes pass their input through, or are
  // silenced with mute unused channels. Allocates nothing once the views
  // have seen the block's channel counts.
  void ProcessMapped(IFilter& processor, const FilterProcessRecord& host, IAudioStreams* scratch,
                     int requestedInputs, int requestedOutputs);
  // The same for any processor with a current I/O configuration and a
  // Process of a block record, with the caller's working storage.
  template <class TProcessor>
  void ProcessMapped(TProcessor& processor, const FilterProcessRecord& host, IAudioStreams* scratch,
                     int requestedInputs, int requestedOutputs, CBlockViews& views) const
  {
    int outputs = 0;
    const FilterProcessRecord record = PrepareMapped(processor.GetCurrentIOConfiguration(), host, scratch,
                                                     requestedInputs, requestedOutputs, views, outputs);
    processor.Process(record);
    FinishMapped(host, outputs, views);
  }

  bool operator==(const CProcessorIOMap& other) const;
  bool operator!=(const CProcessorIOMap& other) const { return !(*this == other); }

protected:
  static void ResizeMap(Core::Array<int>& map, int count);
  static void RebuildInverse(const Core::Array<int>& map, int count, Core::Array<int>& inverse);
  // Sizes the inverse to the largest channel the map uses, plus one.
  static void SizeInverseForMap(const Core::Array<int>& map, int count, Core::Array<int>& inverse);
  void SetCount(int count, int& storedCount, Core::Array<int>& map, Core::Array<int>& inverse);
  void SizeWorkingStorage();
  // A mapped block: the record the processor gets, and the host channels
  // filled from its outputs afterwards (outputs: the plug-in outputs used).
  FilterProcessRecord PrepareMapped(const IIOConfiguration& configuration, const FilterProcessRecord& host,
                                    IAudioStreams* scratch, int requestedInputs, int requestedOutputs,
                                    CBlockViews& views, int& outputs) const;
  void FinishMapped(const FilterProcessRecord& host, int outputs, CBlockViews& views) const;

  int m_inputsCount = -1;
  int m_outputsCount = -1;
  Core::Array<int> m_inputsMap;
  Core::Array<int> m_outputsMap;
  bool m_muteUnusedChannels = false;
  // Working storage of the map's own mapped blocks, rebuilt every block.
  CBlockViews m_views;
  Core::Array<int> m_inverseInputsMap;
  Core::Array<int> m_inverseOutputsMap;
};

} // namespace Korva::Audio::DSP
