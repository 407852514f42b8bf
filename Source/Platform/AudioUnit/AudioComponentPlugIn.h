/*
 * Fixes the contract between a host and a separately built unit: a block of function pointers, the
 * selector numbers and the method signatures. A factory returns the block, Open starts its use,
 * Lookup turns a selector into an untyped method, and Close ends its use. The compiler cannot
 * check that a selector, its signature and the function behind it agree, so a change to one has to
 * be made on both sides.
 */
#pragma once

// The audio component plug-in interface through which a host reaches a unit:
// the block a factory function returns (open, close, the selector lookup),
// the selectors, and the typed signature of each method the lookup hands
// out (the host casts the returned method to the selector's signature).
// Each method's first argument is the block itself.

#include "Platform/AudioUnit/AudioUnitTypes.h"

namespace AU {

using AudioComponentInstance = void*;
using AudioComponentMethod = void (*)();

// The order and types of these members are a binary layout: a loaded executable fills in the block
// and the host reads it, so moving a member breaks units built before the change.
struct AudioComponentPlugInInterface
{
  // The component list passes the block itself as the instance too. After a result other than
  // noErr it calls Close at once, so Close has to cope with a block whose Open failed.
  OSStatus (*Open)(void* self, AudioComponentInstance instance) = nullptr;
  OSStatus (*Close)(void* self) = nullptr;
  // Gets no block, so it is not told which instance asks. A null result means the unit lacks the
  // method, and the parameter functions test for that before they call.
  AudioComponentMethod (*Lookup)(int16_t selector) = nullptr;
  void* reserved = nullptr;
};

// A bundle's factory function ("AudioUnitPlugFactoryEntry").
using AudioComponentFactoryFunction = AudioComponentPlugInInterface* (*)(const AudioComponentDescription* description);

// The values are written out, gaps included (7 is followed by 9, 18 by 257), because both sides
// exchange the bare number; renumbering would make a lookup return a method of another signature.
// The underlying type is that of Lookup's argument.
enum ESelector : int16_t
{
  kAudioUnitInitializeSelect = 1,
  kAudioUnitUninitializeSelect = 2,
  kAudioUnitGetPropertyInfoSelect = 3,
  kAudioUnitGetPropertySelect = 4,
  kAudioUnitSetPropertySelect = 5,
  kAudioUnitGetParameterSelect = 6,
  kAudioUnitSetParameterSelect = 7,
  kAudioUnitResetSelect = 9,
  kAudioUnitAddPropertyListenerSelect = 10,
  // Takes the same arguments as selector 10; its method type is an alias of that one.
  kAudioUnitRemovePropertyListenerSelect = 11,
  kAudioUnitRenderSelect = 14,
  kAudioUnitAddRenderNotifySelect = 15,
  kAudioUnitRemoveRenderNotifySelect = 16,
  kAudioUnitScheduleParametersSelect = 17,
  kAudioUnitRemovePropertyListenerWithUserDataSelect = 18,
  kMusicDeviceMIDIEventSelect = 257,
  kMusicDeviceSysExSelect = 258,
  kMusicDevicePrepareInstrumentSelect = 259,
  kMusicDeviceReleaseInstrumentSelect = 260,
  kMusicDeviceStartNoteSelect = 261,
  kMusicDeviceStopNoteSelect = 262,
};

// The methods' signatures, by selector.
using AUInitializeMethod = OSStatus (*)(void* self);
using AUUninitializeMethod = OSStatus (*)(void* self);
using AUGetPropertyInfoMethod = OSStatus (*)(void* self, AudioUnitPropertyID id, AudioUnitScope scope,
                                             AudioUnitElement element, uint32_t* size, bool* writable);
using AUGetPropertyMethod = OSStatus (*)(void* self, AudioUnitPropertyID id, AudioUnitScope scope,
                                         AudioUnitElement element, void* data, uint32_t* size);
using AUSetPropertyMethod = OSStatus (*)(void* self, AudioUnitPropertyID id, AudioUnitScope scope,
                                         AudioUnitElement element, const void* data, uint32_t size);
using AUGetParameterMethod = OSStatus (*)(void* self, AudioUnitParameterID id, AudioUnitScope scope,
                                          AudioUnitElement element, AudioUnitParameterValue* value);
using AUSetParameterMethod = OSStatus (*)(void* self, AudioUnitParameterID id, AudioUnitScope scope,
                                          AudioUnitElement element, AudioUnitParameterValue value, uint32_t offset);
using AUResetMethod = OSStatus (*)(void* self, AudioUnitScope scope, AudioUnitElement element);
using AUAddPropertyListenerMethod = OSStatus (*)(void* self, AudioUnitPropertyID id,
                                                 AudioUnitPropertyListenerProc proc, void* userData);
using AURemovePropertyListenerMethod = AUAddPropertyListenerMethod;
using AURenderMethod = OSStatus (*)(void* self, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp,
                                    uint32_t bus, uint32_t frames, AudioBufferList* data);
using MusicDeviceMIDIEventMethod = OSStatus (*)(void* self, uint32_t status, uint32_t data1, uint32_t data2,
                                                uint32_t offsetFrames);
using MusicDeviceSysExMethod = OSStatus (*)(void* self, const uint8_t* data, uint32_t length);
using MusicDeviceStartNoteMethod = OSStatus (*)(void* self, uint32_t instrument, uint32_t group, uint32_t* noteId,
                                                uint32_t offsetFrames, float pitch, float velocity);
using MusicDeviceStopNoteMethod = OSStatus (*)(void* self, uint32_t group, uint32_t noteId, uint32_t offsetFrames);

} // namespace AU
