#pragma once

#include <cstdint>

namespace Korva::Audio::MIDI {

// Read access to one MIDI event: up to four message bytes, how many of them
// are meaningful, a time (in the processing chain the offset in samples from
// the start of the block, fractional values allowed) and a port (-1 for none).
// GetData may be null for implementations without a data store; the message
// functions treat that as an event without data.
class IConstMIDIEvent
{
public:
  virtual int GetSize() const = 0;
  virtual const uint8_t* GetData() const = 0;
  virtual double GetTime() const = 0;
  virtual int GetPort() const = 0;
  virtual ~IConstMIDIEvent() = default;
};

} // namespace Korva::Audio::MIDI
