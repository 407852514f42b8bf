#pragma once

#include "Platform/AudioUnit/AudioComponentPlugIn.h"

#include <cstdint>

namespace Korva::Audio::AUHost {
// One opened Audio Unit as the host calls it: its methods found through the
// plug-in interface block's lookup, each answering kAudioUnitErr_InvalidProperty
// when the unit does not offer it. Owns the instance and disposes of it.
//
// Threads: as the unit's methods: the host's, render on its audio thread.
class CAUInstance
{
public:
  explicit CAUInstance(AU::AudioComponentPlugInInterface* instance) : m_instance(instance) {}
  CAUInstance(const CAUInstance&) = delete;
  CAUInstance& operator=(const CAUInstance&) = delete;
  ~CAUInstance();

  // The unit as the toolbox's functions and events name it.
  AU::AudioUnit GetHandle() const { return m_instance; }

  AU::OSStatus Initialize();
  AU::OSStatus Uninitialize();
  AU::OSStatus GetPropertyInfo(AU::AudioUnitPropertyID id, AU::AudioUnitScope scope, AU::AudioUnitElement element,
                               uint32_t* size, bool* writable) const;
  AU::OSStatus GetProperty(AU::AudioUnitPropertyID id, AU::AudioUnitScope scope, AU::AudioUnitElement element,
                           void* data, uint32_t* size) const;
  AU::OSStatus SetProperty(AU::AudioUnitPropertyID id, AU::AudioUnitScope scope, AU::AudioUnitElement element,
                           const void* data, uint32_t size);
  AU::OSStatus Reset(AU::AudioUnitScope scope, AU::AudioUnitElement element);
  AU::OSStatus GetParameter(AU::AudioUnitParameterID id, AU::AudioUnitScope scope, AU::AudioUnitElement element,
                            AU::AudioUnitParameterValue& value) const;
  AU::OSStatus SetParameter(AU::AudioUnitParameterID id, AU::AudioUnitScope scope, AU::AudioUnitElement element,
                            AU::AudioUnitParameterValue value);
  AU::OSStatus AddPropertyListener(AU::AudioUnitPropertyID id, AU::AudioUnitPropertyListenerProc proc, void* user);
  AU::OSStatus RemovePropertyListener(AU::AudioUnitPropertyID id, AU::AudioUnitPropertyListenerProc proc, void* user);
  AU::OSStatus Render(AU::AudioUnitRenderActionFlags* flags, const AU::AudioTimeStamp* time, uint32_t bus,
                      uint32_t frames, AU::AudioBufferList* data);
  AU::OSStatus MIDIEvent(uint32_t status, uint32_t data1, uint32_t data2, uint32_t offset);
  AU::OSStatus SysEx(const uint8_t* data, uint32_t length);

  // A property of a fixed-size type.
  template <class T>
  AU::OSStatus Get(AU::AudioUnitPropertyID id, AU::AudioUnitScope scope, AU::AudioUnitElement element, T& value) const
  {
    uint32_t size = sizeof(T);
    return GetProperty(id, scope, element, &value, &size);
  }
  template <class T>
  AU::OSStatus Set(AU::AudioUnitPropertyID id, AU::AudioUnitScope scope, AU::AudioUnitElement element, const T& value)
  {
    return SetProperty(id, scope, element, &value, sizeof(T));
  }

private:
  template <class TMethod>
  TMethod Find(int16_t selector) const
  {
    return m_instance != nullptr ? reinterpret_cast<TMethod>(m_instance->Lookup(selector)) : nullptr;
  }

  AU::AudioComponentPlugInInterface* m_instance;
};
} // namespace Korva::Audio::AUHost
