#pragma once

#include <cstdint>

#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::Audio::Plugin {

// The MIDI message that fires one action (next or previous preset or bank).
// Setters store any value without checks and fire when it differs.
class IMIDIActionTriggerSetting
{
public:
  enum EEventTrigger : int32_t
  {
    kCC = 0,
    kNoteOn = 1,
  };

  virtual void SetMIDIEnabled(bool enabled) = 0;
  virtual bool IsMIDIEnabled() const = 0;
  virtual EEventTrigger GetType() const = 0;
  virtual void SetType(EEventTrigger type) = 0;
  virtual int32_t GetChannel() const = 0;
  virtual void SetChannel(int32_t channel) = 0;
  virtual int32_t GetNumber() const = 0;
  virtual void SetNumber(int32_t number) = 0;
  virtual Core::IEventProvider& GetChangedEvent() = 0;
  virtual ~IMIDIActionTriggerSetting() = default;
};

} // namespace Korva::Audio::Plugin
