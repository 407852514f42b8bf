// The built AU deliverables as a host reaches them: the module's factory
// function, the interface block's lookup by component type, and one
// instance opened, initialised, rendered and closed through its methods.
#include "Platform/AudioUnit/AudioComponentPlugIn.h"
#include "Platform/AudioUnit/ComponentManager.h"

#include "Support/ModuleUnloading.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <utility>
#include <vector>

using namespace AU;

namespace {
struct SModule
{
  // RTLD_NOW resolves the module's symbols at load, so an unresolved one fails here and not in the
  // middle of a test. If the load fails, both handle and entry stay null, which is why the tests
  // assert on entry before using it.
  explicit SModule(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
  {
    if (handle != nullptr)
      entry = reinterpret_cast<AudioComponentFactoryFunction>(dlsym(handle, "AudioUnitPlugFactoryEntry"));
  }
  // The module stays loaded, as a host keeps a component's bundle: what its
  // statics hold (the product's registered factories, the message loop) is
  // released at exit, not when a test ends.
  void* handle;
  AudioComponentFactoryFunction entry = nullptr;
};

// Subtype and manufacturer are the same for every module under test; only the type varies between
// calls.
AudioComponentDescription Description(uint32_t type)
{
  AudioComponentDescription description;
  description.componentType = type;
  description.componentSubType = FourCC("1kh1");
  description.componentManufacturer = FourCC("vtrl");
  return description;
}

// Lookup gives an untyped pointer, so T has to be the function type that belongs to the selector;
// nothing checks the pairing. An unanswered selector yields null, which must not be called.
template <class T>
T Method(AudioComponentPlugInInterface* block, int16_t selector)
{
  return reinterpret_cast<T>(block->Lookup(selector));
}

TEST(AUPluginModule, LookupsAnswerTheSelectorsOfTheirComponentType)
{
  SModule module(KORVA_AU_EFFECT_MODULE);
  ASSERT_NE(module.entry, nullptr) << dlerror();
  // A null description gets a null block instead of a crash.
  EXPECT_EQ(module.entry(nullptr), nullptr);
  // The effect module alone is asked for all four types, so the differences below come from the
  // type in the description and not from the module that was loaded.
  const struct
  {
    uint32_t type;
    bool midi;
    bool notes;
  } kinds[] = {{kAudioUnitType_Effect, false, false},
               {kAudioUnitType_MusicEffect, true, false},
               {kAudioUnitType_MIDIProcessor, true, false},
               {kAudioUnitType_MusicDevice, true, true}};
  for (const auto& kind : kinds)
  {
    const AudioComponentDescription description = Description(kind.type);
    AudioComponentPlugInInterface* block = module.entry(&description);
    ASSERT_NE(block, nullptr);
    // These selectors are answered whatever the type is; the next list is refused whatever the
    // type is. Only the MIDI and note selectors further down depend on the type.
    for (const int16_t selector : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 14, 15, 16, 17, 18})
      EXPECT_NE(block->Lookup(selector), nullptr) << selector;
    for (const int16_t selector : {8, 12, 13, 19, 20, 21})
      EXPECT_EQ(block->Lookup(selector), nullptr) << selector;
    // The expected flags go by type: an effect answers neither MIDI nor notes, a music effect and
    // a MIDI processor answer MIDI and SysEx only, and a music device answers the note selector as
    // well.
    EXPECT_EQ(block->Lookup(kMusicDeviceMIDIEventSelect) != nullptr, kind.midi);
    EXPECT_EQ(block->Lookup(kMusicDeviceSysExSelect) != nullptr, kind.midi);
    EXPECT_EQ(block->Lookup(kMusicDeviceStartNoteSelect) != nullptr, kind.notes);
    // Methods of a block never opened answer without a unit.
    EXPECT_EQ(Method<AUInitializeMethod>(block, kAudioUnitInitializeSelect)(block), kAudioUnitErr_Uninitialized);
    // Close is called on a block that was never opened, so it has to cope with there being no unit
    // behind it.
    block->Close(block);
  }
}

// Render callback that feeds the effect a constant 0.25 in every sample of every buffer, whatever
// the time or bus. A constant lets a test compare a single output sample without working out a
// phase. Each buffer must have room for the given number of floats.
OSStatus SineInput(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, uint32_t, uint32_t frames,
                   AudioBufferList* data)
{
  for (uint32_t b = 0; b < data->mNumberBuffers; ++b)
    for (uint32_t f = 0; f < frames; ++f)
      static_cast<float*>(data->mBuffers[b].mData)[f] = 0.25f;
  return noErr;
}

// Walks each deliverable through the host's order of calls: open, connect an input, initialise,
// send a note, render, uninitialise, close. A failed step up to rendering ends the test, since the
// later steps build on it.
TEST(AUPluginModule, EachDeliverableOpensInitialisesAndRenders)
{
  const struct
  {
    const char* path;
    uint32_t type;
  } deliverables[] = {{KORVA_AU_EFFECT_MODULE, kAudioUnitType_Effect},
                      {KORVA_AU_INSTRUMENT_MODULE, kAudioUnitType_MusicDevice},
                      {KORVA_AU_MIDI_EFFECT_MODULE, kAudioUnitType_MusicEffect}};
  for (const auto& deliverable : deliverables)
  {
    SModule module(deliverable.path);
    ASSERT_NE(module.entry, nullptr) << deliverable.path;
    const AudioComponentDescription description = Description(deliverable.type);
    AudioComponentPlugInInterface* block = module.entry(&description);
    ASSERT_EQ(block->Open(block, nullptr), noErr) << deliverable.path;
    // Only the effect is given an input to pull from; the other two are rendered without a
    // callback. It is set before initialisation, and input stays in scope until the three render
    // calls below are done.
    if (deliverable.type == kAudioUnitType_Effect)
    {
      AURenderCallbackStruct input{&SineInput, nullptr};
      ASSERT_EQ(Method<AUSetPropertyMethod>(block, kAudioUnitSetPropertySelect)(
                    block, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &input, sizeof(input)),
                noErr);
    }
    ASSERT_EQ(Method<AUInitializeMethod>(block, kAudioUnitInitializeSelect)(block), noErr) << deliverable.path;
    // Non-null for the music device and music effect types, null for the plain effect. The bytes
    // are a note-on on the first channel, key 60, velocity 100, at offset 0 of the next block.
    if (block->Lookup(kMusicDeviceMIDIEventSelect) != nullptr)
    {
      EXPECT_EQ(Method<MusicDeviceMIDIEventMethod>(block, kMusicDeviceMIDIEventSelect)(block, 0x90, 60, 100, 0),
                noErr);
    }
    // Filled with 9 so that a render that leaves the buffers untouched cannot pass for the
    // expected 0.25.
    std::vector<float> left(128, 9.0f);
    std::vector<float> right(128, 9.0f);
    AudioBufferList list;
    list.mNumberBuffers = 2;
    // One channel per buffer, with the size in bytes: 128 frames of 4-byte floats make 512.
    list.mBuffers[0] = {1, 128 * 4, left.data()};
    list.mBuffers[1] = {1, 128 * 4, right.data()};
    const auto render = Method<AURenderMethod>(block, kAudioUnitRenderSelect);
    for (int i = 0; i < 3; ++i)
    {
      AudioUnitRenderActionFlags flags = 0;
      AudioTimeStamp time;
      // Time runs on without gaps, one block per call: 0, 128, 256.
      time.mSampleTime = 128.0 * i;
      ASSERT_EQ(render(block, &flags, &time, 0, 128, &list), noErr) << deliverable.path;
    }
    if (deliverable.type == kAudioUnitType_Effect)
    {
      // The last sample of the third block: the constant input comes through the effect at its
      // original level.
      EXPECT_FLOAT_EQ(left[127], 0.25f);
    }
    EXPECT_EQ(Method<AUUninitializeMethod>(block, kAudioUnitUninitializeSelect)(block), noErr);
    EXPECT_EQ(block->Close(block), noErr);
  }
}
} // namespace

namespace {
// A host that unloads the module with a unit left open (initialised and
// rendered, never closed): the module's threads stop at the unload instead
// of running on in code that is gone, and the module really goes.
TEST(AUPluginModule, UnloadingWithAUnitLeftOpenStopsTheModulesThreads)
{
  // The tests before it in a whole run keep these modules loaded.
  if (!Korva::Testing::RunsAloneInItsProcess())
    return;
  // Taken before either module is loaded. Both rounds compare against it, so the first module's
  // threads must be gone before the second round can hold.
  const int threadsBefore = Korva::Testing::ProcessThreadCount();
  for (const char* path : {KORVA_AU_EFFECT_MODULE, KORVA_AU_INSTRUMENT_MODULE})
  {
    SCOPED_TRACE(path);
    // Loaded directly and not through SModule, because this test gives the handle away to be
    // unloaded.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const auto entry = reinterpret_cast<AudioComponentFactoryFunction>(dlsym(handle, "AudioUnitPlugFactoryEntry"));
    ASSERT_NE(entry, nullptr);
    const AudioComponentDescription description =
        Description(path == KORVA_AU_EFFECT_MODULE ? kAudioUnitType_Effect : kAudioUnitType_MusicDevice);
    AudioComponentPlugInInterface* block = entry(&description);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->Open(block, nullptr), noErr);
    ASSERT_EQ(Method<AUInitializeMethod>(block, kAudioUnitInitializeSelect)(block), noErr);
    // Without this check the test could pass for a module that never started a thread.
    EXPECT_GT(Korva::Testing::ProcessThreadCount(), threadsBefore) << "the unit runs threads of the module";
    // The block is left open on purpose. It belongs to the module, so it must not be touched after
    // this call.
    Korva::Testing::ExpectUnloadedWithItsThreads(handle, path, threadsBefore);
  }
}
} // namespace

namespace {
// Packs a selector and its arguments as one component-manager request. paramSize counts bytes, not
// arguments: with 8-byte pointers, the five arguments of a render give 40. It is held in 8 bits,
// so an argument list must stay below 256 bytes, and it must also fit the params array.
ComponentParameters Request(int16_t what, std::vector<intptr_t> arguments)
{
  ComponentParameters params;
  params.what = what;
  params.paramSize = static_cast<uint8_t>(arguments.size() * sizeof(intptr_t));
  for (size_t i = 0; i < arguments.size(); ++i)
    params.params[i] = arguments[i];
  return params;
}

// A host of the older component-manager interface: every request through
// the module's CAUPlugEntry with the instance's slot.
TEST(AUPluginModule, TheComponentManagerEntryOpensRendersAndClosesTheEffect)
{
  void* handle = dlopen(KORVA_AU_EFFECT_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr);
  const auto entry = reinterpret_cast<ComponentEntryFunction>(dlsym(handle, "CAUPlugEntry"));
  ASSERT_NE(entry, nullptr);
  // The instance's slot, passed by address with every request: null before the open, filled by it,
  // and null again after the close.
  void* storage = nullptr;
  // Each request is built afresh and lives only for the duration of its call.
  auto call = [&](int16_t what, std::vector<intptr_t> arguments) {
    ComponentParameters params = Request(what, std::move(arguments));
    return entry(&params, &storage);
  };
  EXPECT_EQ(call(kAudioUnitInitializeSelect, {}), kAudioUnitErr_Uninitialized) << "not open yet";
  const AudioComponentDescription description = Description(kAudioUnitType_Effect);
  // In this interface the open request carries a pointer to the description as its argument, where
  // the factory function took it directly.
  ASSERT_EQ(call(kComponentOpenSelect, {reinterpret_cast<intptr_t>(&description)}), noErr);
  ASSERT_NE(storage, nullptr);
  // The note selector gets 0 because the instance was opened as a plain effect, and 77 because it
  // is no known selector.
  const struct
  {
    int16_t selector;
    ComponentResult canDo;
  } canDo[] = {{kComponentOpenSelect, 1},          {kComponentVersionSelect, 1},  {kAudioUnitRenderSelect, 1},
               {kAudioUnitGetPropertySelect, 1},   {kMusicDeviceStartNoteSelect, 0}, {77, 0}};
  for (const auto& item : canDo)
    EXPECT_EQ(call(kComponentCanDoSelect, {item.selector}), item.canDo) << item.selector;
  EXPECT_GT(call(kComponentVersionSelect, {}), 0);
  // An unknown selector is answered with an error code, in agreement with the 0 it got from the
  // can-do question.
  EXPECT_EQ(call(77, {}), badComponentSelector);

  AURenderCallbackStruct input{&SineInput, nullptr};
  // Same arguments in the same order as the property method of the block: property, scope,
  // element, data, size.
  ASSERT_EQ(call(kAudioUnitSetPropertySelect, {kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0,
                                               reinterpret_cast<intptr_t>(&input), sizeof(input)}),
            noErr);
  ASSERT_EQ(call(kAudioUnitInitializeSelect, {}), noErr);
  std::vector<float> left(128, 9.0f);
  std::vector<float> right(128, 9.0f);
  AudioBufferList list;
  list.mNumberBuffers = 2;
  list.mBuffers[0] = {1, 128 * 4, left.data()};
  list.mBuffers[1] = {1, 128 * 4, right.data()};
  for (int i = 0; i < 3; ++i)
  {
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp time;
    time.mSampleTime = 128.0 * i;
    // Flags, time stamp, output bus 0, frame count and buffer list, with the pointers carried as
    // integers.
    ASSERT_EQ(call(kAudioUnitRenderSelect, {reinterpret_cast<intptr_t>(&flags), reinterpret_cast<intptr_t>(&time), 0,
                                            128, reinterpret_cast<intptr_t>(&list)}),
              noErr);
  }
  EXPECT_FLOAT_EQ(left[127], 0.25f) << "the effect renders as through the factory's block";
  EXPECT_EQ(call(kComponentCloseSelect, {}), noErr);
  EXPECT_EQ(storage, nullptr);
  // A null request is answered with an error, even with the slot already emptied by the close.
  EXPECT_EQ(entry(nullptr, &storage), -50);
}
} // namespace
