#pragma once

#include <Korva/Audio/DSP/Buffers/IAudioData.h>
#include <Korva/Serialization/Serializers/ISerializable.h>

namespace Korva::Audio {

// Makes one block of audio data a serializable value (the payload of the
// network audio messages). It does not own what it holds: reading replaces
// the held data by the data read, destroying the previous one, and the user
// takes the result with GetAudioData.
class CAudioDataSerializer : public virtual Serialization::ISerializable
{
public:
  explicit CAudioDataSerializer(IAudioData* data = nullptr) : m_data(data) {}

  IAudioData* GetAudioData() const { return m_data; }
  void SetAudioData(IAudioData* data) { m_data = data; }

  // False when no audio data is held.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Destroys the held data and holds what the level yields; false (holding
  // nothing) when the level holds no readable audio data.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

private:
  IAudioData* m_data;
};

} // namespace Korva::Audio
