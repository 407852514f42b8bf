#pragma once

#include "Korva/Serialization/Serializers/ISerializable.h"

namespace Korva::Audio::DSP::Filters {

// What the rotator keeps with the plug-in state: the stopped rotor's angle
// as a fraction of a turn in [0, 1), or -1 while it turns.
class CRotatorState : public virtual Serialization::ISerializable
{
public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // A complete stream without "position" reads as -1 and fails; an
  // incremental one keeps the position.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  double position = -1.0;
};

} // namespace Korva::Audio::DSP::Filters
