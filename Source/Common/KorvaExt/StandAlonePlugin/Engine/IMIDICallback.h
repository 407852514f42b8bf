#pragma once

#include "Korva/Audio/MIDI/IConstMIDIEvent.h"
#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Korva/Containers/IConstVector.h"

namespace KorvaExt::StandAlonePlugin {
class CTransportInfo;

// The engine's MIDI hooks, called by the I/O callback on the audio thread
// once per block with the callback's lock held, so they may change the
// transport they are given: they allocate nothing and wait for no lock.
class IMIDICallback
{
public:
  // Before the plug-in runs. Events sorted by time, in samples from the block
  // start, never negative; inputTime is the block's input time in seconds of
  // the session's clock.
  virtual void ProcessMIDIInput(CTransportInfo& transport, double inputTime,
                                const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>& events,
                                int frames) = 0;
  // After the plug-in ran: what the engine sends (clock, time code).
  virtual void ProcessMIDIOutput(const CTransportInfo& transport, Korva::Audio::MIDI::IMIDITarget& output,
                                 int frames) = 0;
  virtual ~IMIDICallback() = default;
};
} // namespace KorvaExt::StandAlonePlugin
