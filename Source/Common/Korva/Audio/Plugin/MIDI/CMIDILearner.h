#pragma once

#include "Korva/Audio/Plugin/MIDI/IConstMIDICCMessage.h"
#include "Korva/Audio/Plugin/MIDI/IMIDIActionTriggerSetting.h"
#include "Korva/Audio/Plugin/MIDI/IMIDICCSetting.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/IEnable.h"
#include "Korva/Core/Events/TCommand.h"

namespace Korva::Audio::Plugin {

// Shared part of the learners: watches a last-message record (in practice a
// timer proxy, so learning runs on the proxy's timer thread) and, while
// enabled, hands each new message to the derived learner. A learner created
// "once" disables itself after the first message it sees, learnt or not.
// Destroy it before the message it watches and the setting it fills.
class CMIDILearnerBase : public virtual Core::IEnable
{
public:
  CMIDILearnerBase(const CMIDILearnerBase&) = delete;
  CMIDILearnerBase& operator=(const CMIDILearnerBase&) = delete;
  ~CMIDILearnerBase() override;

  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChangedEvent; }
  void SetEnabled(bool enabled) override;

protected:
  CMIDILearnerBase(IConstMIDICCMessage& message, bool once);
  virtual void Learn(const IConstMIDICCMessage& message) = 0;

private:
  void OnMessageChanged();

  bool m_once;
  IConstMIDICCMessage& m_message;
  Core::TCommand<CMIDILearnerBase> m_listener;
  bool m_enabled = false;
  Core::CEventProvider m_enabledChangedEvent;
};

// Fills a parameter's CC setting from the next message.
class CMIDILearner : public CMIDILearnerBase
{
public:
  CMIDILearner(IConstMIDICCMessage& message, IMIDICCSetting& setting, bool once);

protected:
  void Learn(const IConstMIDICCMessage& message) override;

private:
  IMIDICCSetting& m_setting;
};

// Fills an action trigger from the next note-on or control change.
class CMIDITriggerLearner : public CMIDILearnerBase
{
public:
  CMIDITriggerLearner(IConstMIDICCMessage& message, IMIDIActionTriggerSetting& setting, bool once);

protected:
  void Learn(const IConstMIDICCMessage& message) override;

private:
  IMIDIActionTriggerSetting& m_setting;
};

} // namespace Korva::Audio::Plugin
