/*
 * Samples held audio data at a position for curve drawing, and saves or loads that data through
 * one format shared by all curves. m_data is what Evaluate reads, and m_holder decides who frees
 * it: with a holder the curve gives back its reference, without one it deletes the data.
 * SetDataHolder, SetData, DeSerializeFrom and the destructor pass through ReleaseHeld, so the two
 * pointers change together.
 */
#include "Korva/Audio/DSP/Buffers/CAudioDataCurve.h"

#include "Korva/Audio/DSP/Streams/IAudioStream.h"
#include "Korva/Runtime/TObjectFactory.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Korva::Audio {

namespace {

std::atomic<const IAudioDataFormat*> s_format{nullptr};

IAudioData* DataOf(CAudioDataCurve::Holder* holder)
{
  if (holder == nullptr || holder->Get() == nullptr)
    return nullptr;
  return static_cast<IAudioData*>(holder->Get()->GetInterface(IAudioData::GetInterfaceId()));
}

} // namespace

void CAudioDataCurve::SetAudioDataFormat(const IAudioDataFormat* format)
{
  s_format.store(format);
}

const IAudioDataFormat* CAudioDataCurve::GetAudioDataFormat()
{
  return s_format.load();
}

CAudioDataCurve::~CAudioDataCurve()
{
  ReleaseHeld();
}

void CAudioDataCurve::ReleaseHeld()
{
  if (m_holder != nullptr)
    m_holder->Release();
  else
    delete m_data;
  m_holder = nullptr;
  m_data = nullptr;
}

void CAudioDataCurve::SetDataHolder(Holder* holder)
{
  // The new reference is taken first: the holder may be the one held.
  if (holder != nullptr)
    holder->AddRef();
  ReleaseHeld();
  m_holder = holder;
  m_data = DataOf(holder);
}

void CAudioDataCurve::SetData(IAudioData* data)
{
  // Storing the owned pointer again would otherwise delete the data just before keeping it.
  if (data == m_data && m_holder == nullptr)
    return;
  ReleaseHeld();
  m_data = data;
}

double CAudioDataCurve::Evaluate(double position) const
{
  if (m_data == nullptr)
    return 0;
  int64_t count = int64_t(std::min<uint64_t>(m_data->GetSamplesCount(), uint64_t(INT64_MAX)));
  if (m_samplesLimit >= 0 && m_samplesLimit < count)
    count = m_samplesLimit;
  if (count <= 0)
    return 0;
  // Clamped in double first: a huge or NaN position must not overflow the
  // integer conversion.
  const double scaled = std::trunc(double(count) * position);
  // With 1000 samples, position 0.25 reads index 250, and position 1 gives 1000, which is clamped
  // to 999. NaN fails the comparison with 0 and reads index 0.
  const int64_t index = !(scaled > 0) ? 0 : scaled >= double(count - 1) ? count - 1 : int64_t(scaled);

  const auto& streams = m_data->GetStreams();
  const int streamsCount = streams.GetCount();
  double sum = 0;
  for (int i = 0; i < streamsCount; ++i)
  {
    const DSP::IAudioStream* stream = streams.GetAt(i);
    const float* samples = stream != nullptr ? stream->GetReadData() : nullptr;
    if (samples == nullptr)
      continue;
    // A stream shorter than the data reads nothing past its end.
    if (stream->GetStride() != 0 && index >= stream->GetSize())
      continue;
    // With a stride of 0 the index drops out, so the first sample stands for the whole stream.
    sum += samples[index * stream->GetStride()];
  }
  // Streams passed over above still count in the divisor: 0.8 in one of two streams gives 0.4.
  return streamsCount >= 2 ? sum / streamsCount : sum;
}

Math::IFunction* CAudioDataCurve::Clone() const
{
  auto* clone = new CAudioDataCurve();
  clone->m_samplesLimit = m_samplesLimit;
  if (m_holder != nullptr)
    clone->SetDataHolder(m_holder);
  return clone;
}

bool CAudioDataCurve::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  const bool isNull = m_data == nullptr;
  const bool flagWritten = stream.WriteBool("isNull", isNull);
  if (isNull)
    return flagWritten;
  const IAudioDataFormat* format = GetAudioDataFormat();
  const bool dataWritten = format != nullptr && format->Write(stream, *m_data);
  return flagWritten && dataWritten;
}

bool CAudioDataCurve::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  bool isNull = m_data == nullptr;
  // An incremental stream may fail to give the flag without this being an error; isNull starts
  // from the present state for that case.
  bool result = stream.ReadBool("isNull", isNull) || stream.IsIncremental();
  IAudioData* read = nullptr;
  if (!isNull)
  {
    const IAudioDataFormat* format = GetAudioDataFormat();
    read = format != nullptr ? format->Read(stream, stream.IsIncremental() ? m_data : nullptr) : nullptr;
    result = read != nullptr;
  }
  // Released only after reading, because an incremental read is handed the present data.
  ReleaseHeld();
  m_data = read;
  return result;
}

namespace {
[[maybe_unused]] const bool s_registered = Runtime::RegisterStaticObjectFactory<CAudioDataCurve, Math::IFunction>();
} // namespace

} // namespace Korva::Audio
