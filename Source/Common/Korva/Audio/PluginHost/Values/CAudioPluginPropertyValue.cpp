/*
 * Keeps a hosted plug-in behind a counted holder and carries the audio set-up, channel map and
 * stored options over to it. A plug-in enters through AttachPlugin, which wraps it when
 * oversampling is asked for. InitAudio and SetIOMap record a change and go through
 * InitializePlugin, which gives the processor its settings; an oversampling change goes to
 * ReloadPlugin instead. A first block that is due is played at the end of the set-up. Copies share
 * the plug-in, the set-up adapter and the failure mark, but count their locks separately.
 */
#include "Korva/Audio/PluginHost/Values/CAudioPluginPropertyValue.h"

#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/DSP/Composites/IOConfigurationFunctions.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/CAudioPluginWrapper.h"
#include "Korva/Runtime/INamedObjectsFactory.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <algorithm>
#include <cstring>

namespace Korva::Audio::PluginHost {

namespace {

// InitAudio skips its work when this answers true, so a field left out of the comparison could
// change without the plug-in being set up again.
bool Same(const DSP::AudioInitSettings& a, const DSP::AudioInitSettings& b)
{
  return a.sampleRate == b.sampleRate && a.maxBlockSize == b.maxBlockSize && a.inputsCount == b.inputsCount &&
         a.outputsCount == b.outputsCount && a.inputBusesCount == b.inputBusesCount &&
         a.outputBusesCount == b.outputBusesCount && a.offline == b.offline;
}

// The longest first block a plug-in plays where it is set up: its buffers'
// sizes come from the set-up, this only bounds the silence made for it.
constexpr int kMaxFirstBlockFrames = 16384;
// A larger run of memory taken while a plug-in was set up is taken for a
// reserve (a thread arena's heap, a sampler's store) and left to be
// faulted in as it is used.
constexpr std::size_t kMaxResidentPartBytes = std::size_t{32} << 20;

bool Is(const char* interfaceId, const char* expected)
{
  return std::strcmp(interfaceId, expected) == 0;
}

// Reads a value; a missing key keeps the current value in an incremental
// stream and takes the default in a full one.
template <class T, class Read>
T ReadOr(const Serialization::IReadDataStream& stream, Read read, const char* key, T current, T fallback)
{
  // With 2.0 held, a default of 1.0 and no key in the stream, an incremental read gives 2.0 and a
  // full one 1.0.
  T value = current;
  if ((stream.*read)(key, value))
    return value;
  return stream.IsIncremental() ? current : fallback;
}

} // namespace

const char* CAudioPluginPropertyValue::GetPluginInterfaceId()
{
  return Plugin::IAudioPlugin::GetInterfaceId();
}

CAudioPluginPropertyValue::CAudioPluginPropertyValue() = default;

CAudioPluginPropertyValue::CAudioPluginPropertyValue(const CAudioPluginPropertyValue& source)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      DSP::IAudioInit(), Plugin::IPreferencesConnect(), Plugin::IMetadataConnect(), IAudioPluginPropertyValue(),
      IAudioProcessingOptions(), Core::ILock(), DataModel::IObjectStateLock(), m_effectiveInit(source.m_effectiveInit),
      m_requestedInit(source.m_requestedInit), m_plugin(source.m_plugin), m_ioMap(source.m_ioMap),
      m_oversamplingRatio(source.m_oversamplingRatio), m_oversamplingQuality(source.m_oversamplingQuality),
      m_offRatio(source.m_offRatio), m_offQuality(source.m_offQuality), m_infiniteTail(source.m_infiniteTail),
      m_latency(source.m_latency), m_audioInitConfig(source.m_audioInitConfig), m_failureMark(source.m_failureMark)
{
  // The holder pointers were copied as they are, so the copy takes a count of its own on each; its
  // destructor gives them back.
  if (m_plugin != nullptr)
    m_plugin->AddRef();
  if (m_audioInitConfig != nullptr)
    m_audioInitConfig->AddRef();
  source.m_firstBlockDue = false;
}

CAudioPluginPropertyValue::~CAudioPluginPropertyValue()
{
  ReleaseLockAndPlugin();
  if (m_audioInitConfig != nullptr)
    m_audioInitConfig->Release();
}

// ---------------------------------------------------------------------------
// Interfaces

const void* CAudioPluginPropertyValue::GetInterface(const char* interfaceId) const
{
  if (interfaceId == nullptr)
    return nullptr;
  // A void pointer keeps no type, so the caller must cast back to exactly the type it asked for.
  // The casts in the other branches matter because a virtual base may lie at another address than
  // this object.
  if (Is(interfaceId, GetClassInterfaceId()))
    return this;
  if (Is(interfaceId, IAudioPluginPropertyValue::GetInterfaceId()))
    return static_cast<const IAudioPluginPropertyValue*>(this);
  if (Is(interfaceId, DSP::IAudioInit::GetInterfaceId()))
    return static_cast<const DSP::IAudioInit*>(this);
  if (Is(interfaceId, Plugin::IPreferencesConnect::GetInterfaceId()))
    return static_cast<const Plugin::IPreferencesConnect*>(this);
  if (Is(interfaceId, Plugin::IMetadataConnect::GetInterfaceId()))
    return static_cast<const Plugin::IMetadataConnect*>(this);
  // Answers with the held plug-in and not with this value, so the result is null while nothing is
  // attached.
  if (Is(interfaceId, GetPluginInterfaceId()))
    return GetHeldPlugin();
  if (Is(interfaceId, IAudioPluginPropertyValue::GetIOMapInterfaceId()))
    return &m_ioMap;
  if (Is(interfaceId, IAudioProcessingOptions::GetInterfaceId()))
    return static_cast<const IAudioProcessingOptions*>(this);
  if (Is(interfaceId, CProcessingFailureMark::GetInterfaceId()))
    return m_failureMark.get();
  return nullptr;
}

void* CAudioPluginPropertyValue::GetInterface(const char* interfaceId)
{
  // The lock is offered only through the non-const overload, and only while the held plug-in has a
  // state lock. A null answer tells the caller that there is nothing to lock.
  if (interfaceId != nullptr && Is(interfaceId, DataModel::IObjectStateLock::GetInterfaceId()))
    return GetPluginStateLock() != nullptr ? static_cast<DataModel::IObjectStateLock*>(this) : nullptr;
  return const_cast<void*>(static_cast<const CAudioPluginPropertyValue*>(this)->GetInterface(interfaceId));
}

bool CAudioPluginPropertyValue::IsSameId(const char* interfaceId, const char* classId)
{
  return interfaceId != nullptr && classId != nullptr && std::strcmp(interfaceId, classId) == 0;
}

bool CAudioPluginPropertyValue::IsEqual(const DataModel::Objects::IDynamicPropertyValue&) const { return false; }

Core::IRefCountItem<Plugin::IAudioPlugin*>* CAudioPluginPropertyValue::GetPlugin() const { return m_plugin; }

// ---------------------------------------------------------------------------
// The plug-in and its set-up

void CAudioPluginPropertyValue::ReleaseLockAndPlugin() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  if (m_plugin == nullptr)
    return;
  // The old plug-in's state lock is released whatever the nesting.
  if (m_lockCount.load() != 0)
  {
    // A count of 3 is cut to 1, so the one Unlock below takes it to 0 and releases the plug-in's
    // lock once. This must come before m_plugin is cleared, because Unlock finds the lock through
    // it.
    m_lockCount = 1;
    Unlock();
  }
  m_plugin->Release();
  m_plugin = nullptr;
}

void CAudioPluginPropertyValue::AttachPlugin(Plugin::IAudioPlugin* plugin)
{
  // The old plug-in goes first, while its lock can still be reached. The first-block flag is
  // cleared below, so a format has to call NoteFirstBlockDue after attaching, not before.
  ReleaseLockAndPlugin();
  m_lockCount = 0;
  m_failureMark.reset();
  m_firstBlockDue = false;
  if (plugin == nullptr)
  {
    m_memoryBeforeOpening = System::CAddressSpaceSnapshot();
    return;
  }
  // A new mark for each plug-in keeps an earlier failure from sticking to its successor. Clones
  // that still hold the old plug-in keep the old mark.
  m_failureMark = std::make_shared<CProcessingFailureMark>();
  // Ratio 1.0 with an offline ratio of 0.0 or 1.0 leaves the plug-in bare; ratio 2.0, or ratio 1.0
  // with an offline ratio of 4.0, wraps it. The wrapper takes quality before ratio, the reverse of
  // this class's own setters, and swapped numbers can convert silently.
  if (m_oversamplingRatio != 1.0 || m_offRatio > 1.0)
  {
    auto* wrapper = new CAudioPluginWrapper(plugin, m_oversamplingQuality, m_oversamplingRatio);
    wrapper->SetOfflineOversampling(m_offQuality, m_offRatio);
    plugin = wrapper;
  }
  m_plugin = new CPluginItem(plugin);
}

DSP::AudioInitSettings CAudioPluginPropertyValue::Adapt(const DSP::AudioInitSettings& requested) const
{
  Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  if (m_audioInitConfig == nullptr || plugin == nullptr)
    return requested;
  return m_audioInitConfig->Get()->Map(plugin->GetAudioProcessor().GetProcessInfo(), requested);
}

void CAudioPluginPropertyValue::InitializePlugin(bool resetToDefaults)
{
  Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  if (plugin == nullptr)
    return;
  Plugin::IAudioProcessor& processor = plugin->GetAudioProcessor();
  const DSP::IProcessInfo& info = processor.GetProcessInfo();
  // Worked out again here because the plug-in or the adapter may have changed since InitAudio
  // stored its result.
  if (m_audioInitConfig != nullptr)
    m_effectiveInit = Adapt(m_requestedInit);
  const DSP::AudioInitSettings& record = m_audioInitConfig != nullptr ? m_effectiveInit : m_requestedInit;

  int inputs = record.inputsCount;
  int outputs = record.outputsCount;
  if (m_ioMap.HasMap())
  {
    if (m_ioMap.GetInputsCount() >= 0)
      inputs = m_ioMap.GetInputsCount();
    if (m_ioMap.GetOutputsCount() >= 0)
      outputs = m_ioMap.GetOutputsCount();
  }
  // Signed, so that "not given" (-1) stays.
  inputs = std::min(inputs, info.GetInputsInfo().GetCount());
  // With 2 outputs requested, 6 in the map and 4 offered by the plug-in, the map raises 2 to 6 and
  // this line cuts it to 4. The configuration search below needs these final counts.
  outputs = std::min(outputs, info.GetOutputsInfo().GetCount());

  Plugin::ProcessingSettings settings;
  settings.resetToDefaults = resetToDefaults;
  settings.maxBlockSize = record.maxBlockSize;
  settings.changeSlots = 2;
  settings.ioConfigurationIndex =
      DSP::FindBestIOConfiguration(info, inputs, outputs, record.inputBusesCount, record.outputBusesCount);
  settings.inputChannels = inputs;
  settings.outputChannels = outputs;
  settings.final = record.offline;
  processor.Initialize(settings, record.sampleRate);
  PlayFirstBlockIfDue();
}

void CAudioPluginPropertyValue::PlayFirstBlockIfDue()
{
  Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  // Returning here keeps the flag and the memory note, so the block stays due until a later set-up
  // or the closing of the last scope.
  if (!m_firstBlockDue || m_setUpDepth > 0 || plugin == nullptr || !IsAudioSetUp())
    return;
  // Cleared before the block runs, so a plug-in that throws is not given its first block again.
  m_firstBlockDue = false;
  Plugin::IAudioProcessor& processor = plugin->GetAudioProcessor();
  const Plugin::IAudioProcessor::SChannelCounts counts = processor.GetCurrentChannelCounts();
  const DSP::AudioInitSettings& init = GetInitRecord();
  // In place, as a grid's cells run: the road the plug-in's blocks take.
  const int channels = std::max({counts.inputs, counts.outputs, 1});
  // A block size of 0 becomes 1 frame and one of 100000 becomes 16384.
  const int frames = std::clamp(init.maxBlockSize, 1, kMaxFirstBlockFrames);
  DSP::CDynamicAudioStreams silence;
  // One set of streams serves as input and output, so it needs the larger count: 1 input and 2
  // outputs give 2 channels, and a plug-in with neither still gets one.
  silence.SetSize(channels);
  DSP::FilterProcessRecord record;
  record.inputs = &silence;
  record.outputs = &silence;
  record.samplesCount = frames;
  record.offline = init.offline;
  // Refills the streams on each call, because processing in place leaves the first block's output
  // in them. The silent flag is cleared so that the zeros are passed as ordinary samples.
  const auto play = [&] {
    for (int channel = 0; channel < channels; ++channel)
    {
      DSP::CDynamicAudioStream& stream = silence.GetItem(channel);
      stream.SetSize(frames);
      stream.SetSilent(false);
      std::fill_n(stream.GetWriteData(), frames, 0.0f);
    }
    processor.Process(record);
  };
  try
  {
    // Read before playing so that a change can be seen: 0 before and 512 after brings a second
    // block. A further change in that one brings no third.
    const int latency = processor.GetLatency();
    play();
    // A plug-in that settles its latency in its first block: the second
    // sizes what the latency asks of the host's side (the bypass's delayed
    // input), here too.
    if (processor.GetLatency() != latency)
      play();
  }
  catch (...)
  {
    // A plug-in that throws out of its block is the grid's to take out,
    // where its blocks run: here it only misses the head start.
  }
  (void)m_memoryBeforeOpening.MakeNewMemoryResident(kMaxResidentPartBytes);
  // The note is used up, also after a throw, and the next NoteMemoryBeforeOpening can take a new
  // one.
  m_memoryBeforeOpening = System::CAddressSpaceSnapshot();
}

void CAudioPluginPropertyValue::NoteMemoryBeforeOpening()
{
  // Taking it anew would count memory mapped since the first note as old and leave it out.
  if (!m_memoryBeforeOpening.IsTaken())
    m_memoryBeforeOpening = System::CAddressSpaceSnapshot::Take();
}

void CAudioPluginPropertyValue::InitAudio(const DSP::AudioInitSettings& requested)
{
  const DSP::AudioInitSettings adapted = Adapt(requested);
  // Both records are compared, since a new plug-in or adapter can map the same request
  // differently. If both match, a newly attached plug-in is not initialised from here, so the code
  // that attaches it must call InitializePlugin itself.
  if (Same(requested, m_requestedInit) && Same(adapted, m_effectiveInit))
    return;
  m_requestedInit = requested;
  m_effectiveInit = adapted;
  InitializePlugin(false);
}

void CAudioPluginPropertyValue::SetIOMap(const DSP::CProcessorIOMap& map)
{
  if (map == m_ioMap)
    return;
  m_ioMap = map;
  // The same plug-in instance is kept and only initialised again, without a reset to its defaults.
  InitializePlugin(false);
}

void CAudioPluginPropertyValue::SetOversampling(double ratio, int quality)
{
  if (ratio == m_oversamplingRatio && quality == m_oversamplingQuality)
    return;
  m_oversamplingRatio = ratio;
  m_oversamplingQuality = quality;
  // Only AttachPlugin decides on the wrapper and hands it the ratios, so the plug-in has to be
  // made again for new values to take effect.
  ReloadPlugin();
}

void CAudioPluginPropertyValue::SetOfflineOversampling(double ratio, int quality)
{
  if (ratio == m_offRatio && quality == m_offQuality)
    return;
  m_offRatio = ratio;
  m_offQuality = quality;
  ReloadPlugin();
}

void CAudioPluginPropertyValue::ConnectMetadata(Runtime::INamedObjectsFactory* metadata)
{
  if (m_audioInitConfig != nullptr)
    m_audioInitConfig->Release();
  // Cleared before the new adapter is asked for, so a null or failing factory leaves none. Nothing
  // is initialised here; a new adapter takes effect at the next InitAudio or InitializePlugin.
  m_audioInitConfig = nullptr;
  if (metadata == nullptr)
    return;
  void* object = metadata->CreateObject("AudioInitConfig", DSP::IAudioInitConfig::GetInterfaceId(), nullptr);
  if (object != nullptr)
    m_audioInitConfig = new CInitConfigItem(static_cast<DSP::IAudioInitConfig*>(object));
}

void CAudioPluginPropertyValue::DisconnectMetadata(Runtime::INamedObjectsFactory*)
{
  if (m_audioInitConfig != nullptr)
    m_audioInitConfig->Release();
  m_audioInitConfig = nullptr;
}

// ---------------------------------------------------------------------------
// The state lock

DataModel::IObjectStateLock* CAudioPluginPropertyValue::GetPluginStateLock() const
{
  Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  return plugin != nullptr ? plugin->GetStateLock() : nullptr;
}

void CAudioPluginPropertyValue::Lock() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  DataModel::IObjectStateLock* lock = GetPluginStateLock();
  if (lock == nullptr)
    return;
  // fetch_add returns the count before the addition: going from 0 to 1 takes the plug-in's lock,
  // from 1 to 2 does not.
  if (m_lockCount.fetch_add(1) == 0)
    lock->Lock();
}

void CAudioPluginPropertyValue::Unlock() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  DataModel::IObjectStateLock* lock = GetPluginStateLock();
  if (lock == nullptr)
    return;
  int count = m_lockCount.load();
  // A failed exchange reloads count, and a successful one leaves the old value in it. So 2 to 1
  // releases nothing, 1 to 0 releases the lock, and an extra Unlock at 0 changes nothing.
  while (count >= 1 && !m_lockCount.compare_exchange_weak(count, count - 1))
  {
  }
  if (count == 1)
    lock->Unlock();
}

// ---------------------------------------------------------------------------
// The option keys

bool CAudioPluginPropertyValue::WriteOptions(Serialization::IWriteDataStream& stream) const
{
  bool written = stream.WriteObject("ioMap", m_ioMap);
  // The write stands before the && so that it runs even when an earlier key failed; the other way
  // round, one failure would skip the remaining keys.
  written = stream.WriteDouble("oversamplingRatio", m_oversamplingRatio) && written;
  written = stream.WriteInt("oversamplingQuality", m_oversamplingQuality) && written;
  // The offline keys are left out at 0.0 and -1, the values ReadOptions falls back to in a full
  // stream. The defaults in both places must stay the same.
  if (m_offRatio != 0.0)
    written = stream.WriteDouble("offRatio", m_offRatio) && written;
  if (m_offQuality != -1)
    written = stream.WriteInt("offQuality", m_offQuality) && written;
  written = stream.WriteBool("infiniteTail", m_infiniteTail) && written;
  written = stream.WriteInt("latency", m_latency) && written;
  return written;
}

bool CAudioPluginPropertyValue::ReadOptions(const Serialization::IReadDataStream& stream)
{
  using Stream = Serialization::IReadDataStream;
  // Read into a copy, so the old map is still there to compare with.
  DSP::CProcessorIOMap map(m_ioMap);
  if (!stream.ReadObject("ioMap", map) && !stream.IsIncremental())
    map = DSP::CProcessorIOMap();
  const bool mapChanged = map != m_ioMap;
  if (mapChanged)
    m_ioMap = map;

  const double ratio = ReadOr<double>(stream, &Stream::ReadDouble, "oversamplingRatio", m_oversamplingRatio, 1.0);
  const int quality = ReadOr<int>(stream, &Stream::ReadInt, "oversamplingQuality", m_oversamplingQuality, 1);
  const double offRatio = ReadOr<double>(stream, &Stream::ReadDouble, "offRatio", m_offRatio, 0.0);
  const int offQuality = ReadOr<int>(stream, &Stream::ReadInt, "offQuality", m_offQuality, -1);
  // Compared before the fields are overwritten, or a change could no longer be seen.
  const bool oversamplingChanged = ratio != m_oversamplingRatio || quality != m_oversamplingQuality ||
                                   offRatio != m_offRatio || offQuality != m_offQuality;
  m_oversamplingRatio = ratio;
  m_oversamplingQuality = quality;
  m_offRatio = offRatio;
  m_offQuality = offQuality;

  m_infiniteTail = ReadOr<bool>(stream, &Stream::ReadBool, "infiniteTail", m_infiniteTail, false);
  m_latency = ReadOr<int>(stream, &Stream::ReadInt, "latency", m_latency, -1);
  // The tail and latency options are stored but not reported, so a change in them alone answers
  // false.
  return mapChanged || oversamplingChanged;
}

} // namespace Korva::Audio::PluginHost
