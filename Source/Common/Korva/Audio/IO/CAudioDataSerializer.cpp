/*
 * Passes one held block of audio data to and from the shared audio serialization functions.
 */
#include <Korva/Audio/IO/CAudioDataSerializer.h>

#include <Korva/Audio/IO/AudioDataSerialization.h>

namespace Korva::Audio {

bool CAudioDataSerializer::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return m_data != nullptr && SerializeAudioData(stream, *m_data);
}

bool CAudioDataSerializer::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // The old data is gone before the read, so null is passed as the previous data.
  delete m_data;
  m_data = DeSerializeAudioData(stream, nullptr);
  return m_data != nullptr;
}

} // namespace Korva::Audio
