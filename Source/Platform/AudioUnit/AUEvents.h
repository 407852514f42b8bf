#pragma once

// The toolbox's parameter events (value changes and gestures) as the
// wrapper sends them with AUEventListenerNotify, and the listeners a host
// registers to hear them. Listeners are called on the sender's thread.

#include "Platform/AudioUnit/AudioUnitTypes.h"

namespace AU {

enum AudioUnitEventType : uint32_t
{
  kAudioUnitEvent_ParameterValueChange = 0,
  kAudioUnitEvent_BeginParameterChangeGesture = 1,
  kAudioUnitEvent_EndParameterChangeGesture = 2,
};

struct AudioUnitParameter
{
  AudioUnit mAudioUnit = nullptr;
  AudioUnitParameterID mParameterID = 0;
  AudioUnitScope mScope = 0;
  AudioUnitElement mElement = 0;
};

struct AudioUnitEvent
{
  AudioUnitEventType mEventType = kAudioUnitEvent_ParameterValueChange;
  AudioUnitParameter mParameter;
};

using AUEventListenerProc = void (*)(void* userData, const AudioUnitEvent& event, float value);

// Registers or removes a listener of every unit's events.
void AUEventListenerAdd(AUEventListenerProc proc, void* userData);
void AUEventListenerRemove(AUEventListenerProc proc, void* userData);
// Tells every listener; the value is the parameter's current stored value.
OSStatus AUEventListenerNotify(const AudioUnitEvent& event);

// The parameter storage of a unit, as the toolbox's functions reach it.
OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                               AudioUnitParameterValue value, uint32_t bufferOffset);
OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                               AudioUnitParameterValue* value);

} // namespace AU
