#pragma once

#include "Korva/Audio/MIDI/IConstMIDIEvent.h"
#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::Audio::Plugin {

// The last MIDI message the plug-in handled, read-only.
class IConstMIDICCMessage
{
public:
  virtual const MIDI::IConstMIDIEvent& GetEvent() const = 0;
  // The message kind (MIDI::EMessageType).
  virtual int GetType() const = 0;
  // 1 to 16 for a channel message, 0 otherwise.
  virtual int GetChannel() const = 0;
  // The first data byte (seven bits), -1 when the event is shorter than two bytes.
  virtual int GetNumber() const = 0;
  // Fires when the stored message changes (or on a forced store).
  virtual Core::IEventProvider& GetChangedEvent() = 0;
  // Fires on every store.
  virtual Core::IEventProvider& GetReceivedEvent() = 0;
  // A record stored on the audio thread fires its events only here, on the
  // calling thread (never the audio thread), for what was stored since the
  // last call; true when something was. Records that fire as they store
  // have nothing to deliver.
  virtual bool DeliverStored() { return false; }
  virtual ~IConstMIDICCMessage() = default;
};

// Every setter fires the received event; the changed event fires only when
// the stored message changes.
class IMIDICCMessage : public virtual IConstMIDICCMessage
{
public:
  virtual void SetEvent(const MIDI::IConstMIDIEvent& event) = 0;
  virtual void SetType(int kind) = 0;
  virtual void SetChannel(int channel) = 0;
  virtual void SetNumber(int number) = 0;
  virtual void CopyFrom(const IConstMIDICCMessage& message, bool force) = 0;
};

} // namespace Korva::Audio::Plugin
