// The built VST3 bundles loaded by our own VST3 host: the factory's class,
// buses, preparation, processing with parameter queues and events, the state
// between instances and the controller's parameter list and units.
#include "Common/Korva/Audio/VSTHost/VSTTestPlugin.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/VST3Host/Module/CVST3AttributeList.h"
#include "Korva/Audio/VST3Host/Module/CVST3MemoryStream.h"
#include "Korva/Audio/VST3Host/Module/CVST3Module.h"
#include "Korva/Audio/VST3Host/Module/IVTAExtensionInterface.h"
#include "Korva/Audio/VST3Host/Module/VST3Strings.h"
#include "Korva/Audio/VST3Host/Processing/CVST3EventList.h"
#include "Korva/Audio/VST3Host/Processing/CVST3ParameterChanges.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyLoader.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Support/CanonicalXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Korva::Audio::VST3Host::CVST3MemoryStream;
using Korva::Audio::VST3Host::CVST3Module;
using Korva::Audio::VST3Host::TVST3Ptr;

namespace {
const char* BundlePath(bool instrument)
{
  return instrument ? KORVA_VST3_INSTRUMENT_BUNDLE : KORVA_VST3_EFFECT_BUNDLE;
}

// One instance of a loaded bundle, with its processor and controller.
struct SInstance
{
  // Declared first so that it is destroyed last: members go in reverse order, so the controller,
  // processor and component let go of their objects while the bundle's code is still loaded.
  std::unique_ptr<CVST3Module> module;
  TUID classId{};
  TVST3Ptr<IComponent> component;
  TVST3Ptr<IAudioProcessor> processor;
  TVST3Ptr<IEditController> controller;

  // Opens the bundle, finds its audio class, creates the component and asks that same object for
  // its processor and controller. A constructor cannot use gtest's ASSERT macros, so a failed step
  // is recorded and the remaining pointers stay null; a test therefore checks component or
  // controller before it goes on.
  explicit SInstance(bool instrument = false)
  {
    std::string error;
    module = CVST3Module::Open(BundlePath(instrument), &error);
    if (!module)
    {
      ADD_FAILURE() << error;
      return;
    }
    EXPECT_TRUE(module->FindClass(kVstAudioEffectClass, classId));
    component = module->CreateInstance<IComponent>(classId);
    if (!component)
      return;
    void* object = nullptr;
    EXPECT_EQ(component->queryInterface(IAudioProcessor::iid, &object), kResultOk);
    processor = TVST3Ptr<IAudioProcessor>(static_cast<IAudioProcessor*>(object));
    // Cleared between the two queries, so that a failed second one cannot leave the processor's
    // address here to be cast to a controller.
    object = nullptr;
    // The controller is another interface of the component's object, not an instance of a second
    // class. A parameter set through it is therefore part of what GetState saves, with no
    // connection between two objects to set up.
    EXPECT_EQ(component->queryInterface(IEditController::iid, &object), kResultOk);
    controller = TVST3Ptr<IEditController>(static_cast<IEditController*>(object));
    // Initialized without a host context: the plug-in has to start when the host passes null.
    EXPECT_EQ(component->initialize(nullptr), kResultOk);
  }

  // Brings the instance to the point where process may be called. VST3 fixes the order: the setup
  // is given while the component is inactive, then it is activated, then processing is switched
  // on. The block length is the largest a later block may have. A failed ASSERT leaves only this
  // method, so the calling test still runs on.
  void Prepare(int32 block = 256, double rate = 48000.0)
  {
    ProcessSetup setup{kRealtime, kSample32, block, rate};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    ASSERT_EQ(processor->setProcessing(true), kResultOk);
  }

  // Returns a copy of what the component wrote, so the bytes outlive the stream. They are a 4-byte
  // length, the XML text and a closing NUL, with the NUL counted in the length.
  std::vector<uint8_t> GetState()
  {
    TVST3Ptr<CVST3MemoryStream> stream(new CVST3MemoryStream());
    EXPECT_EQ(component->getState(stream.Get()), kResultOk);
    return stream->GetData();
  }

  // Hands back the component's answer unchecked, since some tests expect a refusal.
  tresult SetState(const std::vector<uint8_t>& bytes)
  {
    TVST3Ptr<CVST3MemoryStream> stream(new CVST3MemoryStream(bytes.data(), bytes.size()));
    return component->setState(stream.Get());
  }
};

// Channel buffers for one block over every bus the component lists.
struct SBlock
{
  // The samples, one vector per channel, with the channels of all buses in one flat list. The
  // pointer lists below group them by bus, the bus records point into those lists and data points
  // at the bus records. A copied block would still point into the one it was copied from, so keep
  // a block where it was built.
  std::vector<std::vector<float>> inputs;
  std::vector<std::vector<float>> outputs;
  std::vector<std::vector<float*>> inputPointers;
  std::vector<std::vector<float*>> outputPointers;
  std::vector<AudioBusBuffers> inputBuses;
  std::vector<AudioBusBuffers> outputBuses;
  // Zeroed, so a block starts without parameter changes, events or a process context. A test sets
  // the pointers it needs and keeps the objects behind them alive through process.
  ProcessData data{};

  SBlock(IComponent& component, int32 frames)
  {
    Fill(component, kInput, frames, inputs, inputPointers, inputBuses);
    Fill(component, kOutput, frames, outputs, outputPointers, outputBuses);
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = static_cast<int32>(inputBuses.size());
    data.numOutputs = static_cast<int32>(outputBuses.size());
    data.inputs = inputBuses.data();
    data.outputs = outputBuses.data();
  }

  // Works in two passes: the first makes a silent buffer for each channel of each bus, the second
  // deals the buffers out to the buses. With buses of 2 and 6 channels, bus 0 gets buffers 0 and 1
  // and bus 1 gets 2 to 7.
  static void Fill(IComponent& component, BusDirection dir, int32 frames, std::vector<std::vector<float>>& channels,
                   std::vector<std::vector<float*>>& pointers, std::vector<AudioBusBuffers>& buses)
  {
    const int32 count = component.getBusCount(kAudio, dir);
    pointers.resize(static_cast<size_t>(count));
    buses.resize(static_cast<size_t>(count));
    for (int32 b = 0; b < count; ++b)
    {
      // Zeroed for each bus, so a query that fails without filling it counts as a bus of no
      // channels.
      BusInfo info{};
      component.getBusInfo(kAudio, dir, b, info);
      for (int32 c = 0; c < info.channelCount; ++c)
        channels.emplace_back(static_cast<size_t>(frames), 0.0f);
    }
    // Runs on across the buses and is not reset per bus, because the channel list is flat.
    size_t next = 0;
    for (int32 b = 0; b < count; ++b)
    {
      BusInfo info{};
      component.getBusInfo(kAudio, dir, b, info);
      for (int32 c = 0; c < info.channelCount; ++c)
        pointers[static_cast<size_t>(b)].push_back(channels[next++].data());
      buses[static_cast<size_t>(b)].numChannels = info.channelCount;
      // Taken after the bus's last push_back: a growing pointer list may move its storage, which
      // would leave an earlier address dangling.
      buses[static_cast<size_t>(b)].channelBuffers32 = pointers[static_cast<size_t>(b)].data();
    }
  }
};

std::string Name(const String128 text)
{
  return Korva::Audio::VST3Host::ToUTF8(text);
}
} // namespace

TEST(VST3PluginModule, EachDeliverableListsItsOneClass)
{
  const struct
  {
    bool instrument;
    const char* name;
    const char* subCategories;
    uint8_t firstIdByte;
  } cases[] = {{false, "Vantrel's Trellion", "Fx", 195}, {true, "Vantrel's Trellion Synth", "Instrument", 149}};
  for (const auto& c : cases)
  {
    std::string error;
    auto module = CVST3Module::Open(BundlePath(c.instrument), &error);
    ASSERT_TRUE(module) << error;
    // Declared after the module, so the factory is released before the bundle is unloaded.
    TVST3Ptr<IPluginFactory2> factory;
    void* object = nullptr;
    ASSERT_EQ(module->GetFactory()->queryInterface(IPluginFactory2::iid, &object), kResultOk);
    factory = TVST3Ptr<IPluginFactory2>(static_cast<IPluginFactory2*>(object));
    EXPECT_EQ(factory->countClasses(), 1);
    PClassInfo2 info{};
    ASSERT_EQ(factory->getClassInfo2(0, &info), kResultOk);
    EXPECT_STREQ(info.name, c.name);
    EXPECT_STREQ(info.subCategories, c.subCategories);
    EXPECT_STREQ(info.vendor, "Vantrel Audio");
    EXPECT_STREQ(info.version, "2.79");
    // The class id is an array of char, which may be signed: without the cast a first byte of 195
    // would be compared as -61.
    EXPECT_EQ(static_cast<uint8_t>(info.cid[0]), c.firstIdByte);
  }
}

TEST(VST3PluginModule, BusesPreparationAndSampleSizes)
{
  SInstance plug;
  ASSERT_TRUE(plug.component);
  EXPECT_EQ(plug.component->getBusCount(kEvent, kInput), 1);
  BusInfo info{};
  // The count above is 1, yet index 5 is answered with the event bus as well; an audio index past
  // the end is refused, as the query for bus 99 shows. The 16 channels are the MIDI channels.
  ASSERT_EQ(plug.component->getBusInfo(kEvent, kInput, 5, info), kResultOk);
  EXPECT_EQ(Name(info.name), "MIDI In");
  EXPECT_EQ(info.channelCount, 16);
  ASSERT_GE(plug.component->getBusCount(kAudio, kInput), 1);
  ASSERT_EQ(plug.component->getBusInfo(kAudio, kOutput, 0, info), kResultOk);
  EXPECT_EQ(info.busType, kMain);
  EXPECT_GT(info.channelCount, 0);
  // A record of its own, so that info still describes output bus 0 when the speaker arrangement is
  // compared with it.
  BusInfo beyond{};
  EXPECT_EQ(plug.component->getBusInfo(kAudio, kOutput, 99, beyond), kResultFalse);
  SpeakerArrangement arrangement = 0;
  ASSERT_EQ(plug.processor->getBusArrangement(kOutput, 0, arrangement), kResultOk);
  // An arrangement is a bit mask with one bit per speaker, so the number of set bits is the number
  // of channels: stereo is binary 11, two channels.
  EXPECT_EQ(__builtin_popcountll(arrangement), info.channelCount);

  EXPECT_EQ(plug.processor->canProcessSampleSize(kSample64), kResultFalse);
  ProcessSetup wide{kRealtime, kSample64, 256, 48000.0};
  // Refusing 64-bit samples in canProcessSampleSize is not enough: a host may skip that question,
  // so the setup has to refuse them too.
  EXPECT_EQ(plug.processor->setupProcessing(wide), kResultFalse);
  // Tells the host that there is no separate controller class to create; it then asks the
  // component itself for the controller, as SInstance does.
  EXPECT_EQ(plug.component->getControllerClassId(nullptr), kNotImplemented);
  // A stereo pair asked for where the product has more channels: refused,
  // the default layout stays.
  SpeakerArrangement in[] = {SpeakerArr::kStereo};
  SpeakerArrangement out[] = {SpeakerArr::k71Music, SpeakerArr::kStereo, SpeakerArr::kStereo};
  EXPECT_NE(plug.processor->setBusArrangements(in, 1, out, 3), kInternalError);
}

TEST(VST3PluginModule, ExtensionRequestsAndProcessContextNeeds)
{
  using Korva::Audio::VST3Host::IVTAExtensionInterface;
  SInstance plug;
  ASSERT_TRUE(plug.component);
  void* object = nullptr;
  ASSERT_EQ(plug.component->queryInterface(IProcessContextRequirements::iid, &object), kResultOk);
  TVST3Ptr<IProcessContextRequirements> needs(static_cast<IProcessContextRequirements*>(object));
  // The low eleven bits are set, one for each requirement flag of the interface, so the plug-in
  // asks the host for every field group of the process context.
  EXPECT_EQ(needs->getProcessContextRequirements(), 0x7FFu);
  object = nullptr;
  ASSERT_EQ(plug.component->queryInterface(IVTAExtensionInterface::iid, &object), kResultOk);
  TVST3Ptr<IVTAExtensionInterface> extension(static_cast<IVTAExtensionInterface*>(object));
  // The host's channel context: taken with or without a track name.
  object = nullptr;
  ASSERT_EQ(plug.component->queryInterface(ChannelContext::IInfoListener::iid, &object), kResultOk);
  TVST3Ptr<ChannelContext::IInfoListener> context(static_cast<ChannelContext::IInfoListener*>(object));
  TVST3Ptr<Korva::Audio::VST3Host::CVST3AttributeList> named(new Korva::Audio::VST3Host::CVST3AttributeList());
  TChar name[128] = {};
  Korva::Audio::VST3Host::ToUTF16("Bass Bus", name, 128);
  named->setString(ChannelContext::kChannelNameKey, name);
  EXPECT_EQ(context->setChannelContextInfos(named.Get()), kResultOk);
  TVST3Ptr<Korva::Audio::VST3Host::CVST3AttributeList> unnamed(new Korva::Audio::VST3Host::CVST3AttributeList());
  EXPECT_EQ(context->setChannelContextInfos(unnamed.Get()), kResultOk);
  EXPECT_EQ(context->setChannelContextInfos(nullptr), kResultOk);

  ASSERT_EQ(plug.controller->setParamNormalized(0, 1.0), kResultOk); // bypass on
  // The size must match exactly: request 0 answers for 4 bytes but refuses 8 and a missing size.
  // Request 1 accepts 4 bytes and writes nothing back. Requests 4, 6 and -1 are refused although
  // their size is right, and a refused request leaves the data as it was.
  const struct
  {
    int32 request;
    int32 size; // -1: no size given
    tresult result;
    int32 written; // what a 4-byte answer holds (-7: untouched)
  } cases[] = {
      {0, 4, kResultOk, 2},       {0, 8, kResultFalse, -7},  {0, -1, kResultFalse, -7},
      {1, 4, kResultOk, -7},      {1, 2, kResultFalse, -7},  {5, 4, kResultOk, 1},
      {5, 3, kResultFalse, -7},   {4, 4, kResultFalse, -7},  {6, 4, kResultFalse, -7},
      {-1, 4, kResultFalse, -7},
  };
  for (const auto& c : cases)
  {
    // Two values, so the case that announces 8 bytes describes memory that is really there. The -7
    // is not among the answers expected, so it shows whether anything was written.
    int32 data[2] = {-7, -7};
    int32 size = c.size;
    EXPECT_EQ(extension->Invoke(c.request, data, c.size < 0 ? nullptr : &size), c.result) << c.request;
    EXPECT_EQ(data[0], c.written) << c.request;
  }

  // Locked sections nest on one thread; another thread cannot close them.
  EXPECT_EQ(extension->Invoke(IVTAExtensionInterface::kLockState, nullptr, nullptr), kResultOk);
  EXPECT_EQ(extension->Invoke(IVTAExtensionInterface::kLockState, nullptr, nullptr), kResultOk);
  // Starts as the opposite of the expected answer, so the check fails if the thread does not store
  // a result. The join comes before the read, so the two threads do not race on it.
  tresult foreign = kResultOk;
  std::thread([&] { foreign = extension->Invoke(IVTAExtensionInterface::kUnlockState, nullptr, nullptr); }).join();
  EXPECT_EQ(foreign, kResultFalse);
  EXPECT_EQ(extension->Invoke(IVTAExtensionInterface::kUnlockState, nullptr, nullptr), kResultOk);
  EXPECT_EQ(extension->Invoke(IVTAExtensionInterface::kUnlockState, nullptr, nullptr), kResultOk);
  // The two locks are matched by two unlocks. The refused one from the other thread did not count,
  // or the second unlock here would already have failed.
  EXPECT_EQ(extension->Invoke(IVTAExtensionInterface::kUnlockState, nullptr, nullptr), kResultFalse);
  // A section left open is released with the instance.
  EXPECT_EQ(extension->Invoke(IVTAExtensionInterface::kLockState, nullptr, nullptr), kResultOk);
}

TEST(VST3PluginModule, ARegularParameterTakesTheLastPointOfItsQueue)
{
  SInstance plug;
  ASSERT_TRUE(plug.component);
  plug.Prepare(256);
  SBlock block(*plug.component.Get(), 256);
  TVST3Ptr<Korva::Audio::VST3Host::CVST3ParameterChanges> changes(
      new Korva::Audio::VST3Host::CVST3ParameterChanges({}));
  // Three points in one block of 256 frames, at offsets 0, 10 and 200. The value at 200 has to
  // win, 0.4, although 0.9 came before it and is larger. Parameter 1 is used because parameter 0
  // is the bypass.
  ASSERT_TRUE(changes->AddPoint(1, 0, 0.2));
  ASSERT_TRUE(changes->AddPoint(1, 10, 0.9));
  ASSERT_TRUE(changes->AddPoint(1, 200, 0.4));
  block.data.inputParameterChanges = changes.Get();
  ASSERT_EQ(plug.processor->process(block.data), kResultOk);
  EXPECT_NEAR(plug.controller->getParamNormalized(1), 0.4, 1e-6);
  // A block without changes leaves it there.
  block.data.inputParameterChanges = nullptr;
  ASSERT_EQ(plug.processor->process(block.data), kResultOk);
  EXPECT_NEAR(plug.controller->getParamNormalized(1), 0.4, 1e-6);
}

TEST(VST3PluginModule, EmptyGridPassesTheInputAndMIDIControllersReachTheCore)
{
  SInstance plug;
  ASSERT_TRUE(plug.component);
  plug.Prepare();
  SBlock block(*plug.component.Get(), 256);
  ASSERT_FALSE(block.inputs.empty());
  for (auto& channel : block.inputs)
    for (size_t i = 0; i < channel.size(); ++i)
      channel[i] = 0.25f * std::sin(0.05f * static_cast<float>(i));
  TVST3Ptr<Korva::Audio::VST3Host::CVST3ParameterChanges> changes(
      new Korva::Audio::VST3Host::CVST3ParameterChanges({}));
  // A regular parameter with three points and a MIDI controller
  // parameter: only the last regular value counts.
  ParamID bend = 0;
  // The id of the pitch bend parameter depends on how many parameters the product has, so it is
  // asked for: event bus 0, channel 0. The temporary pointer holds the mapping interface until the
  // whole statement is done.
  ASSERT_EQ(TVST3Ptr<IMidiMapping>([&] {
              void* object = nullptr;
              plug.component->queryInterface(IMidiMapping::iid, &object);
              return static_cast<IMidiMapping*>(object);
            }())
                ->getMidiControllerAssignment(0, 0, kPitchBend, bend),
            kResultOk);
  // Both points go to the pitch bend. It ends on 0.5, the centre, which stands for a bend of 0.
  ASSERT_TRUE(changes->AddPoint(bend, 0, 1.0));
  ASSERT_TRUE(changes->AddPoint(bend, 10, 0.5));
  TVST3Ptr<Korva::Audio::VST3Host::CVST3EventList> events(new Korva::Audio::VST3Host::CVST3EventList(16));
  Event note{};
  note.type = Event::kNoteOnEvent;
  note.sampleOffset = 3;
  note.noteOn.pitch = 60;
  note.noteOn.velocity = 0.5f;
  events->addEvent(note);
  Event sysex{};
  // A complete SysEx message, from its start byte F0 to its end byte F7. The event carries a
  // pointer to these bytes, so the array is static and stays valid through the process calls.
  static const uint8_t dump[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
  sysex.type = Event::kDataEvent;
  sysex.data.type = DataEvent::kMidiSysEx;
  sysex.data.bytes = dump;
  sysex.data.size = sizeof(dump);
  events->addEvent(sysex);
  TVST3Ptr<Korva::Audio::VST3Host::CVST3EventList> output(new Korva::Audio::VST3Host::CVST3EventList(64));
  block.data.inputParameterChanges = changes.Get();
  block.data.inputEvents = events.Get();
  block.data.outputEvents = output.Get();
  // Each of the four blocks gets the same input, changes and events. The comparison below reads
  // what the fourth left in the outputs.
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(plug.processor->process(block.data), kResultOk);
  // Compares only channels that both sides have, and at most 8. With 9 inputs and 8 outputs that
  // makes 8, and the ninth input has no output to be compared with.
  const size_t shared = std::min<size_t>(8, std::min(block.inputs.size(), block.outputs.size()));
  for (size_t c = 0; c < shared; ++c)
    for (size_t i = 0; i < 256; ++i)
      ASSERT_NEAR(block.outputs[c][i], block.inputs[c][i], 1e-6) << c << " " << i;
  // A block of 0 frames and one longer than announced are handled.
  block.data.numSamples = 0;
  EXPECT_EQ(plug.processor->process(block.data), kResultOk);
  // The longer block comes with buffers of its length, which are handed
  // back silent.
  SBlock longer(*plug.component.Get(), 4096);
  // Filled with ones first, so that silence can come only from the plug-in's own writing and not
  // from buffers it left alone.
  for (auto& channel : longer.outputs)
    std::fill(channel.begin(), channel.end(), 1.0f);
  // Prepare announced 256 frames and this block has 4096. The refusal still has to clear the full
  // length, because a host may play the buffers whatever the result is.
  EXPECT_EQ(plug.processor->process(longer.data), kResultFalse);
  for (const auto& channel : longer.outputs)
    EXPECT_EQ(*std::max_element(channel.begin(), channel.end()), 0.0f);
}

TEST(VST3PluginModule, ControllerListsTheAddedParametersAndUnits)
{
  SInstance plug;
  ASSERT_TRUE(plug.controller);
  const int32 count = plug.controller->getParameterCount();
  ASSERT_GT(count, 2097);
  // The parameters added after the product's own number 2097: one factory preset, 16 program
  // changes and 16 times 130 controllers, 1 + 16 + 2080. What is left is the product's own count,
  // which is also the id of the first added parameter.
  const int32 own = count - 2097;
  ParameterInfo info{};
  ASSERT_EQ(plug.controller->getParameterInfo(own, info), kResultOk);
  EXPECT_EQ(Name(info.title), "Factory Preset");
  // The whole field is compared, so the preset parameter must not carry the flag for automation
  // either. For the bypass below only its own bit is tested, as other flags may stand beside it.
  EXPECT_EQ(info.flags, ParameterInfo::kIsProgramChange);
  ASSERT_EQ(plug.controller->getParameterInfo(own + 16, info), kResultOk);
  // Ids own + 1 to own + 16 are the program changes of channels 1 to 16. Unit 0 is the main unit,
  // so the channel's number is its unit's number.
  EXPECT_EQ(info.unitId, 16);
  EXPECT_EQ(info.stepCount, 127);
  // Ids run from 0 to count - 1, so count is the first one that must be refused, for reading here
  // and for writing in the next line.
  EXPECT_EQ(plug.controller->getParameterInfo(count, info), kResultFalse);
  EXPECT_EQ(plug.controller->setParamNormalized(count, 0.5), kResultFalse);
  ASSERT_EQ(plug.controller->getParameterInfo(0, info), kResultOk);
  EXPECT_NE(info.flags & ParameterInfo::kIsBypass, 0);
  // Program change of channel 16: its plain and normalized values are
  // inverses.
  const ParamID lastProgram = static_cast<ParamID>(own + 16);
  // The plain value is not rounded to a step: 0.5 becomes 63.5 on the scale of 127 and comes back
  // as exactly 0.5.
  EXPECT_DOUBLE_EQ(plug.controller->plainParamToNormalized(
                       lastProgram, plug.controller->normalizedParamToPlain(lastProgram, 0.5)),
                   0.5);
  ASSERT_EQ(plug.controller->setParamNormalized(lastProgram, 0.25), kResultOk);
  EXPECT_DOUBLE_EQ(plug.controller->getParamNormalized(lastProgram), 0.25);
  // Its 128 steps are named with the programs they select, each its own
  // name, and a name reads back as its step.
  std::set<std::string> names;
  for (int program = 0; program <= 127; ++program)
  {
    String128 text{};
    ASSERT_EQ(plug.controller->getParamStringByValue(lastProgram, program / 127.0, text), kResultOk);
    names.insert(Name(text));
    // Outside the normalized range, so a call that reports success without storing a value is
    // noticed.
    ParamValue parsed = -1.0;
    ASSERT_EQ(plug.controller->getParamValueByString(lastProgram, text, parsed), kResultOk);
    EXPECT_DOUBLE_EQ(parsed, program / 127.0) << Name(text);
  }
  // A set drops duplicates, so 128 entries mean that no two steps share a name. With a shared
  // name, reading it back could not tell the steps apart.
  EXPECT_EQ(names.size(), 128u);
  String128 text{};
  ASSERT_EQ(plug.controller->getParamStringByValue(lastProgram, 0.5, text), kResultOk);
  // 0.5 lies between two steps, at 63.5, and is still given a step's name. The names are padded to
  // three digits.
  EXPECT_EQ(Name(text), "064");
  // The other added parameters keep their normalized value as text.
  ASSERT_EQ(plug.controller->getParamStringByValue(static_cast<ParamID>(own + 17), 0.5, text), kResultOk);
  EXPECT_EQ(Name(text), "0.50");

  void* object = nullptr;
  ASSERT_EQ(plug.component->queryInterface(IUnitInfo::iid, &object), kResultOk);
  TVST3Ptr<IUnitInfo> units(static_cast<IUnitInfo*>(object));
  EXPECT_EQ(units->getUnitCount(), 17);
  UnitInfo unit{};
  ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
  EXPECT_EQ(Name(unit.name), "Main Unit");
  EXPECT_EQ(unit.programListId, 0x66616374);
  UnitID byBus = 0;
  // The channel is counted from 0 here, so index 15 is channel 16 and belongs to unit 16.
  ASSERT_EQ(units->getUnitByBus(kEvent, kInput, 0, 15, byBus), kResultOk);
  EXPECT_EQ(byBus, 16);
  object = nullptr;
  ASSERT_EQ(plug.component->queryInterface(IMidiMapping::iid, &object), kResultOk);
  TVST3Ptr<IMidiMapping> mapping(static_cast<IMidiMapping*>(object));
  ParamID id = 0;
  ASSERT_EQ(mapping->getMidiControllerAssignment(0, 2, 7, id), kResultOk);
  // The controllers follow the 17 preset and program parameters, 130 to a channel. Channel index 2
  // and controller 7 give 17 + 260 + 7, so 284 past the product's own parameters.
  EXPECT_EQ(static_cast<int32>(id), own + 17 + 2 * 130 + 7);
}

TEST(VST3PluginModule, StateRestoredBeforePreparationIsKept)
{
  SInstance first;
  ASSERT_TRUE(first.controller);
  const ParamID bypass = 0;
  ASSERT_EQ(first.controller->setParamNormalized(bypass, 1.0), kResultOk);
  ASSERT_DOUBLE_EQ(first.controller->getParamNormalized(bypass), 1.0);
  const std::vector<uint8_t> state = first.GetState();
  ASSERT_GT(state.size(), 8u);

  // A host restores the project's state, then sets the instance up: the
  // first preparation must not return to "Init" over it.
  SInstance second;
  ASSERT_TRUE(second.controller);
  // Bypass is off in a new instance, so the 1.0 read after the preparation can come only from the
  // restored state.
  EXPECT_DOUBLE_EQ(second.controller->getParamNormalized(bypass), 0.0);
  ASSERT_EQ(second.SetState(state), kResultOk);
  second.Prepare();
  EXPECT_DOUBLE_EQ(second.controller->getParamNormalized(bypass), 1.0);
  // Byte for byte the same, so neither restoring nor preparing may change a saved value, and
  // writing the same state twice has to give the same text.
  EXPECT_EQ(second.GetState(), state);

  // A fresh instance set up without a restored state starts from "Init".
  SInstance third;
  ASSERT_TRUE(third.controller);
  third.Prepare();
  EXPECT_DOUBLE_EQ(third.controller->getParamNormalized(bypass), 0.0);
}

TEST(VST3PluginModule, HostileStatesAreRefusedAndChangeNothing)
{
  SInstance plug;
  ASSERT_TRUE(plug.controller);
  // Moves the state away from its default, so that a refused state which reset the plug-in would
  // show in the last comparison.
  ASSERT_EQ(plug.controller->setParamNormalized(0, 1.0), kResultOk);
  const std::vector<uint8_t> before = plug.GetState();
  // Puts a length of the caller's choice before the text, in the machine's byte order. The length
  // is not derived from the text, so it can be made to disagree with it.
  const auto withLength = [](int32 length, const std::string& text) {
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &length, 4);
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
  };
  // In order: no bytes at all, fewer than the length needs, a length far beyond the stream, a
  // negative one, a text of nothing but its NUL, and a correct length of 8 around well-formed XML
  // whose root is not Preset.
  const std::vector<std::vector<uint8_t>> hostile = {
      {},
      {1, 2},
      withLength(0x7FFFFFFF, "<Preset/>"),
      withLength(-1, ""),
      withLength(1, std::string(1, '\0')),
      withLength(8, std::string("<Root/>") + '\0'),
  };
  for (const auto& bytes : hostile)
    EXPECT_EQ(plug.SetState(bytes), kInvalidArgument) << bytes.size();
  EXPECT_EQ(plug.component->setState(nullptr), kInvalidArgument);
  EXPECT_EQ(plug.component->getState(nullptr), kInvalidArgument);
  EXPECT_EQ(plug.GetState(), before);
}

// The VST2 instrument's state with our VST2 test plug-in in grid cell 1:1
// (property 8), made here by the same core, given to the VST3 instrument,
// which hosts no VST2 plug-ins: the state it writes back holds the cell as
// it was given, a missing plug-in kept whole.
TEST(VST3PluginModule, ACellOfAFormatTheBundleDoesNotHostIsWrittenBackWhole)
{
  using PluginsFilters::EDeliverable;
  namespace Definition = PluginsFilters::TrellionDefinition;
  (void)Korva::Tests::ResetVST2TestPlugin();
  // Describes the VST2 instrument in this process: the same core, product info and options, under
  // the format name "VST". No VST2 bundle is loaded for it; only the test plug-in in its cell is
  // one.
  Korva::Audio::Plugin::PluginCreationRecord record;
  Korva::Audio::Plugin::ResetPluginCreationRecord(record);
  record.core = Definition::CreateCore(EDeliverable::kInstrument);
  record.productInfo = &Definition::GetProductInfo(EDeliverable::kInstrument);
  record.packageInfo = &Definition::GetPackageInfo();
  record.options = Definition::GetOptions(EDeliverable::kInstrument);
  Korva::Audio::Plugin::CAudioPluginFromCore vst2Synth(
      std::make_unique<Korva::Audio::Plugin::CAudioPluginInternals>(record, "VST"));
  Korva::Audio::VSTHost::CVSTPluginPropertyLoader loader;
  const std::unique_ptr<Korva::DataModel::Objects::IDynamicPropertyValue> cell(
      loader.Load(Korva::Tests::VST2TestPluginPath()));
  ASSERT_NE(cell, nullptr) << loader.GetLastError();
  vst2Synth.GetInternals().GetInputCustomProperties().GetItem(8).SetValue(*cell);
  Korva::Serialization::CXmlDataObject document("Preset");
  ASSERT_TRUE(vst2Synth.SerializeTo(document));
  char* printed = nullptr;
  ASSERT_TRUE(document.SaveToString(printed));
  const std::string given(printed);
  // The document hands out a buffer made with new[]; the text is copied first and the buffer then
  // freed here.
  delete[] printed;
  const std::string savedCell = Korva::Testing::CanonicalXmlElement(given, "obj8");
  // Makes sure that the cell really holds the test plug-in. Without this, two empty or missing
  // elements would compare as equal at the end and the test would prove nothing.
  ASSERT_NE(savedCell.find("Test Gain"), std::string::npos) << savedCell;

  std::vector<uint8_t> bytes(4);
  // One more than the text, because the length counts the closing NUL that is appended below.
  const int32 length = static_cast<int32>(given.size() + 1);
  std::memcpy(bytes.data(), &length, 4);
  bytes.insert(bytes.end(), given.begin(), given.end());
  bytes.push_back(0);
  SInstance synth(true);
  ASSERT_TRUE(synth.controller);
  // The state is accepted as a whole although one cell names a plug-in that this bundle cannot
  // host.
  ASSERT_EQ(synth.SetState(bytes), kResultOk);
  const std::vector<uint8_t> state = synth.GetState();
  ASSERT_GT(state.size(), 5u);
  // Skips the 4-byte length and reads up to the closing NUL. The size check above ensures that
  // there is text behind the length.
  const std::string written(reinterpret_cast<const char*>(state.data()) + 4);
  EXPECT_EQ(Korva::Testing::CanonicalXmlElement(written, "obj8"), savedCell);
}
