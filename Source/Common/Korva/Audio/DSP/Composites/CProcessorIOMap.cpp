/*
 * Keeps a plug-in's channel routing and runs audio blocks through it. The forward maps, from
 * plug-in index to host channel, are what gets edited, compared and saved; the inverse maps, from
 * host channel back to plug-in index, are rebuilt after edits and loads. A mapped block has three
 * steps: PrepareMapped points stream views at host, silent, scratch or private streams, the
 * processor runs on those views, and FinishMapped fills the host outputs from them. FinishMapped
 * reads the output view that PrepareMapped left, so both must get the same views with nothing
 * re-pointing them in between.
 */
#include "Korva/Audio/DSP/Composites/CProcessorIOMap.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <algorithm>
#include <string>

namespace Korva::Audio::DSP {

namespace {

// A count may equal kMaxChannels, since channel indexes stop one below it; -1 stands for no map.
bool IsValidCount(int count)
{
  return count >= -1 && count <= CProcessorIOMap::kMaxChannels;
}

// -1 is a legal entry meaning routed nowhere; the highest channel that passes is 1023.
bool IsValidChannel(int channel)
{
  return channel >= -1 && channel < CProcessorIOMap::kMaxChannels;
}

std::string EntryName(const char* prefix, int index)
{
  return prefix + std::to_string(index);
}

// The saved form of one direction's map: "<prefix>Count" then "<prefix>0",
// "<prefix>1", ...
class CMapEntries : public Serialization::ISerializable
{
public:
  CMapEntries(const char* prefix, Core::Array<int>& map) : m_prefix(prefix), m_map(map) {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    const int count = m_map.GetSize();
    bool written = stream.WriteInt((std::string(m_prefix) + "Count").c_str(), count);
    // The write stands before && so that one failed entry does not keep the later ones from being
    // written.
    for (int index = 0; index < count; ++index)
      written = stream.WriteInt(EntryName(m_prefix, index).c_str(), m_map[index]) && written;
    return written;
  }

  // Counts and channels are checked before the map is sized.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    // Starts from the present size, which is the count meant to hold when an incremental stream
    // carries none.
    int count = m_map.GetSize();
    const bool hasCount = stream.ReadInt((std::string(m_prefix) + "Count").c_str(), count);
    if (!hasCount && !stream.IsIncremental())
      return false;
    if (count < 0 || count > CProcessorIOMap::kMaxChannels)
      return false;
    // Entries gained by growing start unrouted, so one the stream lacks ends as -1: a map of 2
    // entries read with a count of 4 holds -1 at 2 and 3 until they are read.
    const int previous = m_map.GetSize();
    m_map.SetSize(count);
    for (int index = previous; index < count; ++index)
      m_map[index] = -1;
    bool complete = true;
    for (int index = 0; index < count; ++index)
    {
      int channel = m_map[index];
      if (!stream.ReadInt(EntryName(m_prefix, index).c_str(), channel))
      {
        complete = false;
        continue;
      }
      // This return leaves the earlier entries already replaced, so the caller must read into a
      // copy and check or drop it.
      if (!IsValidChannel(channel))
        return false;
      m_map[index] = channel;
    }
    return complete || stream.IsIncremental();
  }

private:
  const char* m_prefix;
  Core::Array<int>& m_map;
};

} // namespace

CProcessorIOMap::CProcessorIOMap() = default;

CProcessorIOMap::CProcessorIOMap(const CProcessorIOMap& source)
    : Serialization::ISerialize(), Serialization::IDeSerialize(), Serialization::ISerializable()
{
  *this = source;
}

// The inverse maps are copied along with the maps they derive from, so the pair stays consistent
// without a rebuild. The views are only sized, not copied, because each block points them at its
// own streams.
CProcessorIOMap& CProcessorIOMap::operator=(const CProcessorIOMap& source)
{
  if (this == &source)
    return *this;
  m_inputsCount = source.m_inputsCount;
  m_outputsCount = source.m_outputsCount;
  m_inputsMap = source.m_inputsMap;
  m_outputsMap = source.m_outputsMap;
  m_muteUnusedChannels = source.m_muteUnusedChannels;
  m_inverseInputsMap = source.m_inverseInputsMap;
  m_inverseOutputsMap = source.m_inverseOutputsMap;
  SizeWorkingStorage();
  return *this;
}

void CProcessorIOMap::SizeWorkingStorage()
{
  // A count of -1 has no entries, hence the floor of 0.
  m_views.m_inputView.SetEntriesCount(std::max(m_inputsCount, 0));
  m_views.m_outputView.SetEntriesCount(std::max(m_outputsCount, 0));
  m_views.m_privateOutputs.SetSize(std::max(m_outputsCount, 0), false);
}

// Each view grows and then gets its old count back, so the entries in use stay the same while room
// for more has been made: with 2 entries and 8 channels the count goes 2, 8, 2. This relies on the
// view keeping its storage when it shrinks. The private streams stay at the larger number, which
// PrepareMapped accepts because it only tests for too few.
void CProcessorIOMap::CBlockViews::Reserve(int channels)
{
  channels = std::clamp(channels, 0, kMaxChannels);
  const int inputs = m_inputView.GetEntriesCount();
  const int outputs = m_outputView.GetEntriesCount();
  m_inputView.SetEntriesCount(std::max(inputs, channels));
  m_inputView.SetEntriesCount(inputs);
  m_outputView.SetEntriesCount(std::max(outputs, channels));
  m_outputView.SetEntriesCount(outputs);
  if (m_privateOutputs.GetCount() < channels)
    m_privateOutputs.SetSize(channels, false);
}

// The inverse maps are left out: they follow from the forward maps, and their sizes depend on
// earlier edits, so equal routings may hold inverses of different length.
bool CProcessorIOMap::operator==(const CProcessorIOMap& other) const
{
  auto sameArray = [](const Core::Array<int>& a, const Core::Array<int>& b) {
    return a.GetSize() == b.GetSize() && std::equal(a.begin(), a.end(), b.begin());
  };
  return m_inputsCount == other.m_inputsCount && m_outputsCount == other.m_outputsCount &&
         sameArray(m_inputsMap, other.m_inputsMap) && sameArray(m_outputsMap, other.m_outputsMap) &&
         m_muteUnusedChannels == other.m_muteUnusedChannels;
}

void CProcessorIOMap::ResizeMap(Core::Array<int>& map, int count)
{
  const int previous = map.GetSize();
  map.SetSize(count);
  for (int index = previous; index < count; ++index)
    map[index] = -1;
}

// Channels beyond the inverse's size are dropped, so the caller must size it first. For the map
// [0, 1, 1] and an inverse of 2 entries the result is [0, 2].
void CProcessorIOMap::RebuildInverse(const Core::Array<int>& map, int count, Core::Array<int>& inverse)
{
  std::fill(inverse.begin(), inverse.end(), -1);
  // Count and map size are read separately in a load and may differ; the smaller bounds the walk.
  // A count of -1 leaves the inverse all -1.
  const int used = std::min(count, map.GetSize());
  // Several plug-in channels on one host channel: the highest index wins.
  for (int index = 0; index < used; ++index)
    if (map[index] >= 0 && map[index] < inverse.GetSize())
      inverse[map[index]] = index;
}

// For the map [3, -1, 0] the largest channel is 3, so the inverse gets 4 entries and becomes [2,
// -1, -1, 0]. A map with no routed entry gives an empty inverse.
void CProcessorIOMap::SizeInverseForMap(const Core::Array<int>& map, int count, Core::Array<int>& inverse)
{
  int largest = -1;
  const int used = std::min(count, map.GetSize());
  for (int index = 0; index < used; ++index)
    largest = std::max(largest, map[index]);
  ResizeMap(inverse, largest + 1);
  RebuildInverse(map, count, inverse);
}

// Going from no map to a map starts with identity routing; changing the size of an existing map
// keeps the entries that fit and leaves new ones unrouted. So going from -1 to 4 gives [0, 1, 2,
// 3], but from -1 to 2 and then 4 gives [0, 1, -1, -1]. A count of -1 empties the map and clears
// the inverse, and a refused count changes nothing.
void CProcessorIOMap::SetCount(int count, int& storedCount, Core::Array<int>& map, Core::Array<int>& inverse)
{
  if (count == storedCount || !IsValidCount(count) || count < -1)
    return;
  // Must be read before storedCount is overwritten, as it decides between identity and resizing.
  const bool hadMap = storedCount >= 0;
  storedCount = count;
  const int size = std::max(count, 0);
  ResizeMap(map, size);
  if (!hadMap)
  {
    ResizeMap(inverse, size);
    for (int index = 0; index < size; ++index)
    {
      map[index] = index;
      inverse[index] = index;
    }
  }
  else
    RebuildInverse(map, count, inverse);
}

void CProcessorIOMap::SetInputsCount(int count)
{
  SetCount(count, m_inputsCount, m_inputsMap, m_inverseInputsMap);
  m_views.m_inputView.SetEntriesCount(std::max(m_inputsCount, 0));
}

// Outputs need a private stream each, because the plug-in writes to them; unrouted inputs can
// share one silent source, so SetInputsCount has no such step.
void CProcessorIOMap::SetOutputsCount(int count)
{
  SetCount(count, m_outputsCount, m_outputsMap, m_inverseOutputsMap);
  m_views.m_outputView.SetEntriesCount(std::max(m_outputsCount, 0));
  m_views.m_privateOutputs.SetSize(std::max(m_outputsCount, 0), false);
}

namespace {

int GetMapEntry(const Core::Array<int>& map, int count, int index)
{
  // The size test also covers a loaded count larger than its map: the entries it lacks read as
  // unrouted.
  if (count < 0 || index < 0 || index >= map.GetSize())
    return -1;
  return map[index];
}

int GetInverseEntry(const Core::Array<int>& inverse, int channel)
{
  return channel >= 0 && channel < inverse.GetSize() ? inverse[channel] : -1;
}

} // namespace

int CProcessorIOMap::GetInputMap(int index) const
{
  return GetMapEntry(m_inputsMap, m_inputsCount, index);
}

int CProcessorIOMap::GetOutputMap(int index) const
{
  return GetMapEntry(m_outputsMap, m_outputsCount, index);
}

// A host channel of -1 disconnects the input. The inverse is rebuilt as a whole because moving one
// input can uncover another: with [0, 1, 1] channel 1 belongs to input 2, and once that is set to
// -1 it falls back to input 1.
void CProcessorIOMap::SetInputMap(int index, int hostChannel)
{
  if (index < 0 || index >= m_inputsMap.GetSize() || !IsValidChannel(hostChannel))
    return;
  m_inputsMap[index] = hostChannel;
  if (hostChannel + 1 > m_inverseInputsMap.GetSize())
    ResizeMap(m_inverseInputsMap, hostChannel + 1);
  RebuildInverse(m_inputsMap, m_inputsCount, m_inverseInputsMap);
}

void CProcessorIOMap::SetOutputMap(int index, int hostChannel)
{
  if (index < 0 || index >= m_outputsMap.GetSize() || !IsValidChannel(hostChannel))
    return;
  m_outputsMap[index] = hostChannel;
  // The inverse only grows here; spare entries at its end are harmless because the rebuild sets
  // them to -1.
  if (hostChannel + 1 > m_inverseOutputsMap.GetSize())
    ResizeMap(m_inverseOutputsMap, hostChannel + 1);
  RebuildInverse(m_outputsMap, m_outputsCount, m_inverseOutputsMap);
}

// Without a map this gives -1, not the channel itself, so the block code tests the count first and
// applies identity routing on its own.
int CProcessorIOMap::GetInputForChannel(int hostChannel) const
{
  return GetInverseEntry(m_inverseInputsMap, hostChannel);
}

int CProcessorIOMap::GetOutputForChannel(int hostChannel) const
{
  return GetInverseEntry(m_inverseOutputsMap, hostChannel);
}

bool CProcessorIOMap::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  bool written = stream.WriteInt("inputsCount", m_inputsCount);
  written = stream.WriteInt("outputsCount", m_outputsCount) && written;
  if (m_inputsCount >= 0)
  {
    // CMapEntries holds a non-const reference because it also reads, so this const method hands it
    // a copy.
    Core::Array<int> inputs(m_inputsMap);
    written = stream.WriteObject("inputsMap", CMapEntries("in", inputs)) && written;
  }
  if (m_outputsCount >= 0)
  {
    Core::Array<int> outputs(m_outputsMap);
    written = stream.WriteObject("outputsMap", CMapEntries("out", outputs)) && written;
  }
  return stream.WriteBool("muteUnusedChannels", m_muteUnusedChannels) && written;
}

bool CProcessorIOMap::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool incremental = stream.IsIncremental();
  // Everything is read into a copy, and each failing return comes before the copy is assigned
  // back. Values an incremental stream leaves out are thus meant to keep their present state.
  CProcessorIOMap loaded(*this);
  bool complete = stream.ReadInt("inputsCount", loaded.m_inputsCount);
  complete = stream.ReadInt("outputsCount", loaded.m_outputsCount) && complete;
  if (!IsValidCount(loaded.m_inputsCount) || !IsValidCount(loaded.m_outputsCount))
    return false;

  // A direction without a map is emptied instead of read, so old entries cannot outlive their
  // count.
  auto readMap = [&](const char* name, const char* prefix, int count, Core::Array<int>& map) {
    if (count < 0)
    {
      map.SetSize(0);
      return true;
    }
    CMapEntries entries(prefix, map);
    return stream.ReadObject(name, entries);
  };
  complete = readMap("inputsMap", "in", loaded.m_inputsCount, loaded.m_inputsMap) && complete;
  complete = readMap("outputsMap", "out", loaded.m_outputsCount, loaded.m_outputsMap) && complete;
  // Entries read from the stream were checked, but a rejected object may
  // have left part of a map behind: check the whole map again.
  for (const Core::Array<int>* map : {&loaded.m_inputsMap, &loaded.m_outputsMap})
    for (int channel : *map)
      if (!IsValidChannel(channel))
        return false;
  if (loaded.m_inputsMap.GetSize() > kMaxChannels || loaded.m_outputsMap.GetSize() > kMaxChannels)
    return false;

  // The inverses are not saved, so they are derived here once the channels have passed the range
  // check, which also bounds their size.
  SizeInverseForMap(loaded.m_inputsMap, loaded.m_inputsCount, loaded.m_inverseInputsMap);
  SizeInverseForMap(loaded.m_outputsMap, loaded.m_outputsCount, loaded.m_inverseOutputsMap);
  // A missing flag does not fail the load: a full load takes it as false, an incremental one goes
  // on with the copied value.
  if (!stream.ReadBool("muteUnusedChannels", loaded.m_muteUnusedChannels) && !incremental)
    loaded.m_muteUnusedChannels = false;

  // An incremental load goes on even when a map object was rejected, which is why the range checks
  // above cannot be left to this test.
  if (!complete && !incremental)
    return false;
  loaded.SizeWorkingStorage();
  *this = loaded;
  return true;
}

// Uses the map's own views, so it is not const, and two blocks must not run through it at once;
// the overload taking views is for sharing. It is defined here because the header only declares
// IFilter.
void CProcessorIOMap::ProcessMapped(IFilter& processor, const FilterProcessRecord& host, IAudioStreams* scratch,
                                    int requestedInputs, int requestedOutputs)
{
  ProcessMapped(processor, host, scratch, requestedInputs, requestedOutputs, m_views);
}

FilterProcessRecord CProcessorIOMap::PrepareMapped(const IIOConfiguration& configuration,
                                                   const FilterProcessRecord& host, IAudioStreams* scratch,
                                                   int requestedInputs, int requestedOutputs, CBlockViews& views,
                                                   int& outputs) const
{
  const int samples = host.samplesCount;
  views.m_silentSource.SetSamplesCount(samples);
  if (views.m_privateOutputs.GetCount() < std::max(m_outputsCount, 0))
    views.m_privateOutputs.SetSize(m_outputsCount, false);
  // The plug-in may have written to these streams in the last block, so they are made silent and
  // resized for each one.
  for (int index = 0; index < views.m_privateOutputs.GetCount(); ++index)
  {
    views.m_privateOutputs.GetItem(index).SetSilent(true);
    views.m_privateOutputs.GetItem(index).SetSize(samples);
  }
  const int hostInputs = host.inputs != nullptr ? host.inputs->GetCount() : 0;
  const int hostOutputs = host.outputs != nullptr ? host.outputs->GetCount() : 0;
  // A negative request takes all the configuration offers; the result is then cut to host and
  // configuration. With 6 inputs offered, 4 requested and 2 on the host, 2 are used. These counts
  // size only a direction without a map; a mapped one has as many entries as its map.
  int inputs = requestedInputs < 0 ? configuration.GetInputsInfo().GetCount() : requestedInputs;
  if (host.inputs != nullptr)
    inputs = std::min(inputs, hostInputs);
  inputs = std::max(std::min(inputs, configuration.GetInputsInfo().GetCount()), 0);
  outputs = requestedOutputs < 0 ? configuration.GetOutputsInfo().GetCount() : requestedOutputs;
  if (host.outputs != nullptr)
    outputs = std::min(outputs, hostOutputs);
  outputs = std::max(std::min(outputs, configuration.GetOutputsInfo().GetCount()), 0);

  // Starting from a copy keeps the other fields of the host's record; a null inputs or outputs
  // also stays null.
  FilterProcessRecord record = host;
  if (host.inputs != nullptr)
  {
    const int entries = m_inputsCount < 0 ? inputs : m_inputsCount;
    views.m_inputView.SetEntriesCount(entries);
    for (int index = 0; index < entries; ++index)
    {
      // An input routed nowhere, or to a channel this host block lacks, reads silence, so a map
      // made for more channels still works.
      const int channel = m_inputsCount < 0 ? index : GetInputMap(index);
      if (channel >= 0 && channel < hostInputs)
        views.m_inputView.SetEntry(index, host.inputs, channel);
      else
        views.m_inputView.SetEntry(index, &views.m_silentSource, 0);
    }
    record.inputs = &views.m_inputView;
  }
  if (host.outputs != nullptr)
  {
    const int entries = m_outputsCount < 0 ? outputs : m_outputsCount;
    views.m_outputView.SetEntriesCount(entries);
    for (int index = 0; index < entries; ++index)
    {
      const int channel = m_outputsCount < 0 ? index : GetOutputMap(index);
      if (channel < 0 || channel >= hostOutputs)
      {
        views.m_outputView.SetEntry(index, &views.m_privateOutputs, index);
        continue;
      }
      // Writing this output in place would overwrite an input that another
      // plug-in input reads: write it to the channel's scratch stream. Either
      // direction may be mapped alone, the other being the identity.
      const int reader = m_inputsCount >= 0 ? GetInputForChannel(channel) : channel < inputs ? channel : -1;
      // hostInputs is 0 when there are no host inputs, so this first test must stay ahead of the
      // dereference below. Example with shared host streams: inputs mapped [1, 0] and outputs
      // unmapped. Output 0 goes to channel 0, which input 1 still reads, so it is diverted to
      // scratch stream 0. Were the reader input 0 itself, output 0 would be written in place.
      const bool inPlaceConflict = channel < hostInputs && reader >= 0 && reader != index &&
                                   StreamsOverlap(*host.inputs->GetAt(channel), *host.outputs->GetAt(channel)) &&
                                   scratch != nullptr && channel < scratch->GetCount();
      if (inPlaceConflict)
      {
        IAudioStream& stream = *scratch->GetAt(channel);
        if (stream.GetSize() < samples)
        {
          views.m_outputView.SetEntry(index, &views.m_privateOutputs, index);
          continue;
        }
        // FinishMapped copies this stream to the host channel after the processor has read its
        // inputs.
        views.m_outputView.SetEntry(index, scratch, channel);
      }
      else
        views.m_outputView.SetEntry(index, host.outputs, channel);
    }
    record.outputs = &views.m_outputView;
  }
  return record;
}

// Walks host channels, not plug-in outputs, so that channels no output reaches are filled too. It
// must run after the processor, since the scratch streams hold their results only then.
void CProcessorIOMap::FinishMapped(const FilterProcessRecord& host, int outputs, CBlockViews& views) const
{
  if (host.outputs == nullptr)
    return;
  const int samples = host.samplesCount;
  const int hostInputs = host.inputs != nullptr ? host.inputs->GetCount() : 0;
  const int hostOutputs = host.outputs->GetCount();
  for (int channel = 0; channel < hostOutputs; ++channel)
  {
    const int source = m_outputsCount >= 0 ? GetOutputForChannel(channel) : channel;
    const int limit = m_outputsCount >= 0 ? m_outputsCount : outputs;
    IAudioStream& output = *host.outputs->GetAt(channel);
    // With 2 host channels and the output map [1], channel 0 has no source and passes its input
    // through or goes silent, while channel 1 takes output 0. Without a map, a plug-in using 1
    // output leaves channel 1 to this branch.
    if (source < 0 || source >= limit)
    {
      // A channel with no host input of the same index has nothing to pass through and is silenced
      // whatever the flag says.
      if (channel < hostInputs && !m_muteUnusedChannels)
        CopyStream(*host.inputs->GetAt(channel), output, samples);
      else
        output.SetSilent(true);
    }
    else if (source < views.m_outputView.GetCount())
      CopyStream(*views.m_outputView.GetAt(source), output, samples); // nothing when written in place
  }
}

} // namespace Korva::Audio::DSP
