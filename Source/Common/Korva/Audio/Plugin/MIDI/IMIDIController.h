/*
 * Declares the access point through which other code reads and changes a plug-in's MIDI set-up; it
 * holds no state and every member but the destructor is pure virtual. Callers get references to
 * the settings, triggers and last message, change them in place, and can listen to the changed
 * event that each of those objects carries itself.
 */
#pragma once

#include "Korva/Audio/Plugin/MIDI/IConstMIDICCMessage.h"
#include "Korva/Audio/Plugin/MIDI/IMIDIActionTriggerSetting.h"
#include "Korva/Audio/Plugin/MIDI/IMIDICCSetting.h"
#include "Korva/Containers/IVector.h"

namespace Korva::Audio::Plugin {

// The MIDI configuration of one plug-in: a CC setting per input and output
// parameter, the four preset and bank triggers, the MIDI-out switches and
// the last handled message.
class IMIDIController
{
public:
  virtual bool GetMIDIOutForInputParamsEnabled() const = 0;
  virtual void SetMIDIOutForInputParamsEnabled(bool enabled) = 0;
  virtual bool GetMIDIOutForProgramChangeEnabled() const = 0;
  virtual void SetMIDIOutForProgramChangeEnabled(bool enabled) = 0;
  virtual bool GetMIDIOutForBankSelectEnabled() const = 0;
  virtual void SetMIDIOutForBankSelectEnabled(bool enabled) = 0;
  // Both settings lists come in a const and a writable form, so code holding a const controller
  // can read the bindings but gets no setters.
  virtual const Containers::IVector<IMIDICCSetting>& GetInputCCSettings() const = 0;
  virtual Containers::IVector<IMIDICCSetting>& GetInputCCSettings() = 0;
  virtual const Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() const = 0;
  virtual Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() = 0;
  virtual const IMIDIActionTriggerSetting& GetNextPresetTrigger() const = 0;
  virtual IMIDIActionTriggerSetting& GetNextPresetTrigger() = 0;
  virtual const IMIDIActionTriggerSetting& GetPrevPresetTrigger() const = 0;
  virtual IMIDIActionTriggerSetting& GetPrevPresetTrigger() = 0;
  virtual const IMIDIActionTriggerSetting& GetNextBankTrigger() const = 0;
  virtual IMIDIActionTriggerSetting& GetNextBankTrigger() = 0;
  virtual const IMIDIActionTriggerSetting& GetPrevBankTrigger() const = 0;
  virtual IMIDIActionTriggerSetting& GetPrevBankTrigger() = 0;
  // Has no const form: the returned type carries setters, so a const controller does not give
  // access to it.
  virtual IMIDICCMessage& GetLastMessage() = 0;
  virtual ~IMIDIController() = default;
  virtual Core::IEventProvider& GetControllerEvent() = 0;
};

} // namespace Korva::Audio::Plugin
