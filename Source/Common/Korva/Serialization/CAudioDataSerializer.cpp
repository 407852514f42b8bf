/*
 * Moves audio data between m_data and a data stream; writing fails when nothing is held, and
 * reading deletes the held object before taking the new one.
 */
#include <Korva/Serialization/CAudioDataSerializer.h>

#include <Korva/Serialization/AudioDataSerialization.h>

namespace Korva::Audio {

bool CAudioDataSerializer::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return m_data != nullptr && SerializeAudioData(stream, *m_data);
}

bool CAudioDataSerializer::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  delete m_data;
  m_data = DeSerializeAudioData(stream, nullptr);
  return m_data != nullptr;
}

} // namespace Korva::Audio
