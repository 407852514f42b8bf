/*
 * Lets a parameter's CC setting or an action trigger be set up from incoming MIDI. The base
 * listens to the message's changed event from construction to destruction and drops notifications
 * while disabled; otherwise it passes the message to the derived Learn. That method rejects
 * messages it cannot use, then writes channel, type and number into the setting it was given.
 */
#include "Korva/Audio/Plugin/MIDI/CMIDILearner.h"

#include "Korva/Audio/MIDI/MIDIMessage.h"

namespace Korva::Audio::Plugin {

CMIDILearnerBase::CMIDILearnerBase(IConstMIDICCMessage& message, bool once)
    : m_once(once), m_message(message), m_listener(this, &CMIDILearnerBase::OnMessageChanged)
{
  // Registration happens before the derived constructor body runs, but m_enabled is still false,
  // so a notification arriving now returns before the pure virtual Learn.
  m_message.GetChangedEvent().AddListener(m_listener);
}

CMIDILearnerBase::~CMIDILearnerBase()
{
  m_message.GetChangedEvent().RemoveListener(&m_listener);
}

void CMIDILearnerBase::SetEnabled(bool enabled)
{
  if (enabled == m_enabled)
    return;
  m_enabled = enabled;
  m_enabledChangedEvent.Notify();
}

void CMIDILearnerBase::OnMessageChanged()
{
  if (!m_enabled)
    return;
  Learn(m_message);
  // This comes after Learn, so listeners of the enabled event find the setting already filled, and
  // goes through SetEnabled so that they are told.
  if (m_once)
    SetEnabled(false);
}

CMIDILearner::CMIDILearner(IConstMIDICCMessage& message, IMIDICCSetting& setting, bool once)
    : CMIDILearnerBase(message, once), m_setting(setting)
{}

namespace {
// A note, a controller or a key pressure cut short before its first data
// byte (a host can hand over such an event) names no number: it teaches
// nothing rather than number -1.
bool LacksItsNumber(const IConstMIDICCMessage& message)
{
  const int type = message.GetType();
  // Pitch bend and channel pressure pass whatever their number, as Learn writes 0 for them.
  return (type == MIDI::kNoteOn || type == MIDI::kControlChange || type == MIDI::kPolyPressure) &&
         message.GetNumber() < 0;
}
} // namespace

void CMIDILearner::Learn(const IConstMIDICCMessage& message)
{
  if (LacksItsNumber(message))
    return;
  const int channel = message.GetChannel();
  const int number = message.GetNumber();
  switch (message.GetType())
  {
  case MIDI::kNoteOn:
    m_setting.SetChannel(channel);
    // A setting already on one of the two note types keeps it and takes only the new channel and
    // number; any other type becomes velocity.
    if (m_setting.GetType() != IMIDICCSetting::kNoteOnOff && m_setting.GetType() != IMIDICCSetting::kNote)
      m_setting.SetType(IMIDICCSetting::kVelocity);
    m_setting.SetNumber(number);
    break;
  case MIDI::kControlChange:
    m_setting.SetChannel(channel);
    if (m_setting.GetType() == IMIDICCSetting::kCC14Bit)
      m_setting.SetNumber(number > 31 ? number - 32 : number);
    else
    {
      m_setting.SetType(IMIDICCSetting::kCC);
      m_setting.SetNumber(number);
    }
    break;
  case MIDI::kPitchBend:
    m_setting.SetChannel(channel);
    m_setting.SetNumber(0);
    m_setting.SetType(IMIDICCSetting::kPitchBend);
    break;
  case MIDI::kPolyPressure:
    m_setting.SetChannel(channel);
    m_setting.SetType(IMIDICCSetting::kPolyTouch);
    m_setting.SetNumber(number);
    break;
  case MIDI::kChannelPressure:
    m_setting.SetChannel(channel);
    m_setting.SetNumber(0);
    m_setting.SetType(IMIDICCSetting::kChannelTouch);
    break;
  default: break;
  }
}

CMIDITriggerLearner::CMIDITriggerLearner(IConstMIDICCMessage& message, IMIDIActionTriggerSetting& setting, bool once)
    : CMIDILearnerBase(message, once), m_setting(setting)
{}

void CMIDITriggerLearner::Learn(const IConstMIDICCMessage& message)
{
  const int type = message.GetType();
  if ((type != MIDI::kNoteOn && type != MIDI::kControlChange) || LacksItsNumber(message))
    return;
  m_setting.SetChannel(message.GetChannel());
  m_setting.SetType(type == MIDI::kNoteOn ? IMIDIActionTriggerSetting::kNoteOn : IMIDIActionTriggerSetting::kCC);
  m_setting.SetNumber(message.GetNumber());
}

} // namespace Korva::Audio::Plugin
