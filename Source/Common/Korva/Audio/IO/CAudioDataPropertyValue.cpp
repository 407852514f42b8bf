/*
 * Keeps audio data as a property value in two forms. The first shares its data through counted
 * holders: loaded data enters by the constructor or DeSerializeFrom, and UpdateResampled then
 * decides whether m_current points at it or at a copy converted to m_sampleRate. GetInterface and
 * IsEqual work on m_current, while SerializeTo writes the loaded data. The second form embeds its
 * data and turns into the first when cloned.
 */
#include <Korva/Audio/IO/CAudioDataPropertyValue.h>

#include <Korva/Audio/DSP/Streams/AudioStreamFunctions.h>
#include <Korva/Audio/IO/AudioDataSerialization.h>
#include <Korva/Audio/IO/AudioFiles.h>
#include <Korva/Runtime/TObjectFactory.h>

#include <cmath>
#include <cstring>

namespace Korva::Audio {
namespace {

// The initialisers run for their effect, the registration of a factory; the bools themselves are
// not read.
[[maybe_unused]] const bool s_valueRegistered =
  Runtime::RegisterStaticObjectFactory<CAudioDataPropertyValue, DataModel::Objects::IDynamicPropertyValue>();
[[maybe_unused]] const bool s_dspValueRegistered =
  Runtime::RegisterStaticObjectFactory<CDSPAudioDataPropertyValue, DataModel::Objects::IDynamicPropertyValue>();

// Ids are compared by content, so equal ids at different addresses match; a null id matches
// nothing.
bool Is(const char* interfaceId, const char* id) { return interfaceId != nullptr && std::strcmp(interfaceId, id) == 0; }

IAudioData* DataOf(AudioDataHolder* holder) { return holder != nullptr ? holder->operator->() : nullptr; }

bool SameAudio(const IAudioData& a, const IAudioData& b)
{
  // The rate and the count are compared first, so samples are only looked at when both agree.
  return a.GetSampleRate() == b.GetSampleRate() && a.GetSamplesCount() == b.GetSamplesCount() &&
         DSP::StreamsEqual(a.GetStreams(), b.GetStreams(), -1);
}

} // namespace

// ---- CAudioDataPropertyValue -------------------------------------------------

CAudioDataPropertyValue::CAudioDataPropertyValue(IAudioData* data, bool autoResample) : m_autoResample(autoResample)
{
  if (data != nullptr)
  {
    SetLoaded(data);
    m_sampleRate = data->GetSampleRate();
  }
}

CAudioDataPropertyValue::~CAudioDataPropertyValue() { ReleaseHolders(); }

void CAudioDataPropertyValue::ReleaseHolders()
{
  // Release gives up this value's share only: clones that hold the same data keep it alive.
  // m_current has no count of its own, so it must be cleared together with the holders.
  if (m_loaded != nullptr)
    m_loaded->Release();
  if (m_resampled != nullptr)
    m_resampled->Release();
  m_loaded = nullptr;
  m_resampled = nullptr;
  m_current = nullptr;
}

void CAudioDataPropertyValue::SetLoaded(IAudioData* data)
{
  // The new holder starts with count 1, which belongs to this value. The old pointer is
  // overwritten without a Release, so m_loaded must be null here: callers are the constructor and
  // DeSerializeFrom after ReleaseHolders.
  m_loaded = new AudioDataHolder(data);
  m_current = data;
}

const IAudioData* CAudioDataPropertyValue::GetLoaded() const { return DataOf(m_loaded); }

const void* CAudioDataPropertyValue::GetInterface(const char* interfaceId) const
{
  if (Is(interfaceId, GetClassId()))
    return static_cast<const CAudioDataPropertyValue*>(this);
  if (Is(interfaceId, IAudioData::GetInterfaceId()))
    return m_current;
  // The cast comes before the conversion to void: ISampleRate is a virtual base, whose address can
  // differ from that of the value, and the receiver casts the pointer straight back to the
  // interface.
  if (Is(interfaceId, DSP::ISampleRate::GetInterfaceId()) && m_autoResample)
    return static_cast<const DSP::ISampleRate*>(this);
  return nullptr;
}

void* CAudioDataPropertyValue::GetInterface(const char* interfaceId)
{
  return const_cast<void*>(static_cast<const CAudioDataPropertyValue*>(this)->GetInterface(interfaceId));
}

// Copies no samples: the clone takes one more count on each holder, which its own destructor gives
// back. With 44100 Hz data converted to 48000 Hz, both values share both blocks until one of them
// changes its rate.
DataModel::Objects::IDynamicPropertyValue* CAudioDataPropertyValue::Clone() const
{
  auto* clone = new CAudioDataPropertyValue(m_autoResample);
  clone->m_loaded = m_loaded;
  clone->m_resampled = m_resampled;
  if (m_loaded != nullptr)
    m_loaded->AddRef();
  if (m_resampled != nullptr)
    m_resampled->AddRef();
  clone->m_sampleRate = m_sampleRate;
  clone->m_current = m_resampled != nullptr ? DataOf(m_resampled) : DataOf(m_loaded);
  return clone;
}

bool CAudioDataPropertyValue::IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const
{
  // Other kinds of value answer null to this class id and so compare unequal.
  const auto* value = static_cast<const CAudioDataPropertyValue*>(other.GetInterface(GetClassId()));
  if (value == nullptr)
    return false;
  // With no data on at least one side, the values are equal only when both have none.
  if (m_current == nullptr || value->m_current == nullptr)
    return m_current == value->m_current;
  // The data in use is compared, so the same file held at 44100 Hz and converted to 48000 Hz
  // counts as different.
  return SameAudio(*m_current, *value->m_current);
}

bool CAudioDataPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  (void)stream.WriteBool("autoResample", m_autoResample);
  const IAudioData* loaded = DataOf(m_loaded);
  const bool isNull = loaded == nullptr;
  bool ok = stream.WriteBool("isNull", isNull);
  // The call stands before "&& ok", so the audio is written even when writing the flag failed.
  if (!isNull)
    ok = SerializeAudioData(stream, *loaded) && ok;
  return ok;
}

bool CAudioDataPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // An incremental stream may leave a field out, so a missing flag is a failure only in a full
  // one.
  const bool resampleRead = stream.ReadBool("autoResample", m_autoResample) || stream.IsIncremental();
  IAudioData* previous = DataOf(m_loaded);
  bool isNull = previous == nullptr;
  const bool nullRead = stream.ReadBool("isNull", isNull) || stream.IsIncremental();
  IAudioData* data = nullptr;
  bool result;
  if (isNull)
    result = resampleRead && nullRead;
  else
  {
    // The previous data is handed to the reader and still belongs to m_loaded, so the holders may
    // be released only after this call.
    data = DeSerializeAudioData(stream, previous);
    result = data != nullptr;
  }
  // Runs on failure too: a read that yields no data leaves the value empty.
  ReleaseHolders();
  if (data != nullptr)
  {
    SetLoaded(data);
    // A rate already requested outlives the read. With 48000 set and 44100 Hz data read,
    // UpdateResampled makes a 48000 Hz copy; with rate 0 the value takes 44100 and needs none.
    if (m_sampleRate == 0 || !m_autoResample)
      m_sampleRate = data->GetSampleRate();
    UpdateResampled();
  }
  return result;
}

void CAudioDataPropertyValue::SetSampleRate(double sampleRate)
{
  if (sampleRate == m_sampleRate)
    return;
  m_sampleRate = sampleRate;
  // Without loaded data this only leaves the rate stored, and a later DeSerializeFrom applies it.
  UpdateResampled();
}

void CAudioDataPropertyValue::UpdateResampled()
{
  IAudioData* loaded = DataOf(m_loaded);
  if (loaded == nullptr)
    return;
  // Rate 0 means that none was requested. In both cases the loaded data serves as it is and the
  // converted copy is dropped.
  if (m_sampleRate == 0 || m_sampleRate == loaded->GetSampleRate())
  {
    if (m_resampled != nullptr)
      m_resampled->Release();
    m_resampled = nullptr;
    m_current = loaded;
    return;
  }
  IAudioData* resampled = DataOf(m_resampled);
  if (resampled != nullptr && resampled->GetSampleRate() == m_sampleRate)
  {
    m_current = resampled;
    return;
  }
  // Clones that shared the old copy keep it; this value makes its own.
  if (m_resampled != nullptr)
    m_resampled->Release();
  // Converts from the loaded data rather than from the former copy, so losses do not add up over
  // several rate changes. The new holder then owns the result.
  m_current = ResampleAudioData(*loaded, 1, m_sampleRate);
  m_resampled = new AudioDataHolder(m_current);
}

// ---- CDSPAudioDataPropertyValue ----------------------------------------------

const void* CDSPAudioDataPropertyValue::GetInterface(const char* interfaceId) const
{
  if (Is(interfaceId, GetClassId()))
    return static_cast<const CDSPAudioDataPropertyValue*>(this);
  // Points into this value, so the pointer is good only as long as the value lives.
  if (Is(interfaceId, IAudioData::GetInterfaceId()))
    return static_cast<const IAudioData*>(&m_data);
  return nullptr;
}

void* CDSPAudioDataPropertyValue::GetInterface(const char* interfaceId)
{
  return const_cast<void*>(static_cast<const CDSPAudioDataPropertyValue*>(this)->GetInterface(interfaceId));
}

// The cast to IAudioData picks the constructor that copies all samples; the plain CAudioData copy
// would go on viewing memory that no stream owns.
DataModel::Objects::IDynamicPropertyValue* CDSPAudioDataPropertyValue::Clone() const
{
  // A planar copy: the embedded data may view memory of its producer, which
  // the clone could outlive.
  return new CAudioDataPropertyValue(new CAudioData(static_cast<const IAudioData&>(m_data)), /*autoResample=*/true);
}

bool CDSPAudioDataPropertyValue::IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const
{
  // Asks for audio data, not for this class, so a CAudioDataPropertyValue with the same samples is
  // equal too.
  const auto* data = static_cast<const IAudioData*>(other.GetInterface(IAudioData::GetInterfaceId()));
  return data != nullptr && SameAudio(m_data, *data);
}

bool CDSPAudioDataPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  // Writes the audio fields alone, without the "autoResample" and "isNull" flags of
  // CAudioDataPropertyValue.
  return SerializeAudioData(stream, m_data);
}

} // namespace Korva::Audio
