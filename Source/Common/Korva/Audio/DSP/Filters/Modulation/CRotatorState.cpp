/*
 * Saves and restores the rotator's position as one named double, under the same key in both
 * directions.
 */
#include "Korva/Audio/DSP/Filters/Modulation/CRotatorState.h"

#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

namespace Korva::Audio::DSP::Filters {

bool CRotatorState::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return stream.WriteDouble("position", position);
}

bool CRotatorState::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  if (stream.ReadDouble("position", position))
    return true;
  if (stream.IsIncremental())
    return true;
  // Reset before failing, so that a caller who ignores the result does not keep an earlier angle.
  position = -1.0;
  return false;
}

} // namespace Korva::Audio::DSP::Filters
