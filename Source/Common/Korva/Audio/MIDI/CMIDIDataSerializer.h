#pragma once

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

namespace Korva::Audio::MIDI {

// Writes the events of a buffer into a data stream and reads them back: the
// MIDI payload of the network link. Two values: "count" (the number of
// events) and "events", a block of one 12-byte record per event in the
// buffer's stored order (the four data bytes as stored, then the time as a
// little-endian IEEE 754 double). Sizes and ports are not carried: a read
// event has size 3, or 4 when its first three bytes are System Exclusive
// data, and port -1.
class CMIDIDataSerializer : public virtual Serialization::ISerializable
{
public:
  static constexpr int kRecordSize = 12;

  // The buffer is not owned and must outlive the serializer.
  explicit CMIDIDataSerializer(CBufferMIDITarget& buffer) : m_buffer(buffer) {}
  ~CMIDIDataSerializer() override = default;

  // Every stored event, whatever limit the buffer's read view has. With no
  // events only "count" is written.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Replaces the buffer's events. Fails on a missing "count", a negative
  // count, a missing "events" block after a count above 0, and a block that
  // does not hold whole records; the buffer is left empty then. A count
  // above the records the block holds reads only those records, so the
  // count never sizes anything.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

private:
  CBufferMIDITarget& m_buffer;
};

} // namespace Korva::Audio::MIDI
