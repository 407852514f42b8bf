#pragma once

// The AU base class a unit derives from, standing in for the platform SDK's:
// it keeps the elements and their formats, the parameter storage, property
// listeners, the host callbacks, the current preset and its own part of the
// class-info dictionary, and calls the virtual operations below. The entry's
// methods reach a unit through the Dispatch* calls, which turn exceptions
// thrown inside into results (a thrown OSStatus as itself, memory
// exhaustion as memFullErr, anything else as -1).
//
// Threads: the host's. Render and the MIDI calls come on its render thread,
// the rest mostly on its main thread; the parameter storage may be read and
// written from both (its values are atomics), everything else is the
// caller's to serialise, as on the platform.

#include "Platform/AudioUnit/AudioUnitTypes.h"
#include "Platform/AudioUnit/CAUDictionary.h"
#include "Platform/AudioUnit/CAUElement.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace AU {
class CAUBase
{
public:
  static constexpr uint32_t kDefaultMaxFramesPerSlice = 1024;

  CAUBase(const AudioComponentDescription& description, uint32_t inputs, uint32_t outputs);
  CAUBase(const CAUBase&) = delete;
  CAUBase& operator=(const CAUBase&) = delete;
  virtual ~CAUBase();

  // ---- What the entry's methods call ----
  OSStatus DispatchInitialize();
  OSStatus DispatchUninitialize();
  OSStatus DispatchGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   uint32_t* size, bool* writable);
  // size: in, the room at data; out, what was written.
  OSStatus DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                               uint32_t* size);
  OSStatus DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                               const void* data, uint32_t size);
  OSStatus DispatchSetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                AudioUnitParameterValue value, uint32_t offset);
  OSStatus DispatchReset(AudioUnitScope scope, AudioUnitElement element);
  // io: the host's buffers of the bus; buffers without data receive the
  // element's own.
  OSStatus DispatchRender(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp, uint32_t bus,
                          uint32_t frames, AudioBufferList* io);
  OSStatus DispatchMIDIEvent(uint32_t status, uint32_t data1, uint32_t data2, uint32_t offsetFrames);
  OSStatus DispatchSysEx(const uint8_t* data, uint32_t length);
  // Removes a property's value; the elements' channel layouts only.
  OSStatus DispatchRemovePropertyValue(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element);
  OSStatus AddPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* userData);
  OSStatus RemovePropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* userData);

  // ---- What a unit overrides ----
  virtual uint32_t Version() { return 0; }
  virtual OSStatus Initialize() { return noErr; }
  virtual void Cleanup() {}
  virtual OSStatus Reset(AudioUnitScope, AudioUnitElement) { return noErr; }
  virtual OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   uint32_t& size, bool& writable);
  virtual OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data);
  virtual OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                               const void* data, uint32_t size);
  virtual OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                AudioUnitParameterValue& value);
  virtual OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                AudioUnitParameterValue value, uint32_t offset);
  virtual OSStatus RenderBus(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, uint32_t bus,
                             uint32_t frames) = 0;
  virtual bool BusCountWritable(AudioUnitScope) { return false; }
  virtual OSStatus GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&)
  {
    return kAudioUnitErr_InvalidParameter;
  }
  virtual OSStatus SaveState(CAUDictionary& state);
  virtual OSStatus RestoreState(const CAUDictionary& state);
  virtual OSStatus GetPresets(std::vector<AUPreset>*) { return kAudioUnitErr_InvalidProperty; }
  virtual OSStatus NewFactoryPresetSet(const AUPreset&) { return kAudioUnitErr_InvalidProperty; }
  virtual double GetLatency() { return 0.0; }
  virtual double GetTailTime() { return 0.0; }
  virtual bool SupportsTail() { return false; }
  virtual bool StreamFormatWritable(AudioUnitScope, AudioUnitElement) { return !IsInitialized(); }
  // The entries' count; list, when given, points at them.
  virtual uint32_t SupportedNumChannels(const AUChannelInfo** list)
  {
    if (list != nullptr)
      *list = nullptr;
    return 0;
  }
  virtual OSStatus ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                      const AudioStreamBasicDescription& previous,
                                      const AudioStreamBasicDescription& format);
  virtual void SetBypassEffect(bool bypass) { m_bypass.store(bypass); }
  virtual OSStatus HandleMIDIEvent(uint8_t, uint8_t, uint8_t, uint8_t, uint32_t) { return noErr; }
  virtual OSStatus HandleSysEx(const uint8_t*, uint32_t) { return noErr; }
  // A new element of the input or output scope: a CAUInputElement or a
  // CAUOutputElement (or a class of the unit's own derived from them).
  virtual std::unique_ptr<CAUElement> CreateElement(AudioUnitScope scope, AudioUnitElement element);

  // ---- Helpers for the unit ----
  const AudioComponentDescription& GetComponentDescription() const { return m_description; }
  bool IsInitialized() const { return m_initialized; }
  bool IsBypassEffect() const { return m_bypass.load(); }
  bool ProcessesInPlace() const { return m_inPlace; }
  void SetProcessesInPlace(bool inPlace) { m_inPlace = inPlace; }
  uint32_t GetInputCount() const { return static_cast<uint32_t>(m_inputs.size()); }
  uint32_t GetOutputCount() const { return static_cast<uint32_t>(m_outputs.size()); }
  // Null when the element does not exist.
  CAUInputElement* GetInput(AudioUnitElement element);
  CAUOutputElement* GetOutput(AudioUnitElement element);
  // Throws kAudioUnitErr_InvalidElement when missing.
  CAUInputElement& Input(AudioUnitElement element);
  CAUOutputElement& Output(AudioUnitElement element);
  void SetBusCount(AudioUnitScope scope, uint32_t count);
  // Makes every element again through CreateElement, keeping the counts; a
  // unit whose elements are of its own classes calls it from its
  // constructor (the base's constructor makes the base's).
  void CreateElements();
  // The sample rate of output element 0 (0 without it).
  double GetSampleRate() const;
  uint32_t GetMaxFramesPerSlice() const { return m_maxFramesPerSlice; }
  const AudioTimeStamp& CurrentRenderTime() const { return m_currentRenderTime; }
  void SetCurrentRenderTime(const AudioTimeStamp& timeStamp) { m_currentRenderTime = timeStamp; }
  const HostCallbackInfo& GetHostCallbacks() const { return m_hostCallbacks; }
  void PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element);
  // The global element stores count parameters, ids 0 to count - 1.
  void UseIndexedParameters(uint32_t count);
  uint32_t GetParameterCount() const { return static_cast<uint32_t>(m_parameters.size()); }
  void SetAFactoryPresetAsCurrent(const AUPreset& preset);
  const AUPreset& GetCurrentPreset() const { return m_currentPreset; }
  // The component instance that names this unit to the toolbox and to
  // listeners (null for a unit made without one, as in tests).
  AudioUnit GetComponentInstance() const { return m_instance; }
  void SetComponentInstance(AudioUnit instance) { m_instance = instance; }

private:
  struct SListener
  {
    AudioUnitPropertyID id;
    AudioUnitPropertyListenerProc proc;
    void* userData;
  };

  template <class F>
  OSStatus Guarded(F&& call);
  CAUElement* GetElement(AudioUnitScope scope, AudioUnitElement element);
  // CreateElement's element, refused (kAudioUnitErr_InvalidElement) when it
  // is not of the scope's class.
  template <class TElement>
  std::unique_ptr<TElement> MakeElement(AudioUnitScope scope, AudioUnitElement element);

  AudioComponentDescription m_description;
  AudioUnit m_instance = nullptr;
  std::vector<std::unique_ptr<CAUInputElement>> m_inputs;
  std::vector<std::unique_ptr<CAUOutputElement>> m_outputs;
  std::unique_ptr<std::atomic<float>[]> m_parameterStorage;
  std::vector<std::atomic<float>*> m_parameters;
  std::vector<SListener> m_listeners;
  std::mutex m_listenersLock;
  HostCallbackInfo m_hostCallbacks;
  AudioTimeStamp m_currentRenderTime;
  AUPreset m_currentPreset{-1, "Untitled"};
  uint32_t m_maxFramesPerSlice = kDefaultMaxFramesPerSlice;
  std::atomic<bool> m_bypass{false};
  bool m_inPlace = true;
  bool m_initialized = false;
};
} // namespace AU
