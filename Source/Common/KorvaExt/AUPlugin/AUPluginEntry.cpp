/*
 * Gives a host a block of function pointers and passes its calls on to the unit that the block
 * owns. MakeAUPlugInInterface allocates the block and picks the lookup for the component type,
 * Open builds the unit into it, the methods that the lookup returns reach the unit through
 * WithUnit, and Close destroys unit and block together. DispatchComponentRequest serves
 * component-manager callers with the same kind of block, kept in their storage pointer: it unpacks
 * the request's argument slots and calls the method that Lookup names. Until Open has succeeded
 * the unit pointer is null, and the forwarding methods answer kNotOpen.
 */
#include "KorvaExt/AUPlugin/AUPluginEntry.h"
#include "Korva/System/Threads/CThread.h"

#include "KorvaExt/AUPlugin/CAUPlug.h"
#include "Platform/Lifetime/ClosedAtUnload.h"

#include <string>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <exception>
#include <new>
#include <type_traits>

namespace KorvaExt::AUPlugin {
using namespace AU;

namespace {
// The block: the interface first (hosts see only that), then what the
// methods need to reach the unit.
struct SPlugInBlock
{
  AudioComponentPlugInInterface interface;
  AudioComponentDescription description;
  TCreateUnit create = nullptr;
  // Owned by the block: set by Open, deleted by Close, null until the first successful Open.
  CAUPlug* unit = nullptr;
};
// A caller passes the interface's address back as self, and BlockOf reads that same address as the
// whole block. This works only while the interface sits at offset 0.
static_assert(offsetof(SPlugInBlock, interface) == 0);

// Precondition: self is the address of a block made by MakeAUPlugInInterface. Nothing here can
// detect another pointer, so null is filtered by the callers that may receive it.
SPlugInBlock& BlockOf(void* self)
{
  return *static_cast<SPlugInBlock*>(self);
}

// Every method of an unopened block answers this.
constexpr OSStatus kNotOpen = kAudioUnitErr_Uninitialized;

// The instance argument is ignored, because the block itself identifies the unit. Failures are
// turned into status codes here, as no C++ exception may cross the host's C function pointer.
OSStatus Open(void* self, AudioComponentInstance)
{
  SPlugInBlock& block = BlockOf(self);
  // A second open keeps the existing unit, so its state is not lost and no unit leaks.
  if (block.unit != nullptr)
    return noErr;
  try
  {
    block.unit = block.create(block.description);
    if (block.unit == nullptr)
      return -1;
    // The unit learns the interface's address as its instance, which is the value CAUPlug later
    // puts into its gesture events so that the host can tell whose parameter moved.
    block.unit->SetComponentInstance(&block.interface);
    return noErr;
  }
  catch (OSStatus error)
  {
    // A unit's constructor may throw a status code, which reaches the host unchanged.
    return error;
  }
  catch (const std::bad_alloc&)
  {
    return memFullErr;
  }
  catch (const std::exception& error)
  {
    Korva::System::AddThreadLogMessage(Korva::Core::IMessageLog::kError, (std::string("AU plug-in: the unit could not be opened: ") + error.what()).c_str());
    return -1;
  }
  catch (...)
  {
    return -1;
  }
}

OSStatus Close(void* self)
{
  // The order matters: the block leaves the unload registry first, so that the module's unload
  // cannot close it a second time, and the unit goes before the block that holds its pointer.
  // After this call self is dangling.
  SPlugInBlock* block = &BlockOf(self);
  Korva::Platform::UnregisterOpenObject(block);
  delete block->unit;
  delete block;
  return noErr;
}

// The common gate of the forwarding methods: it runs the callable on the block's unit, or answers
// kNotOpen without running it. The callables capture the arguments by reference, which works
// because they run before the method returns.
template <class F>
OSStatus WithUnit(void* self, F&& call)
{
  CAUPlug* unit = BlockOf(self).unit;
  return unit != nullptr ? call(*unit) : kNotOpen;
}

OSStatus Initialize(void* self)
{
  return WithUnit(self, [](CAUPlug& unit) { return unit.DispatchInitialize(); });
}

OSStatus Uninitialize(void* self)
{
  return WithUnit(self, [](CAUPlug& unit) { return unit.DispatchUninitialize(); });
}

OSStatus GetPropertyInfo(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         uint32_t* size, bool* writable)
{
  return WithUnit(self, [&](CAUPlug& unit) { return unit.DispatchGetPropertyInfo(id, scope, element, size, writable); });
}

OSStatus GetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                     uint32_t* size)
{
  return WithUnit(self, [&](CAUPlug& unit) { return unit.DispatchGetProperty(id, scope, element, data, size); });
}

OSStatus SetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                     const void* data, uint32_t size)
{
  return WithUnit(self, [&](CAUPlug& unit) { return unit.DispatchSetProperty(id, scope, element, data, size); });
}

OSStatus GetParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                      AudioUnitParameterValue* value)
{
  // The unit takes a reference here, so a null value pointer has to be refused before it is
  // dereferenced.
  return WithUnit(self, [&](CAUPlug& unit) { return value != nullptr ? unit.GetParameter(id, scope, element, *value) : kAudioUnitErr_InvalidParameter; });
}

OSStatus SetParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                      AudioUnitParameterValue value, uint32_t offset)
{
  return WithUnit(self, [&](CAUPlug& unit) { return unit.DispatchSetParameter(id, scope, element, value, offset); });
}

OSStatus Reset(void* self, AudioUnitScope scope, AudioUnitElement element)
{
  return WithUnit(self, [&](CAUPlug& unit) { return unit.DispatchReset(scope, element); });
}

OSStatus AddPropertyListener(void* self, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* userData)
{
  return WithUnit(self, [&](CAUPlug& unit) { return unit.AddPropertyListener(id, proc, userData); });
}

OSStatus RemovePropertyListener(void* self, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* userData)
{
  return WithUnit(self, [&](CAUPlug& unit) { return unit.RemovePropertyListener(id, proc, userData); });
}

OSStatus Render(void* self, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp, uint32_t bus,
                uint32_t frames, AudioBufferList* data)
{
  return WithUnit(self, [&](CAUPlug& unit) { return unit.DispatchRender(flags, timeStamp, bus, frames, data); });
}

// Render notifications and scheduled parameters are accepted and unused:
// hosts here set parameters directly.
OSStatus AcceptAndIgnore(void* self)
{
  return WithUnit(self, [](CAUPlug&) { return noErr; });
}

OSStatus MIDIEvent(void* self, uint32_t status, uint32_t data1, uint32_t data2, uint32_t offset)
{
  return WithUnit(self, [&](CAUPlug& unit) { return unit.DispatchMIDIEvent(status, data1, data2, offset); });
}

OSStatus SysEx(void* self, const uint8_t* data, uint32_t length)
{
  return WithUnit(self, [&](CAUPlug& unit) { return unit.DispatchSysEx(data, length); });
}

// An instrument's notes by note number: a start is a note on (velocity
// 0 to 127), a stop a note off, on the group's channel.
OSStatus StartNote(void* self, uint32_t, uint32_t group, uint32_t* noteId, uint32_t offset, float pitch,
                   float velocity)
{
  // The pitch is clamped to 0 to 127 and its fraction dropped: 60.9 becomes note 60 and 130
  // becomes note 127. Clamping comes before the conversion because converting a negative float to
  // an unsigned integer is undefined.
  const auto note = static_cast<uint32_t>(pitch < 0.0f ? 0.0f : pitch > 127.0f ? 127.0f : pitch);
  // The note number doubles as the note's id, which is how StopNote can build its note off without
  // a table of sounding notes.
  if (noteId != nullptr)
    *noteId = note;
  const auto level = static_cast<uint32_t>(velocity < 0.0f ? 0.0f : velocity > 127.0f ? 127.0f : velocity);
  // The low four bits of the group pick the channel: group 17 gives channel 1 and so status 0x91.
  return MIDIEvent(self, 0x90 | (group & 0x0F), note, level, offset);
}

OSStatus StopNote(void* self, uint32_t group, uint32_t noteId, uint32_t offset)
{
  // The id is the number that StartNote handed out. It is masked to seven bits so that a foreign
  // value still makes a valid data byte.
  return MIDIEvent(self, 0x80 | (group & 0x0F), noteId & 0x7F, 0, offset);
}

// The casts erase each method's signature, and a caller must cast back to exactly the same one
// before calling. A changed parameter list therefore has to be changed in the matching AU method
// type and in CallBlockMethod too, as the compiler cannot notice a mismatch. Null tells the host
// that the selector is not supported.
AudioComponentMethod BaseMethod(int16_t selector)
{
  switch (selector)
  {
  case kAudioUnitInitializeSelect: return reinterpret_cast<AudioComponentMethod>(&Initialize);
  case kAudioUnitUninitializeSelect: return reinterpret_cast<AudioComponentMethod>(&Uninitialize);
  case kAudioUnitGetPropertyInfoSelect: return reinterpret_cast<AudioComponentMethod>(&GetPropertyInfo);
  case kAudioUnitGetPropertySelect: return reinterpret_cast<AudioComponentMethod>(&GetProperty);
  case kAudioUnitSetPropertySelect: return reinterpret_cast<AudioComponentMethod>(&SetProperty);
  case kAudioUnitGetParameterSelect: return reinterpret_cast<AudioComponentMethod>(&GetParameter);
  case kAudioUnitSetParameterSelect: return reinterpret_cast<AudioComponentMethod>(&SetParameter);
  case kAudioUnitResetSelect: return reinterpret_cast<AudioComponentMethod>(&Reset);
  case kAudioUnitAddPropertyListenerSelect: return reinterpret_cast<AudioComponentMethod>(&AddPropertyListener);
  // Both removal selectors lead to one method, which takes the listener's user data as well as its
  // function.
  case kAudioUnitRemovePropertyListenerSelect:
  case kAudioUnitRemovePropertyListenerWithUserDataSelect:
    return reinterpret_cast<AudioComponentMethod>(&RemovePropertyListener);
  case kAudioUnitRenderSelect: return reinterpret_cast<AudioComponentMethod>(&Render);
  case kAudioUnitAddRenderNotifySelect:
  case kAudioUnitRemoveRenderNotifySelect:
  case kAudioUnitScheduleParametersSelect: return reinterpret_cast<AudioComponentMethod>(&AcceptAndIgnore);
  default: return nullptr;
  }
}

// The lookups are layered: this one adds the MIDI selectors and leaves the rest to BaseMethod, and
// MusicDeviceLookup adds the note selectors on top of this one. A selector added to BaseMethod
// thus reaches all three component kinds.
AudioComponentMethod MIDIEffectLookup(int16_t selector)
{
  switch (selector)
  {
  case kMusicDeviceMIDIEventSelect: return reinterpret_cast<AudioComponentMethod>(&MIDIEvent);
  case kMusicDeviceSysExSelect: return reinterpret_cast<AudioComponentMethod>(&SysEx);
  default: return BaseMethod(selector);
  }
}

AudioComponentMethod MusicDeviceLookup(int16_t selector)
{
  switch (selector)
  {
  // Preparing and releasing instruments succeeds without effect on an open unit, and answers
  // kNotOpen on an unopened one.
  case kMusicDevicePrepareInstrumentSelect:
  case kMusicDeviceReleaseInstrumentSelect: return reinterpret_cast<AudioComponentMethod>(&AcceptAndIgnore);
  case kMusicDeviceStartNoteSelect: return reinterpret_cast<AudioComponentMethod>(&StartNote);
  case kMusicDeviceStopNoteSelect: return reinterpret_cast<AudioComponentMethod>(&StopNote);
  default: return MIDIEffectLookup(selector);
  }
}
} // namespace

ELookupKind LookupKindOfType(uint32_t componentType)
{
  if (componentType == kAudioUnitType_MusicEffect || componentType == kAudioUnitType_MIDIProcessor)
    return ELookupKind::kMIDIEffect;
  if (componentType == kAudioUnitType_MusicDevice)
    return ELookupKind::kMusicDevice;
  // Types not named above, plain effects among them, get no MIDI selectors.
  return ELookupKind::kBase;
}

AudioComponentPlugInInterface* MakeAUPlugInInterface(const AudioComponentDescription* description,
                                                     TCreateUnit create)
{
  if (description == nullptr || create == nullptr)
    return nullptr;
  // The unit is not built yet: the block only remembers the description and the creation function,
  // which Open uses later. The caller must end the block through Close or
  // ReleaseAUPlugInInterface.
  auto* block = new SPlugInBlock;
  block->description = *description;
  block->create = create;
  block->interface.Open = &Open;
  block->interface.Close = &Close;
  // A block the host never closes is closed at the module's unload.
  Korva::Platform::RegisterOpenObject(block, [](void* self) { (void)Close(self); });
  // There is no default case, so a new lookup kind needs its own line here, otherwise Lookup would
  // stay unset for it.
  switch (LookupKindOfType(description->componentType))
  {
  case ELookupKind::kMIDIEffect: block->interface.Lookup = &MIDIEffectLookup; break;
  case ELookupKind::kMusicDevice: block->interface.Lookup = &MusicDeviceLookup; break;
  case ELookupKind::kBase: block->interface.Lookup = &BaseMethod; break;
  }
  return &block->interface;
}

void ReleaseAUPlugInInterface(AudioComponentPlugInInterface* block)
{
  // Close also works on a block that was never opened, since deleting its null unit does nothing.
  if (block != nullptr)
    Close(block);
}

CAUPlug* GetUnitOfPlugInInterface(void* block)
{
  return block != nullptr ? BlockOf(block).unit : nullptr;
}

namespace {
constexpr OSStatus kParamErr = -50;

// Decides both what "can do" reports and what CallBlockMethod lets through, so this list and the
// switch there must be changed together. Selectors that the lookups answer but this list omits,
// such as render notifications and scheduled parameters, get badComponentSelector on this path.
bool IsComponentManagerRequest(int16_t selector)
{
  switch (selector)
  {
  case kAudioUnitInitializeSelect:
  case kAudioUnitUninitializeSelect:
  case kAudioUnitGetPropertyInfoSelect:
  case kAudioUnitGetPropertySelect:
  case kAudioUnitSetPropertySelect:
  case kAudioUnitGetParameterSelect:
  case kAudioUnitSetParameterSelect:
  case kAudioUnitResetSelect:
  case kAudioUnitAddPropertyListenerSelect:
  case kAudioUnitRemovePropertyListenerSelect:
  case kAudioUnitRemovePropertyListenerWithUserDataSelect:
  case kAudioUnitRenderSelect:
  case kMusicDeviceMIDIEventSelect:
  case kMusicDeviceSysExSelect:
    return true;
  default:
    return false;
  }
}

// Reads one argument slot as the type the method expects. Pointers, function pointers included,
// are reinterpreted from the slot's integer, and the other types are converted by value. A float
// must not go through here, as its bits would be converted as a number.
template <class T>
T Arg(const ComponentParameters& params, int index)
{
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<T>(params.params[index]);
  else
    return static_cast<T>(params.params[index]);
}

// The unit's request through the block's own method.
OSStatus CallBlockMethod(AudioComponentPlugInInterface& block, const ComponentParameters& p)
{
  // The block's own lookup is asked first, so a MIDI request to a block of the base kind finds no
  // method and is refused.
  const AudioComponentMethod method = block.Lookup(p.what);
  if (method == nullptr || !IsComponentManagerRequest(p.what))
    return badComponentSelector;
  void* self = &block;
  switch (p.what)
  {
  // Each case casts the method back to the signature it was defined with and takes the arguments
  // in their declared order, slot 0 being the first one after self.
  case kAudioUnitInitializeSelect: return reinterpret_cast<AUInitializeMethod>(method)(self);
  case kAudioUnitUninitializeSelect: return reinterpret_cast<AUUninitializeMethod>(method)(self);
  case kAudioUnitGetPropertyInfoSelect:
    return reinterpret_cast<AUGetPropertyInfoMethod>(method)(
        self, Arg<AudioUnitPropertyID>(p, 0), Arg<AudioUnitScope>(p, 1), Arg<AudioUnitElement>(p, 2),
        Arg<uint32_t*>(p, 3), Arg<bool*>(p, 4));
  case kAudioUnitGetPropertySelect:
    return reinterpret_cast<AUGetPropertyMethod>(method)(self, Arg<AudioUnitPropertyID>(p, 0),
                                                         Arg<AudioUnitScope>(p, 1), Arg<AudioUnitElement>(p, 2),
                                                         Arg<void*>(p, 3), Arg<uint32_t*>(p, 4));
  case kAudioUnitSetPropertySelect:
    return reinterpret_cast<AUSetPropertyMethod>(method)(self, Arg<AudioUnitPropertyID>(p, 0),
                                                         Arg<AudioUnitScope>(p, 1), Arg<AudioUnitElement>(p, 2),
                                                         Arg<const void*>(p, 3), Arg<uint32_t>(p, 4));
  case kAudioUnitGetParameterSelect:
    return reinterpret_cast<AUGetParameterMethod>(method)(self, Arg<AudioUnitParameterID>(p, 0),
                                                          Arg<AudioUnitScope>(p, 1), Arg<AudioUnitElement>(p, 2),
                                                          Arg<AudioUnitParameterValue*>(p, 3));
  case kAudioUnitSetParameterSelect:
  {
    // The value travels as the bits of a float.
    const auto bits = static_cast<uint32_t>(p.params[3]);
    // Copying the bits keeps the value: slot bits 0x3F800000 become 1.0, where a numeric
    // conversion would give 1065353216.
    AudioUnitParameterValue value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return reinterpret_cast<AUSetParameterMethod>(method)(self, Arg<AudioUnitParameterID>(p, 0),
                                                          Arg<AudioUnitScope>(p, 1), Arg<AudioUnitElement>(p, 2), value,
                                                          Arg<uint32_t>(p, 4));
  }
  case kAudioUnitResetSelect:
    return reinterpret_cast<AUResetMethod>(method)(self, Arg<AudioUnitScope>(p, 0), Arg<AudioUnitElement>(p, 1));
  // Adding and removing listeners share one cast because the methods have the same parameter list.
  case kAudioUnitAddPropertyListenerSelect:
  case kAudioUnitRemovePropertyListenerSelect:
  case kAudioUnitRemovePropertyListenerWithUserDataSelect:
    return reinterpret_cast<AUAddPropertyListenerMethod>(method)(
        self, Arg<AudioUnitPropertyID>(p, 0), Arg<AudioUnitPropertyListenerProc>(p, 1), Arg<void*>(p, 2));
  case kAudioUnitRenderSelect:
    return reinterpret_cast<AURenderMethod>(method)(self, Arg<AudioUnitRenderActionFlags*>(p, 0),
                                                    Arg<const AudioTimeStamp*>(p, 1), Arg<uint32_t>(p, 2),
                                                    Arg<uint32_t>(p, 3), Arg<AudioBufferList*>(p, 4));
  case kMusicDeviceMIDIEventSelect:
    return reinterpret_cast<MusicDeviceMIDIEventMethod>(method)(self, Arg<uint32_t>(p, 0), Arg<uint32_t>(p, 1),
                                                                Arg<uint32_t>(p, 2), Arg<uint32_t>(p, 3));
  case kMusicDeviceSysExSelect:
    return reinterpret_cast<MusicDeviceSysExMethod>(method)(self, Arg<const uint8_t*>(p, 0), Arg<uint32_t>(p, 1));
  default: return badComponentSelector;
  }
}

ComponentResult OpenComponent(const ComponentParameters& params, void** storage, TCreateUnit create)
{
  // Storage that already holds a block counts as open, so a repeated open neither replaces nor
  // leaks it.
  if (*storage != nullptr)
    return noErr;
  const auto* description = Arg<const AudioComponentDescription*>(params, 0);
  AudioComponentPlugInInterface* block = MakeAUPlugInInterface(description, create);
  // The creation function was checked by the caller, so null here means that the request carried
  // no description.
  if (block == nullptr)
    return kParamErr;
  const OSStatus opened = block->Open(block, block);
  if (opened != noErr)
  {
    // The half-made block is released and the storage stays null, so later requests are answered
    // as not open.
    ReleaseAUPlugInInterface(block);
    return opened;
  }
  *storage = block;
  return noErr;
}
} // namespace

ComponentResult DispatchComponentRequest(ComponentParameters* params, void** storage, TCreateUnit create)
{
  if (params == nullptr || storage == nullptr || create == nullptr)
    return kParamErr;
  try
  {
    // Read before the switch, because the close request clears the storage and still needs the
    // block afterwards.
    auto* block = static_cast<AudioComponentPlugInInterface*>(*storage);
    switch (params->what)
    {
    case kComponentOpenSelect: return OpenComponent(*params, storage, create);
    case kComponentCloseSelect:
    {
      *storage = nullptr;
      // The storage is already null at this point, so it never points at a destroyed block.
      // Closing without a block succeeds.
      return block != nullptr ? block->Close(block) : noErr;
    }
    case kComponentCanDoSelect:
    {
      const auto selector = static_cast<int16_t>(params->params[0]);
      // The range from version up to open covers the four standard requests, which have cases of
      // their own in this switch.
      return (selector >= kComponentVersionSelect && selector <= kComponentOpenSelect) ||
                     IsComponentManagerRequest(selector)
                 ? 1
                 : 0;
    }
    case kComponentVersionSelect:
    {
      CAUPlug* unit = block != nullptr ? GetUnitOfPlugInInterface(block) : nullptr;
      // The version belongs to the unit, so it can be told only after a successful open.
      return unit != nullptr ? static_cast<ComponentResult>(unit->Version()) : kNotOpen;
    }
    default: return block != nullptr ? CallBlockMethod(*block, *params) : kNotOpen;
    }
  }
  catch (...)
  {
    return -1;
  }
}

} // namespace KorvaExt::AUPlugin
