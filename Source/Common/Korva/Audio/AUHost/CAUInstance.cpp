/*
 * Turns typed C++ calls into calls through the unit's selector-based method table. Each wrapper
 * asks Find for the function behind its selector, casts it to the matching signature and passes
 * m_instance as the first argument. Nothing is cached, so the lookup is repeated on every call,
 * rendering included. Status codes from the unit are handed back unchanged.
 */
#include "Korva/Audio/AUHost/CAUInstance.h"

#include "Platform/AudioUnit/AudioComponents.h"

namespace Korva::Audio::AUHost {
using namespace AU;

namespace {
// Also the answer when the instance pointer is null, because Find then returns null too. A caller
// cannot tell this from a unit that itself reports an invalid property.
constexpr OSStatus kNoMethod = kAudioUnitErr_InvalidProperty;
} // namespace

// Objects that unregister through this instance in their destructors, such as CAUHostParams, have
// to be destroyed before it.
CAUInstance::~CAUInstance()
{
  AudioComponentInstanceDispose(m_instance);
}

OSStatus CAUInstance::Initialize()
{
  const auto method = Find<AUInitializeMethod>(kAudioUnitInitializeSelect);
  return method != nullptr ? method(m_instance) : kNoMethod;
}

OSStatus CAUInstance::Uninitialize()
{
  const auto method = Find<AUUninitializeMethod>(kAudioUnitUninitializeSelect);
  return method != nullptr ? method(m_instance) : kNoMethod;
}

// Lets a caller size its buffer before GetProperty, as CAUHostParams does for the parameter list.
OSStatus CAUInstance::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                      uint32_t* size, bool* writable) const
{
  const auto method = Find<AUGetPropertyInfoMethod>(kAudioUnitGetPropertyInfoSelect);
  return method != nullptr ? method(m_instance, id, scope, element, size, writable) : kNoMethod;
}

// On entry size holds the capacity of data in bytes; on success the unit has put the number of
// bytes written there.
OSStatus CAUInstance::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                                  uint32_t* size) const
{
  const auto method = Find<AUGetPropertyMethod>(kAudioUnitGetPropertySelect);
  return method != nullptr ? method(m_instance, id, scope, element, data, size) : kNoMethod;
}

OSStatus CAUInstance::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                  const void* data, uint32_t size)
{
  const auto method = Find<AUSetPropertyMethod>(kAudioUnitSetPropertySelect);
  return method != nullptr ? method(m_instance, id, scope, element, data, size) : kNoMethod;
}

OSStatus CAUInstance::Reset(AudioUnitScope scope, AudioUnitElement element)
{
  const auto method = Find<AUResetMethod>(kAudioUnitResetSelect);
  return method != nullptr ? method(m_instance, scope, element) : kNoMethod;
}

// Without a method value is left untouched, so a caller can preset a fallback, as the
// CAUHostParams constructor does with the default.
OSStatus CAUInstance::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                   AudioUnitParameterValue& value) const
{
  const auto method = Find<AUGetParameterMethod>(kAudioUnitGetParameterSelect);
  return method != nullptr ? method(m_instance, id, scope, element, &value) : kNoMethod;
}

OSStatus CAUInstance::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                   AudioUnitParameterValue value)
{
  const auto method = Find<AUSetParameterMethod>(kAudioUnitSetParameterSelect);
  // The final 0 is the buffer offset in frames: the change applies from the start of the buffer.
  return method != nullptr ? method(m_instance, id, scope, element, value, 0) : kNoMethod;
}

OSStatus CAUInstance::AddPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* user)
{
  const auto method = Find<AUAddPropertyListenerMethod>(kAudioUnitAddPropertyListenerSelect);
  return method != nullptr ? method(m_instance, id, proc, user) : kNoMethod;
}

// Takes the same id, proc and user that were given to AddPropertyListener, as together they
// identify the registration.
OSStatus CAUInstance::RemovePropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* user)
{
  const auto method = Find<AURemovePropertyListenerMethod>(kAudioUnitRemovePropertyListenerSelect);
  return method != nullptr ? method(m_instance, id, proc, user) : kNoMethod;
}

OSStatus CAUInstance::Render(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* time, uint32_t bus,
                             uint32_t frames, AudioBufferList* data)
{
  const auto method = Find<AURenderMethod>(kAudioUnitRenderSelect);
  return method != nullptr ? method(m_instance, flags, time, bus, frames, data) : kNoMethod;
}

// Here the offset is passed through, so an event can fall inside the buffer, unlike SetParameter's
// fixed 0.
OSStatus CAUInstance::MIDIEvent(uint32_t status, uint32_t data1, uint32_t data2, uint32_t offset)
{
  const auto method = Find<MusicDeviceMIDIEventMethod>(kMusicDeviceMIDIEventSelect);
  return method != nullptr ? method(m_instance, status, data1, data2, offset) : kNoMethod;
}

OSStatus CAUInstance::SysEx(const uint8_t* data, uint32_t length)
{
  const auto method = Find<MusicDeviceSysExMethod>(kMusicDeviceSysExSelect);
  return method != nullptr ? method(m_instance, data, length) : kNoMethod;
}
} // namespace Korva::Audio::AUHost
