/*
 * Carries the host's calls into a unit: the Dispatch calls run their work inside Guarded, and most
 * of them end in a virtual operation the unit can override. For a property read, GetPropertyInfo
 * settles existence and size before GetProperty writes a value; SetProperty does its own checks.
 * Elements sit in one vector per scope and are found by index. Rendering needs a successful
 * DispatchInitialize first, which prepares the element buffers for the slice limit that
 * DispatchRender enforces. Parameters are atomics that travel to and from the class-info
 * dictionary as packed records of id and value.
 */
#include "Platform/AudioUnit/CAUBase.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace AU {
namespace {
// The SDK part of the class-info dictionary.
constexpr const char* kVersionKey = "version";
constexpr const char* kTypeKey = "type";
constexpr const char* kSubtypeKey = "subtype";
constexpr const char* kManufacturerKey = "manufacturer";
constexpr const char* kDataKey = "data";
constexpr const char* kNameKey = "name";
// One stored parameter in "data": its id and its value, 4 bytes each.
constexpr size_t kParameterRecord = 8;

// Assigns a property's value to the caller's memory as a T. The size GetPropertyInfo reports for
// the property has to be that of T, because DispatchGetProperty compares the caller's room with
// that size alone.
template <class T>
OSStatus Write(void* data, const T& value)
{
  *static_cast<T*>(data) = value;
  return noErr;
}
} // namespace

CAUBase::CAUBase(const AudioComponentDescription& description, uint32_t inputs, uint32_t outputs)
    : m_description(description)
{
  // A virtual call made in a constructor reaches this class's CreateElement, never a derived one.
  // That is why a unit with element classes of its own has to run CreateElements later.
  SetBusCount(kAudioUnitScope_Input, inputs);
  SetBusCount(kAudioUnitScope_Output, outputs);
  // No block has been rendered: no sample time equals this one, so the
  // first render is processed whatever its time.
  m_currentRenderTime.mSampleTime = std::numeric_limits<double>::quiet_NaN();
}

CAUBase::~CAUBase() = default;

template <class F>
OSStatus CAUBase::Guarded(F&& call)
{
  try
  {
    return call();
  }
  catch (OSStatus error)
  {
    // Lets code deep in a call leave with a plain throw of a status. A handler does no integer
    // conversions, so the thrown value must have exactly the type OSStatus; another integer type
    // would end in the last handler and come out as -1.
    return error;
  }
  catch (const std::bad_alloc&)
  {
    return memFullErr;
  }
  catch (...)
  {
    return -1;
  }
}

CAUInputElement* CAUBase::GetInput(AudioUnitElement element)
{
  // With two inputs, elements 0 and 1 are found and 2 gives null instead of a read past the
  // vector's end.
  return element < m_inputs.size() ? m_inputs[element].get() : nullptr;
}

CAUOutputElement* CAUBase::GetOutput(AudioUnitElement element)
{
  return element < m_outputs.size() ? m_outputs[element].get() : nullptr;
}

// Spares the caller a null check. Under a Dispatch call Guarded turns the throw into the result;
// code that calls this from elsewhere has to catch it itself.
CAUInputElement& CAUBase::Input(AudioUnitElement element)
{
  CAUInputElement* found = GetInput(element);
  if (found == nullptr)
    throw kAudioUnitErr_InvalidElement;
  return *found;
}

CAUOutputElement& CAUBase::Output(AudioUnitElement element)
{
  CAUOutputElement* found = GetOutput(element);
  if (found == nullptr)
    throw kAudioUnitErr_InvalidElement;
  return *found;
}

// The global scope has no element object, so null can mean a wrong scope as well as a missing
// element. Callers that report the two differently test the scope themselves.
CAUElement* CAUBase::GetElement(AudioUnitScope scope, AudioUnitElement element)
{
  if (scope == kAudioUnitScope_Input)
    return GetInput(element);
  if (scope == kAudioUnitScope_Output)
    return GetOutput(element);
  return nullptr;
}

std::unique_ptr<CAUElement> CAUBase::CreateElement(AudioUnitScope scope, AudioUnitElement)
{
  if (scope == kAudioUnitScope_Input)
    return std::make_unique<CAUInputElement>();
  // Every scope but input ends here; SetBusCount and CreateElements ask for the input and output
  // scopes alone.
  return std::make_unique<CAUOutputElement>();
}

template <class TElement>
std::unique_ptr<TElement> CAUBase::MakeElement(AudioUnitScope scope, AudioUnitElement element)
{
  std::unique_ptr<CAUElement> made = CreateElement(scope, element);
  // CreateElement can be overridden, so the class of its result is tested before the pointer is
  // narrowed. A null result fails the same test, as dynamic_cast turns null into null.
  if (dynamic_cast<TElement*>(made.get()) == nullptr)
    throw kAudioUnitErr_InvalidElement;
  // Ownership moves only after the test. On a refusal the element still belongs to the first
  // pointer, which frees it as the exception leaves.
  return std::unique_ptr<TElement>(static_cast<TElement*>(made.release()));
}

void CAUBase::SetBusCount(AudioUnitScope scope, uint32_t count)
{
  if (scope == kAudioUnitScope_Input)
  {
    // The minimum lets this resize only shrink, since growing would fill the vector with null
    // elements. Going from 3 to 1 drops the last two and the loop adds none; going from 1 to 3
    // changes nothing here and the loop makes elements 1 and 2. Elements that stay keep their
    // state.
    m_inputs.resize(std::min<size_t>(count, m_inputs.size()));
    while (m_inputs.size() < count)
      m_inputs.push_back(MakeElement<CAUInputElement>(scope, static_cast<AudioUnitElement>(m_inputs.size())));
  }
  else if (scope == kAudioUnitScope_Output)
  {
    m_outputs.resize(std::min<size_t>(count, m_outputs.size()));
    // The size before the push is the index the new element will have, so it serves as its element
    // number.
    while (m_outputs.size() < count)
      m_outputs.push_back(MakeElement<CAUOutputElement>(scope, static_cast<AudioUnitElement>(m_outputs.size())));
  }
}

void CAUBase::CreateElements()
{
  // Each old element is destroyed with the format set on it, so pointers taken from GetInput or
  // GetOutput before this call must not be used after it. The new element is made first: if that
  // throws, the old one stays in its slot.
  for (size_t i = 0; i < m_inputs.size(); ++i)
    m_inputs[i] = MakeElement<CAUInputElement>(kAudioUnitScope_Input, static_cast<AudioUnitElement>(i));
  for (size_t i = 0; i < m_outputs.size(); ++i)
    m_outputs[i] = MakeElement<CAUOutputElement>(kAudioUnitScope_Output, static_cast<AudioUnitElement>(i));
}

double CAUBase::GetSampleRate() const
{
  return m_outputs.empty() ? 0.0 : m_outputs[0]->GetStreamFormat().mSampleRate;
}

void CAUBase::UseIndexedParameters(uint32_t count)
{
  // An atomic can be neither copied nor moved, so a vector could not hold the values and grow. A
  // fixed array holds them and m_parameters points into it. Calling this again replaces the array
  // and starts all values at 0.
  m_parameterStorage = std::make_unique<std::atomic<float>[]>(count);
  m_parameters.clear();
  for (uint32_t i = 0; i < count; ++i)
  {
    m_parameterStorage[i].store(0.0f);
    m_parameters.push_back(&m_parameterStorage[i]);
  }
}

void CAUBase::SetAFactoryPresetAsCurrent(const AUPreset& preset)
{
  // Only the record changes: no parameter is set and no listener is called, so both are left to
  // the unit.
  m_currentPreset = preset;
}

void CAUBase::PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element)
{
  // Matching listeners are copied under the lock and called after its release. A listener may
  // therefore add or remove listeners from its callback, which would deadlock on this
  // non-recursive mutex if it were still held. A removal made during the calls counts from the
  // next change on.
  std::vector<SListener> listeners;
  {
    const std::lock_guard<std::mutex> guard(m_listenersLock);
    // Registration is by id alone, so a listener hears of changes in all scopes and elements and
    // tells them apart by the arguments it gets.
    for (const SListener& listener : m_listeners)
      if (listener.id == id)
        listeners.push_back(listener);
  }
  for (const SListener& listener : listeners)
    listener.proc(listener.userData, m_instance, id, scope, element);
}

OSStatus CAUBase::AddPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* userData)
{
  if (proc == nullptr)
    return kAudioUnitErr_InvalidPropertyValue;
  const std::lock_guard<std::mutex> guard(m_listenersLock);
  // Duplicates are kept: the same procedure added twice with the same userData is called twice for
  // a change, and one removal takes out both.
  m_listeners.push_back({id, proc, userData});
  return noErr;
}

OSStatus CAUBase::RemovePropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* userData)
{
  const std::lock_guard<std::mutex> guard(m_listenersLock);
  std::erase_if(m_listeners, [&](const SListener& listener) {
    // All three have to match, so the same procedure registered with other userData stays.
    // Removing a listener that was never added still returns noErr.
    return listener.id == id && listener.proc == proc && listener.userData == userData;
  });
  return noErr;
}

// ---- Dispatch ----

OSStatus CAUBase::DispatchInitialize()
{
  return Guarded([&] {
    // A second call succeeds without running Initialize again.
    if (m_initialized)
      return noErr;
    // The buffers are prepared before Initialize runs, for the largest slice a render may ask for.
    // SetProperty refuses to change that limit while the unit is initialized.
    for (auto& input : m_inputs)
      input->PrepareBuffer(m_maxFramesPerSlice);
    for (auto& output : m_outputs)
      output->PrepareBuffer(m_maxFramesPerSlice);
    const OSStatus result = Initialize();
    // Only success sets the flag. After a failure the unit can be initialized again, and
    // DispatchUninitialize will not call Cleanup for the failed attempt.
    m_initialized = result == noErr;
    return result;
  });
}

OSStatus CAUBase::DispatchUninitialize()
{
  return Guarded([&] {
    // Cleanup is paired with a successful Initialize. Without one there is nothing to undo and the
    // call still returns noErr.
    if (m_initialized)
      Cleanup();
    m_initialized = false;
    return noErr;
  });
}

OSStatus CAUBase::DispatchGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                          uint32_t* size, bool* writable)
{
  return Guarded([&] {
    // The answers go to locals first, so the caller's variables stay as they were on failure, and
    // either pointer may be null.
    uint32_t dataSize = 0;
    bool canWrite = false;
    const OSStatus result = GetPropertyInfo(id, scope, element, dataSize, canWrite);
    if (result == noErr)
    {
      if (size != nullptr)
        *size = dataSize;
      if (writable != nullptr)
        *writable = canWrite;
    }
    return result;
  });
}

OSStatus CAUBase::DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                      void* data, uint32_t* size)
{
  return Guarded([&] {
    uint32_t needed = 0;
    bool writable = false;
    // GetProperty depends on this query: it uses GetElement's result without a null check because
    // a missing element has already been refused here. An override of GetPropertyInfo has to keep
    // that order for the elements it accepts.
    OSStatus result = GetPropertyInfo(id, scope, element, needed, writable);
    if (result != noErr)
      return result;
    if (data == nullptr || size == nullptr)
      return kAudioUnitErr_InvalidPropertyValue;
    // A caller with less room than the property's size gets nothing: no
    // property is written in part.
    if (*size < needed)
      return kAudioUnitErr_InvalidPropertyValue;
    result = GetProperty(id, scope, element, data);
    // The size changes on success only: a caller that offers 16 bytes for a uint32_t property
    // finds 4 here afterwards.
    if (result == noErr)
      *size = needed;
    return result;
  });
}

OSStatus CAUBase::DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                      const void* data, uint32_t size)
{
  // Nothing is checked on this path before the virtual call. SetProperty tests pointer, element
  // and size itself, and an override must do so for the properties it handles.
  return Guarded([&] { return SetProperty(id, scope, element, data, size); });
}

OSStatus CAUBase::DispatchSetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                       AudioUnitParameterValue value, uint32_t offset)
{
  return Guarded([&] { return SetParameter(id, scope, element, value, offset); });
}

OSStatus CAUBase::DispatchReset(AudioUnitScope scope, AudioUnitElement element)
{
  return Guarded([&] { return Reset(scope, element); });
}

OSStatus CAUBase::DispatchRender(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp, uint32_t bus,
                                 uint32_t frames, AudioBufferList* io)
{
  return Guarded([&] {
    if (flags == nullptr || timeStamp == nullptr || io == nullptr)
      return kAudioUnitErr_InvalidParameter;
    if (!m_initialized)
      return kAudioUnitErr_Uninitialized;
    // The limit itself is allowed: with the default of 1024, a block of 1024 frames passes and one
    // of 1025 is refused.
    if (frames > m_maxFramesPerSlice)
      return kAudioUnitErr_TooManyFramesToProcess;
    // Throws for a bus that does not exist, which Guarded returns as kAudioUnitErr_InvalidElement.
    CAUOutputElement& output = Output(bus);
    // The loop below indexes mBuffers up to this count, so it must fit the array first.
    if (io->mNumberBuffers > AudioBufferList::kMaxBuffers)
      return kAudioUnitErr_InvalidPropertyValue;
    // One buffer without data switches the whole bus to the element's own buffers, and so does an
    // empty list. If the first of two buffers has data and the second has none, neither of the
    // host's is rendered into.
    bool ownBuffers = io->mNumberBuffers == 0;
    for (uint32_t b = 0; b < io->mNumberBuffers; ++b)
      ownBuffers = ownBuffers || io->mBuffers[b].mData == nullptr;
    if (ownBuffers)
      output.PrepareBuffer(frames);
    else
      output.SetBufferList(*io);
    output.SetRenderingIntoOwnBuffer(ownBuffers);
    const OSStatus result = RenderBus(*flags, *timeStamp, bus, frames);
    output.SetRenderingIntoOwnBuffer(false);
    // The host gets the buffers the element rendered into: its own, or
    // those it took over from an input (processing in place).
    if (result == noErr && ownBuffers)
      *io = output.GetBufferList();
    return result;
  });
}

OSStatus CAUBase::DispatchRemovePropertyValue(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element)
{
  return Guarded([&] {
    if (id != kAudioUnitProperty_AudioChannelLayout)
      return kAudioUnitErr_InvalidProperty;
    CAUElement* target = GetElement(scope, element);
    if (target == nullptr)
      return kAudioUnitErr_InvalidElement;
    return target->RemoveAudioChannelLayout();
  });
}

OSStatus CAUBase::DispatchMIDIEvent(uint32_t status, uint32_t data1, uint32_t data2, uint32_t offsetFrames)
{
  return Guarded([&] {
    // The status byte holds the message in its upper half and the channel in its lower: 0x93
    // becomes message 0x90 on channel 3, counted from 0. The casts keep the low 8 bits of the data
    // values.
    return HandleMIDIEvent(static_cast<uint8_t>(status & 0xF0), static_cast<uint8_t>(status & 0x0F),
                           static_cast<uint8_t>(data1), static_cast<uint8_t>(data2), offsetFrames);
  });
}

OSStatus CAUBase::DispatchSysEx(const uint8_t* data, uint32_t length)
{
  return Guarded([&] { return HandleSysEx(data, length); });
}

// ---- The base's own properties ----

OSStatus CAUBase::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                  uint32_t& size, bool& writable)
{
  // Read-only is the default, so only the cases for writable properties set this again.
  writable = false;
  switch (id)
  {
  case kAudioUnitProperty_StreamFormat:
    if (GetElement(scope, element) == nullptr)
      return kAudioUnitErr_InvalidElement;
    size = sizeof(AudioStreamBasicDescription);
    writable = StreamFormatWritable(scope, element);
    return noErr;
  case kAudioUnitProperty_ElementCount:
    size = sizeof(uint32_t);
    writable = BusCountWritable(scope);
    return noErr;
  case kAudioUnitProperty_ElementName:
    if (GetElement(scope, element) == nullptr)
      return kAudioUnitErr_InvalidElement;
    // The value crosses as a C++ object, not as characters: data must point at a live std::string,
    // which GetProperty assigns to. The class-info dictionary below needs a live object in the
    // same way.
    size = sizeof(std::string);
    return noErr;
  case kAudioUnitProperty_SetRenderCallback:
    if (scope != kAudioUnitScope_Input || GetInput(element) == nullptr)
      return kAudioUnitErr_InvalidElement;
    size = sizeof(AURenderCallbackStruct);
    writable = true;
    return noErr;
  case kAudioUnitProperty_SupportedChannelLayoutTags:
  case kAudioUnitProperty_AudioChannelLayout:
  {
    if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output)
      return kAudioUnitErr_InvalidScope;
    CAUElement* target = GetElement(scope, element);
    if (target == nullptr)
      return kAudioUnitErr_InvalidElement;
    if (id == kAudioUnitProperty_SupportedChannelLayoutTags)
    {
      // Null asks for the number of tags alone; GetProperty calls again with the caller's room.
      // Both calls have to agree on the number, as the room was checked against this one. An
      // element without tags does not have the property.
      const uint32_t tags = target->GetChannelLayoutTags(nullptr);
      size = tags * static_cast<uint32_t>(sizeof(AudioChannelLayoutTag));
      return tags > 0 ? noErr : kAudioUnitErr_InvalidProperty;
    }
    // Our layout record is a value of its own, whatever its platform size.
    size = sizeof(AudioChannelLayout);
    // A result of 0 means the element has no layout to report, and the property then counts as
    // missing. The same call fills in writable.
    return target->GetAudioChannelLayout(nullptr, writable) > 0 ? noErr : kAudioUnitErr_InvalidProperty;
  }
  case kAudioUnitProperty_ParameterInfo:
    // Succeeds for any parameter. Its id arrives in element, and GetParameterInfo decides during
    // the read whether it exists.
    size = sizeof(AudioUnitParameterInfo);
    return noErr;
  case kAudioUnitProperty_ParameterList:
    // Scopes other than the global one have an empty list: the query succeeds with size 0.
    size = static_cast<uint32_t>(sizeof(AudioUnitParameterID) * (scope == kAudioUnitScope_Global ? m_parameters.size() : 0));
    return noErr;
  default:
    break;
  }
  // The remaining properties belong to the global scope. An unknown property therefore gives
  // kAudioUnitErr_InvalidScope when asked for elsewhere, and kAudioUnitErr_InvalidProperty only in
  // the global scope.
  if (scope != kAudioUnitScope_Global)
    return kAudioUnitErr_InvalidScope;
  switch (id)
  {
  case kAudioUnitProperty_ClassInfo:
    size = sizeof(CAUDictionary);
    writable = true;
    return noErr;
  case kAudioUnitProperty_Latency:
  case kAudioUnitProperty_TailTime:
    // A unit without a tail hides the property instead of reporting a tail of 0 seconds. Latency
    // is there for every unit.
    if (id == kAudioUnitProperty_TailTime && !SupportsTail())
      return kAudioUnitErr_InvalidProperty;
    size = sizeof(double);
    return noErr;
  case kAudioUnitProperty_BypassEffect:
  case kAudioUnitProperty_MaximumFramesPerSlice:
  case kAudioUnitProperty_InPlaceProcessing:
    size = sizeof(uint32_t);
    writable = true;
    return noErr;
  case kAudioUnitProperty_SupportedNumChannels:
  {
    const uint32_t count = SupportedNumChannels(nullptr);
    if (count == 0)
      return kAudioUnitErr_InvalidProperty;
    size = count * static_cast<uint32_t>(sizeof(AUChannelInfo));
    return noErr;
  }
  case kAudioUnitProperty_HostCallbacks:
    size = sizeof(HostCallbackInfo);
    writable = true;
    return noErr;
  case kAudioUnitProperty_FactoryPresets:
  {
    // A null list only asks whether the unit has presets. The base's GetPresets refuses, so the
    // property is missing until a unit overrides it.
    if (GetPresets(nullptr) != noErr)
      return kAudioUnitErr_InvalidProperty;
    // This is the size of the vector object, whatever the number of presets, because GetProperty
    // hands the caller's vector to GetPresets.
    size = sizeof(std::vector<AUPreset>);
    return noErr;
  }
  case kAudioUnitProperty_PresentPreset:
    size = sizeof(AUPreset);
    writable = true;
    return noErr;
  default:
    return kAudioUnitErr_InvalidProperty;
  }
}

OSStatus CAUBase::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data)
{
  switch (id)
  {
  case kAudioUnitProperty_StreamFormat:
    return Write(data, GetElement(scope, element)->GetStreamFormat());
  case kAudioUnitProperty_ElementCount:
    // Any scope other than input and output counts as having one element.
    return Write(data, scope == kAudioUnitScope_Input    ? GetInputCount()
                       : scope == kAudioUnitScope_Output ? GetOutputCount()
                                                         : 1u);
  case kAudioUnitProperty_ElementName:
    return Write(data, GetElement(scope, element)->GetName());
  case kAudioUnitProperty_SupportedChannelLayoutTags:
    (void)GetElement(scope, element)->GetChannelLayoutTags(static_cast<AudioChannelLayoutTag*>(data));
    return noErr;
  case kAudioUnitProperty_AudioChannelLayout:
  {
    bool writable = false;
    return GetElement(scope, element)->GetAudioChannelLayout(static_cast<AudioChannelLayout*>(data), writable) > 0
               ? noErr
               : kAudioUnitErr_InvalidProperty;
  }
  case kAudioUnitProperty_ParameterInfo:
    return GetParameterInfo(scope, element, *static_cast<AudioUnitParameterInfo*>(data));
  case kAudioUnitProperty_ParameterList:
    // Ids are indexes, so three parameters are listed as 0, 1, 2. The scope test in the loop
    // condition writes nothing for other scopes, in keeping with their size of 0.
    for (uint32_t i = 0; scope == kAudioUnitScope_Global && i < m_parameters.size(); ++i)
      static_cast<AudioUnitParameterID*>(data)[i] = i;
    return noErr;
  case kAudioUnitProperty_ClassInfo:
    return SaveState(*static_cast<CAUDictionary*>(data));
  case kAudioUnitProperty_Latency:
    return Write(data, GetLatency());
  case kAudioUnitProperty_TailTime:
    return Write(data, GetTailTime());
  case kAudioUnitProperty_BypassEffect:
    return Write(data, static_cast<uint32_t>(IsBypassEffect() ? 1 : 0));
  case kAudioUnitProperty_MaximumFramesPerSlice:
    return Write(data, m_maxFramesPerSlice);
  case kAudioUnitProperty_InPlaceProcessing:
    return Write(data, static_cast<uint32_t>(m_inPlace ? 1 : 0));
  case kAudioUnitProperty_SupportedNumChannels:
  {
    const AUChannelInfo* list = nullptr;
    // The room at data was checked against the count given to GetPropertyInfo, so a unit's list
    // must not grow between the two calls.
    const uint32_t count = SupportedNumChannels(&list);
    if (list != nullptr)
      std::memcpy(data, list, count * sizeof(AUChannelInfo));
    return noErr;
  }
  case kAudioUnitProperty_HostCallbacks:
    return Write(data, m_hostCallbacks);
  case kAudioUnitProperty_FactoryPresets:
    return GetPresets(static_cast<std::vector<AUPreset>*>(data));
  case kAudioUnitProperty_PresentPreset:
    return Write(data, m_currentPreset);
  default:
    return kAudioUnitErr_InvalidProperty;
  }
}

OSStatus CAUBase::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              const void* data, uint32_t size)
{
  if (data == nullptr)
    return kAudioUnitErr_InvalidPropertyValue;
  switch (id)
  {
  case kAudioUnitProperty_StreamFormat:
  {
    CAUElement* target = GetElement(scope, element);
    if (target == nullptr)
      return kAudioUnitErr_InvalidElement;
    if (size != sizeof(AudioStreamBasicDescription))
      return kAudioUnitErr_InvalidPropertyValue;
    if (!StreamFormatWritable(scope, element))
      return kAudioUnitErr_PropertyNotWritable;
    const auto& format = *static_cast<const AudioStreamBasicDescription*>(data);
    // Only what no unit could render is refused here. Further limits, such as the channel counts a
    // unit supports, belong in its ChangeStreamFormat, which gets the format in force next to the
    // requested one.
    if (format.mChannelsPerFrame == 0 || format.mSampleRate <= 0.0)
      return kAudioUnitErr_FormatNotSupported;
    return ChangeStreamFormat(scope, element, target->GetStreamFormat(), format);
  }
  case kAudioUnitProperty_SetRenderCallback:
    if (scope != kAudioUnitScope_Input || GetInput(element) == nullptr)
      return kAudioUnitErr_InvalidElement;
    if (size != sizeof(AURenderCallbackStruct))
      return kAudioUnitErr_InvalidPropertyValue;
    GetInput(element)->SetRenderCallback(*static_cast<const AURenderCallbackStruct*>(data));
    return noErr;
  case kAudioUnitProperty_AudioChannelLayout:
  {
    CAUElement* target = GetElement(scope, element);
    // A missing target is a bad element or a bad scope, so the scope decides: input 5 of a unit
    // with one input gives kAudioUnitErr_InvalidElement, the global scope
    // kAudioUnitErr_InvalidScope.
    if (target == nullptr)
      return scope == kAudioUnitScope_Input || scope == kAudioUnitScope_Output ? kAudioUnitErr_InvalidElement
                                                                                : kAudioUnitErr_InvalidScope;
    if (size != sizeof(AudioChannelLayout))
      return kAudioUnitErr_InvalidPropertyValue;
    return target->SetAudioChannelLayout(*static_cast<const AudioChannelLayout*>(data));
  }
  default:
    break;
  }
  if (scope != kAudioUnitScope_Global)
    return kAudioUnitErr_InvalidScope;
  switch (id)
  {
  case kAudioUnitProperty_ClassInfo:
    // The size is the only sign that data really is a CAUDictionary, so it is compared before the
    // cast is used.
    return size == sizeof(CAUDictionary) ? RestoreState(*static_cast<const CAUDictionary*>(data))
                                         : kAudioUnitErr_InvalidPropertyValue;
  case kAudioUnitProperty_BypassEffect:
  {
    if (size != sizeof(uint32_t))
      return kAudioUnitErr_InvalidPropertyValue;
    const bool bypass = *static_cast<const uint32_t*>(data) != 0;
    // SetBypassEffect is virtual and a unit may do work in it, so it runs only on a change. Any
    // nonzero value means on: after a 1, a 2 changes nothing.
    if (bypass != IsBypassEffect())
      SetBypassEffect(bypass);
    return noErr;
  }
  case kAudioUnitProperty_MaximumFramesPerSlice:
    if (size != sizeof(uint32_t) || *static_cast<const uint32_t*>(data) == 0)
      return kAudioUnitErr_InvalidPropertyValue;
    // The element buffers were prepared for the present limit. Raising it now would let
    // DispatchRender accept more frames than that, so the host has to uninitialize the unit first.
    if (m_initialized)
      return kAudioUnitErr_PropertyNotWritable;
    m_maxFramesPerSlice = *static_cast<const uint32_t*>(data);
    return noErr;
  case kAudioUnitProperty_InPlaceProcessing:
    if (size != sizeof(uint32_t))
      return kAudioUnitErr_InvalidPropertyValue;
    m_inPlace = *static_cast<const uint32_t*>(data) != 0;
    return noErr;
  case kAudioUnitProperty_HostCallbacks:
    if (size != sizeof(HostCallbackInfo))
      return kAudioUnitErr_InvalidPropertyValue;
    m_hostCallbacks = *static_cast<const HostCallbackInfo*>(data);
    return noErr;
  case kAudioUnitProperty_PresentPreset:
  {
    if (size != sizeof(AUPreset))
      return kAudioUnitErr_InvalidPropertyValue;
    const auto& preset = *static_cast<const AUPreset*>(data);
    // Numbers from 0 up are factory presets and go to the unit. The current preset is not touched
    // for them here, so a unit that accepts one records it through SetAFactoryPresetAsCurrent. A
    // negative number marks a user's preset, of which only the record is kept.
    if (preset.presetNumber >= 0)
      return NewFactoryPresetSet(preset);
    m_currentPreset = preset;
    return noErr;
  }
  default:
    return kAudioUnitErr_InvalidProperty;
  }
}

OSStatus CAUBase::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element, const AudioStreamBasicDescription&,
                                     const AudioStreamBasicDescription& format)
{
  CAUElement* target = GetElement(scope, element);
  if (target == nullptr)
    return kAudioUnitErr_InvalidElement;
  // Takes the format without a check of its own, so a stricter override can test it first and then
  // call this version to store it.
  target->SetStreamFormat(format);
  return noErr;
}

// ---- Parameters ----

OSStatus CAUBase::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                               AudioUnitParameterValue& value)
{
  // Parameters live on global element 0 alone; another element number gets the scope error too.
  if (scope != kAudioUnitScope_Global || element != 0)
    return kAudioUnitErr_InvalidScope;
  if (id >= m_parameters.size())
    return kAudioUnitErr_InvalidParameter;
  value = m_parameters[id]->load();
  return noErr;
}

OSStatus CAUBase::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                               AudioUnitParameterValue value, uint32_t)
{
  if (scope != kAudioUnitScope_Global || element != 0)
    return kAudioUnitErr_InvalidScope;
  if (id >= m_parameters.size())
    return kAudioUnitErr_InvalidParameter;
  // The value counts at once and is not limited to a range. The offset within the block goes
  // unused, so a unit that needs changes at an exact sample overrides this.
  m_parameters[id]->store(value);
  return noErr;
}

// ---- State ----

OSStatus CAUBase::SaveState(CAUDictionary& state)
{
  // RestoreState accepts this version number only, so the two must change together.
  state.SetNumber(kVersionKey, 0);
  state.SetNumber(kTypeKey, m_description.componentType);
  state.SetNumber(kSubtypeKey, m_description.componentSubType);
  state.SetNumber(kManufacturerKey, m_description.componentManufacturer);
  // Record i starts at byte 8 * i: three parameters take 24 bytes, with the id of parameter 2 at
  // byte 16 and its value at byte 20.
  CAUDictionary::CData values(m_parameters.size() * kParameterRecord);
  for (uint32_t i = 0; i < m_parameters.size(); ++i)
  {
    const float value = m_parameters[i]->load();
    // The bytes are copied in the machine's own order, and RestoreState reads them back the same
    // way.
    std::memcpy(values.data() + i * kParameterRecord, &i, 4);
    std::memcpy(values.data() + i * kParameterRecord + 4, &value, 4);
  }
  state.SetData(kDataKey, std::move(values));
  state.SetText(kNameKey, m_currentPreset.presetName);
  return noErr;
}

OSStatus CAUBase::RestoreState(const CAUDictionary& state)
{
  const int64_t* version = state.GetNumber(kVersionKey);
  const int64_t* type = state.GetNumber(kTypeKey);
  const int64_t* subtype = state.GetNumber(kSubtypeKey);
  const int64_t* manufacturer = state.GetNumber(kManufacturerKey);
  // All four entries must be present and match, so the state of another unit is refused before
  // anything has changed.
  if (version == nullptr || *version != 0 || type == nullptr || *type != m_description.componentType ||
      subtype == nullptr || *subtype != m_description.componentSubType || manufacturer == nullptr ||
      *manufacturer != m_description.componentManufacturer)
    return kAudioUnitErr_InvalidPropertyValue;
  // The entry is optional: without it the parameters keep their values and the rest is still
  // restored.
  if (const CAUDictionary::CData* values = state.GetData(kDataKey))
  {
    // Refused before the first parameter is set: 20 bytes would be two records and 4 bytes left
    // over, and the loop's copies would run past the end.
    if (values->size() % kParameterRecord != 0)
      return kAudioUnitErr_InvalidPropertyValue;
    for (size_t at = 0; at < values->size(); at += kParameterRecord)
    {
      uint32_t id = 0;
      float value = 0.0f;
      std::memcpy(&id, values->data() + at, 4);
      std::memcpy(&value, values->data() + at + 4, 4);
      // An id the unit does not have is skipped, so a state with more parameters still loads, and
      // a parameter without a record keeps its value. Going through the virtual SetParameter shows
      // the unit each restored value as if the host had set it.
      if (id < m_parameters.size())
        SetParameter(id, kAudioUnitScope_Global, 0, value, 0);
    }
  }
  // The state holds the preset's name but not its number, so even a saved factory preset comes
  // back with -1, as a user's preset. Without a name the current preset stays.
  if (const std::string* name = state.GetText(kNameKey))
    m_currentPreset = {-1, *name};
  return noErr;
}
} // namespace AU
