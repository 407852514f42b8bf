#pragma once

#include "Korva/Audio/DSP/Streams/IAudioStream.h"
#include "Korva/Containers/IConstVector.h"

namespace Korva::Audio::MIDI {
class IConstMIDIEvent;
class IMIDITarget;
class ITransportInfo;
} // namespace Korva::Audio::MIDI

namespace Korva::Audio::DSP {

class IConstFilterPropertiesVariations;

// One block as every driver hands it to a filter. Drivers that pass a block
// on hand over a copy with only the fields they change replaced.
struct FilterProcessRecord
{
  IAudioStreams* inputs = nullptr;
  IAudioStreams* outputs = nullptr;
  int samplesCount = 0;
  // The property values at the start and the end of the block and their
  // per-sample variations; null when nothing changes.
  const IConstFilterPropertiesVariations* variations = nullptr;
  // Each event's time is its sample offset in the block.
  const Containers::IConstVector<MIDI::IConstMIDIEvent>* midiInput = nullptr;
  MIDI::IMIDITarget* midiOutput = nullptr;
  MIDI::IMIDITarget* midiQueue = nullptr;
  const MIDI::ITransportInfo* transport = nullptr;
  // Passed on unchanged by composite filters; the standalone engine sets -1.
  int hostValue = 0;
  bool offline = false;
};

} // namespace Korva::Audio::DSP
