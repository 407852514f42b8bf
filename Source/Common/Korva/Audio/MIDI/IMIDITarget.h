#pragma once

#include "Korva/Audio/MIDI/IConstMIDIEvent.h"
#include "Korva/Containers/IConstVector.h"

namespace Korva::Audio::MIDI {

// Where a producer (a host, a device session, a router node, a generator, the
// network link, an effect) hands its MIDI events on. Each call answers whether
// the events were taken; a target copies what it keeps, so the events belong
// to the caller again when the call returns.
class IMIDITarget
{
public:
  virtual bool AddEvent(const IConstMIDIEvent& event) = 0;
  virtual bool AddEvents(const Containers::IConstVector<IConstMIDIEvent>& events) = 0;
  virtual ~IMIDITarget() = default;
};

} // namespace Korva::Audio::MIDI
