#pragma once

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/Plugin/MIDI/IConstMIDICCMessage.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

namespace Korva::Audio::Plugin {

// A last-message record whose events fire on the thread that stores. The
// plug-in's own record, stored on the audio thread, is the realtime one
// (CRealtimeMIDICCMessage.h); this one serves the copies other threads keep.
class CMIDICCMessage : public virtual IMIDICCMessage
{
public:
  CMIDICCMessage() = default;
  ~CMIDICCMessage() override = default;

  const MIDI::IConstMIDIEvent& GetEvent() const override { return m_event; }
  int GetType() const override;
  int GetChannel() const override;
  int GetNumber() const override;
  Core::IEventProvider& GetChangedEvent() override { return m_changedEvent; }
  Core::IEventProvider& GetReceivedEvent() override { return m_receivedEvent; }

  void SetEvent(const MIDI::IConstMIDIEvent& event) override { SetEvent(event, false); }
  void SetType(int kind) override;
  void SetChannel(int channel) override;
  void SetNumber(int number) override;
  void CopyFrom(const IConstMIDICCMessage& message, bool force) override { SetEvent(message.GetEvent(), force); }

  // Stores a copy when force is set or the message bytes differ (time and
  // port are not compared), firing the changed event; the received event
  // fires in every case.
  void SetEvent(const MIDI::IConstMIDIEvent& event, bool force);

protected:
  // The event as last stored, without notification (for the timer proxy).
  MIDI::CMIDIEvent& GetStoredEvent() { return m_event; }
  // Fires the changed event when changed is set, then the received event.
  void Changed(bool changed);

private:

  MIDI::CMIDIEvent m_event;
  System::CMTEventProvider m_changedEvent;
  System::CMTEventProvider m_receivedEvent;
};

} // namespace Korva::Audio::Plugin
