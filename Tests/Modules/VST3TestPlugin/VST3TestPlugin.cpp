// Our configurable VST3 test module: a gain and delay processor with a
// separate controller, written against the published interface headers only.
// A test configures it through the control record (VST3TestPluginControl.h)
// before it creates the classes; the module records what the host did.
#include "VST3TestPluginControl.h"

#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"
#include "Korva/Audio/VST3Host/Module/TVST3Object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Korva::Audio::VST3Host::TVST3Object;
using namespace KorvaTests::VST3;

namespace {
// Host and module meet in this one object: classes read their configuration from it and write
// their counters to it. It is built on the first call, and later calls return the same object.
STestControl& Control()
{
  static STestControl control;
  return control;
}

const FUID kComponentId(kComponentUid[0], kComponentUid[1], kComponentUid[2], kComponentUid[3]);
const FUID kControllerId(kControllerUid[0], kControllerUid[1], kControllerUid[2], kControllerUid[3]);

// The capacity counts TChar units including the terminator and must be at least 1. Longer text is
// cut, so 200 characters in a 128 unit buffer keep the first 127 and a zero. Bytes are widened one
// by one, with no decoding of multi-byte characters.
void CopyText(const std::string& text, TChar* buffer, size_t capacity)
{
  size_t i = 0;
  // Going through unsigned char stops sign extension on platforms with a signed char: byte 0xE9
  // becomes 0x00E9, not 0xFFE9.
  for (; i + 1 < capacity && i < text.size(); ++i)
    buffer[i] = static_cast<TChar>(static_cast<unsigned char>(text[i]));
  buffer[i] = 0;
}

// Component and controller both build their lists here, so from equal configurations they get the
// same parameters in the same order. The saved state relies on that, because it holds values by
// position and without ids.
std::vector<STestParam> AllParams(const STestConfig& config)
{
  std::vector<STestParam> params = config.params;
  for (int i = 0; i < config.extraParams; ++i)
  {
    // With extraParams = 2 this appends id 100000 "Extra 0" and id 100001 "Extra 1". They come
    // after the configured parameters, whose indexes therefore stay as they were.
    STestParam extra;
    extra.id = 100000u + static_cast<ParamID>(i);
    extra.title = "Extra " + std::to_string(i);
    params.push_back(extra);
  }
  return params;
}

// An arrangement is a bit mask with one bit per speaker. Each pass clears the lowest set bit, so
// 0b1011 takes three passes and gives 3, and an empty arrangement gives 0.
int CountChannels(SpeakerArrangement arrangement)
{
  int count = 0;
  for (; arrangement != 0; arrangement &= arrangement - 1)
    ++count;
  return count;
}

// The processor and component of one instance.
class CTestComponent final : public TVST3Object<IComponent, IAudioProcessor>
{
public:
  // The configuration is copied, so later edits to the control record reach only instances created
  // afterwards. m_params is built from m_config, which works because m_config is declared first.
  CTestComponent() : m_config(Control().config), m_params(AllParams(m_config))
  {
    for (const SBus& bus : m_config.inputs)
      m_inputArrangements.push_back(DefaultArrangement(bus.channels));
    for (const SBus& bus : m_config.outputs)
      m_outputArrangements.push_back(DefaultArrangement(bus.channels));
    // m_values runs parallel to m_params: the value at index i belongs to the parameter at index
    // i.
    for (const STestParam& param : m_params)
      m_values.push_back(param.defaultNormalized);
    std::lock_guard<std::mutex> guard(Control().log.lock);
    ++Control().log.componentsAlive;
  }

  tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
  {
    // IPluginBase is not in the template's interface list, so it is answered here through
    // IComponent, which derives from it. The reference added belongs to the caller.
    if (FUnknownPrivate::iidEqual(iid, IPluginBase::iid))
    {
      *object = static_cast<IPluginBase*>(static_cast<IComponent*>(this));
      addRef();
      return kResultOk;
    }
    return TVST3Object::queryInterface(iid, object);
  }

  // IPluginBase
  tresult PLUGIN_API initialize(FUnknown*) override { return kResultOk; }
  tresult PLUGIN_API terminate() override { return kResultOk; }

  // IComponent
  tresult PLUGIN_API getControllerClassId(TUID classId) override
  {
    kControllerId.toTUID(classId);
    return kResultOk;
  }
  tresult PLUGIN_API setIoMode(IoMode) override { return kResultOk; }
  // Any media type other than kAudio is counted as an event bus. getBusInfo uses this count as its
  // index limit.
  int32 PLUGIN_API getBusCount(MediaType type, BusDirection direction) override
  {
    if (type == kAudio)
      return static_cast<int32>(direction == kInput ? m_config.inputs.size() : m_config.outputs.size());
    return direction == kInput ? m_config.eventInputs : m_config.eventOutputs;
  }
  tresult PLUGIN_API getBusInfo(MediaType type, BusDirection direction, int32 index, BusInfo& info) override
  {
    if (index < 0 || index >= getBusCount(type, direction))
      return kInvalidArgument;
    info = BusInfo{};
    info.mediaType = type;
    info.direction = direction;
    if (type == kEvent)
    {
      // Event buses are not configured one by one: each reports the same name and 16 channels.
      info.channelCount = 16;
      CopyText("MIDI", info.name, 128);
      info.flags = BusInfo::kDefaultActive;
      return kResultOk;
    }
    const SBus& bus = (direction == kInput ? m_config.inputs : m_config.outputs)[static_cast<size_t>(index)];
    const auto& arrangements = direction == kInput ? m_inputArrangements : m_outputArrangements;
    // The count comes from the current arrangement, not from the configured bus. After the host
    // turns a stereo bus into mono, this reports 1.
    info.channelCount = CountChannels(arrangements[static_cast<size_t>(index)]);
    info.busType = index == 0 ? kMain : kAux;
    info.flags = bus.defaultActive ? BusInfo::kDefaultActive : 0;
    CopyText(bus.name, info.name, 128);
    return kResultOk;
  }
  tresult PLUGIN_API getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
  tresult PLUGIN_API activateBus(MediaType type, BusDirection direction, int32 index, TBool state) override
  {
    // Activation is only logged and changes nothing in processing. Event buses are accepted
    // without a log entry.
    if (type == kAudio)
    {
      std::lock_guard<std::mutex> guard(Control().log.lock);
      Control().log.activations.push_back({direction, index, state != 0});
    }
    return kResultOk;
  }
  // Activation rebuilds the delay lines for the arrangements then in force and drops audio still
  // held from an earlier run. PrepareDelays runs with the log lock held, and std::mutex is not
  // recursive, so it must not take that lock itself.
  tresult PLUGIN_API setActive(TBool state) override
  {
    std::lock_guard<std::mutex> guard(Control().log.lock);
    ++(state ? Control().log.setActiveTrue : Control().log.setActiveFalse);
    if (state)
      PrepareDelays();
    return kResultOk;
  }
  // The state is an int32 count followed by that many doubles in parameter order, as getState
  // writes it; three parameters take 4 + 24 bytes. Surplus values in the stream are left unread,
  // and parameters beyond the count keep their present value.
  tresult PLUGIN_API setState(IBStream* stream) override
  {
    if (stream == nullptr)
      return kInvalidArgument;
    int32 count = 0;
    int32 read = 0;
    // A truncated header or a negative count is refused before any value is touched.
    if (stream->read(&count, sizeof count, &read) != kResultOk || read != sizeof count || count < 0)
      return kResultFalse;
    for (int32 i = 0; i < count && static_cast<size_t>(i) < m_values.size(); ++i)
      if (stream->read(&m_values[static_cast<size_t>(i)], sizeof(double), &read) != kResultOk || read != sizeof(double))
        return kResultFalse;
    return kResultOk;
  }
  tresult PLUGIN_API getState(IBStream* stream) override
  {
    if (stream == nullptr)
      return kInvalidArgument;
    int32 count = static_cast<int32>(m_values.size());
    stream->write(&count, sizeof count, nullptr);
    for (double& value : m_values)
      stream->write(&value, sizeof value, nullptr);
    return kResultOk;
  }

  // IAudioProcessor
  tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 inputsCount, SpeakerArrangement* outputs,
                                        int32 outputsCount) override
  {
    // The lock covers the whole call, so Accepts must not lock the log either.
    std::lock_guard<std::mutex> guard(Control().log.lock);
    ++Control().log.setBusArrangementsCalls;
    // The counts are compared before Accepts looks at the arrays. A refusal leaves both stored
    // arrangements as they were, though the call has already been counted.
    if (inputsCount != static_cast<int32>(m_config.inputs.size()) ||
        outputsCount != static_cast<int32>(m_config.outputs.size()) || !Accepts(inputs, inputsCount, outputs, outputsCount))
      return kResultFalse;
    m_inputArrangements.assign(inputs, inputs + inputsCount);
    m_outputArrangements.assign(outputs, outputs + outputsCount);
    // One log entry holds the inputs first and then the outputs. Stereo in and mono out gives two
    // elements, the stereo mask and the mono mask.
    std::vector<SpeakerArrangement> accepted(inputs, inputs + inputsCount);
    accepted.insert(accepted.end(), outputs, outputs + outputsCount);
    Control().log.acceptedArrangements.push_back(accepted);
    return kResultOk;
  }
  tresult PLUGIN_API getBusArrangement(BusDirection direction, int32 index, SpeakerArrangement& arrangement) override
  {
    const auto& arrangements = direction == kInput ? m_inputArrangements : m_outputArrangements;
    if (index < 0 || static_cast<size_t>(index) >= arrangements.size())
      return kInvalidArgument;
    arrangement = arrangements[static_cast<size_t>(index)];
    return kResultOk;
  }
  tresult PLUGIN_API canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
  uint32 PLUGIN_API getLatencySamples() override
  {
    {
      // The inner scope releases the lock before the result is worked out. The thread id lets a
      // test tell where the host asked from.
      std::lock_guard<std::mutex> guard(Control().log.lock);
      ++Control().log.latencyQueries;
      Control().log.lastLatencyThread = std::this_thread::get_id();
    }
    // A live latency of zero or more replaces the configured one in this report only. The delay
    // lines keep using m_config.latency, so the audible delay does not change with it.
    const int live = Control().liveLatency.load();
    return live >= 0 ? static_cast<uint32>(live) : m_config.latency;
  }
  tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override
  {
    std::lock_guard<std::mutex> guard(Control().log.lock);
    ++Control().log.setupProcessingCalls;
    // The setup is logged before the configured failure is returned, so a test can inspect it in
    // both cases.
    Control().log.lastSetup = setup;
    return m_config.setupProcessingFails ? kResultFalse : kResultOk;
  }
  tresult PLUGIN_API setProcessing(TBool state) override
  {
    std::lock_guard<std::mutex> guard(Control().log.lock);
    ++(state ? Control().log.setProcessingTrue : Control().log.setProcessingFalse);
    return kResultOk;
  }
  tresult PLUGIN_API process(ProcessData& data) override
  {
    // Changes are applied first, so the block is already rendered with its new gain. A call with
    // zero samples therefore still updates parameters.
    ReadParameterChanges(data.inputParameterChanges);
    // Recording has to come before the audio work and Scribble, since those overwrite the buffers
    // and clear the channel pointers that Record reads.
    if (m_config.recordProcess)
      Record(data);
    // A call without samples ends here: it has been recorded, but it produces no audio, events or
    // output parameters.
    if (data.numSamples == 0)
      return kResultOk;
    // exchange makes the request fire once: the first block with samples that sees the flag also
    // clears it. The component has no handler of its own and uses the one last given to a
    // controller. No log lock is held here, so a host that asks for the latency from inside
    // restartComponent does not deadlock on it.
    if (Control().reportLatencyInProcess.exchange(false) && Control().lastHandler != nullptr)
      Control().lastHandler->restartComponent(kLatencyChanged);
    ProcessAudio(data);
    WriteOutputs(data);
    if (m_config.scribbleAfterProcess)
      Scribble(data);
    return kResultOk;
  }
  uint32 PLUGIN_API getTailSamples() override { return m_config.tail; }

private:
  // The destructor is private, so outside code cannot delete an instance directly or place one on
  // the stack; its lifetime goes through the reference count. The decrement pairs with the
  // increment in the constructor.
  ~CTestComponent() override
  {
    std::lock_guard<std::mutex> guard(Control().log.lock);
    --Control().log.componentsAlive;
  }

  // Sets the lowest bits, one per channel: 2 gives 0b11 (left and right) and 6 gives 0b111111.
  // Mono is a case of its own because the formula would give 1, the left speaker, and not kMono.
  // Zero or fewer channels give the empty arrangement. The count must stay below 64, the width of
  // the mask.
  static SpeakerArrangement DefaultArrangement(int channels)
  {
    return channels == 1 ? SpeakerArr::kMono : (channels <= 0 ? 0 : (SpeakerArrangement(1) << channels) - 1);
  }

  // Applies the configured policy from the broadest rule to the narrowest. The channel limit holds
  // for every policy, even kAny, so it is tested before kAny returns.
  bool Accepts(const SpeakerArrangement* inputs, int32 inputsCount, const SpeakerArrangement* outputs,
               int32 outputsCount) const
  {
    if (m_config.arrangements == EArrangements::kRefuseAll)
      return false;
    for (int32 i = 0; i < inputsCount; ++i)
      if (CountChannels(inputs[i]) > m_config.maxChannelsPerBus)
        return false;
    for (int32 i = 0; i < outputsCount; ++i)
      if (CountChannels(outputs[i]) > m_config.maxChannelsPerBus)
        return false;
    if (m_config.arrangements == EArrangements::kAny)
      return true;
    // Only the first input and first output bus must match, and only in channel count. Stereo in
    // with mono out fails here, as 2 is not 1.
    if (inputsCount > 0 && outputsCount > 0 && CountChannels(inputs[0]) != CountChannels(outputs[0]))
      return false;
    if (m_config.arrangements == EArrangements::kNoEmptyAux)
    {
      // The loops start at 1 because the rule concerns the buses after the main one; an empty main
      // bus is not refused by this check.
      for (int32 i = 1; i < inputsCount; ++i)
        if (inputs[i] == 0)
          return false;
      for (int32 i = 1; i < outputsCount; ++i)
        if (outputs[i] == 0)
          return false;
    }
    return true;
  }

  // Makes one line per output channel, counted across all buses, each latency + 1 samples long and
  // silent. A stereo bus plus a mono bus at latency 64 gives 3 lines of 65 samples.
  void PrepareDelays()
  {
    int channels = 0;
    for (SpeakerArrangement arrangement : m_outputArrangements)
      channels += CountChannels(arrangement);
    m_delays.assign(static_cast<size_t>(channels), std::vector<float>(m_config.latency + 1, 0.0f));
    m_delayPosition = 0;
  }

  // Returns the first match, so with duplicate ids the later parameter is never reached by id. The
  // result is -1 for an unknown id, and callers must test for it before indexing.
  int IndexOf(ParamID id) const
  {
    for (size_t i = 0; i < m_params.size(); ++i)
      if (m_params[i].id == id)
        return static_cast<int>(i);
    return -1;
  }

  // Only the last point of each queue counts, and it applies to the whole block. Points 0.2 at
  // offset 0 and 0.8 at offset 100 give 0.8 from the first sample on. Unknown ids are ignored.
  void ReadParameterChanges(IParameterChanges* changes)
  {
    if (changes == nullptr)
      return;
    for (int32 q = 0; q < changes->getParameterCount(); ++q)
    {
      IParamValueQueue* queue = changes->getParameterData(q);
      if (queue == nullptr || queue->getPointCount() <= 0)
        continue;
      int32 offset = 0;
      ParamValue value = 0;
      if (queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk)
        continue;
      const int index = IndexOf(queue->getParameterId());
      if (index >= 0)
        m_values[static_cast<size_t>(index)] = value;
    }
  }

  // The gain is parameter id 0 scaled by two: normalized 0.5 is unity and 1.0 doubles the signal.
  // Without such a parameter the signal passes at unity.
  float Gain() const
  {
    const int index = IndexOf(0);
    return index >= 0 ? static_cast<float>(2.0 * m_values[static_cast<size_t>(index)]) : 1.0f;
  }

  // Fills the input buffers with 7.0 and clears the channel pointers of inputs and outputs. A host
  // that reads its pointers back from ProcessData after the call finds null. Output samples are
  // not written directly, but they change too where an output shares memory with an input.
  static void Scribble(ProcessData& data)
  {
    for (int32 b = 0; b < data.numInputs; ++b)
      for (int32 c = 0; data.inputs[b].channelBuffers32 != nullptr && c < data.inputs[b].numChannels; ++c)
      {
        if (data.inputs[b].channelBuffers32[c] != nullptr)
          std::fill(data.inputs[b].channelBuffers32[c], data.inputs[b].channelBuffers32[c] + data.numSamples, 7.0f);
        data.inputs[b].channelBuffers32[c] = nullptr;
      }
    for (int32 b = 0; b < data.numOutputs; ++b)
      for (int32 c = 0; data.outputs[b].channelBuffers32 != nullptr && c < data.outputs[b].numChannels; ++c)
        data.outputs[b].channelBuffers32[c] = nullptr;
  }

  // Output channel k is input channel min(k, inputs - 1) times the gain,
  // delayed by the latency.
  void ProcessAudio(ProcessData& data)
  {
    // Channels of all input buses are laid end to end in one list of at most 64. A channel without
    // a buffer keeps its place as null and later reads as silence, so the numbering of the
    // channels after it does not shift.
    const float* inputs[64] = {};
    int inputCount = 0;
    for (int32 b = 0; b < data.numInputs; ++b)
      for (int32 c = 0; c < data.inputs[b].numChannels && inputCount < 64; ++c)
        inputs[inputCount++] = data.inputs[b].channelBuffers32 != nullptr ? data.inputs[b].channelBuffers32[c] : nullptr;
    const float gain = Gain();
    int k = 0;
    const size_t delaySize = m_config.latency + 1;
    size_t position = m_delayPosition;
    for (int32 b = 0; b < data.numOutputs; ++b)
    {
      for (int32 c = 0; c < data.outputs[b].numChannels; ++c, ++k)
      {
        float* out = data.outputs[b].channelBuffers32 != nullptr ? data.outputs[b].channelBuffers32[c] : nullptr;
        if (out == nullptr)
          continue;
        // With 2 inputs and 3 outputs, output 2 takes input 1; with a mono input every output
        // takes input 0.
        const float* in = inputCount > 0 ? inputs[std::min(k, inputCount - 1)] : nullptr;
        // There is no line for a channel that was not counted at the last activation, or before
        // the first one. Such a channel gets the sample without delay.
        std::vector<float>* line = static_cast<size_t>(k) < m_delays.size() ? &m_delays[static_cast<size_t>(k)] : nullptr;
        // Each channel starts from the same shared position. Carrying on from where the previous
        // channel stopped would shift the channels against each other.
        position = m_delayPosition;
        for (int32 i = 0; i < data.numSamples; ++i)
        {
          const float sample = in != nullptr ? in[i] * gain : 0.0f;
          if (line == nullptr || delaySize == 1)
          {
            out[i] = sample;
            continue;
          }
          (*line)[position] = sample;
          // After the write, the next slot is the oldest one in the ring. At latency 2 the ring
          // has 3 slots: a sample written to slot 0 at time 0 is read when the position wraps back
          // to 0 at time 2, which is exactly the latency.
          position = (position + 1) % delaySize;
          out[i] = (*line)[position];
        }
      }
    }
    // The position is stored once, after all channels, as they all advanced by the same number of
    // samples.
    if (delaySize > 1 && k > 0)
      m_delayPosition = position;
  }

  // Runs for each block that has samples. Each output needs both its configuration and the host's
  // list for it, so a host that passes null lists gets nothing.
  void WriteOutputs(ProcessData& data)
  {
    if (data.outputEvents != nullptr && m_config.sysExOutBytes > 0)
    {
      // A configured size of 5 gives F0 02 03 04 F7: the pattern is written first, then the start
      // and end bytes replace its two ends.
      m_sysExOut.resize(static_cast<size_t>(m_config.sysExOutBytes));
      for (size_t i = 0; i < m_sysExOut.size(); ++i)
        m_sysExOut[i] = static_cast<uint8>(i + 1);
      m_sysExOut.front() = 0xF0;
      m_sysExOut.back() = 0xF7;
      Event event{};
      event.type = Event::kDataEvent;
      event.sampleOffset = 3;
      event.data.type = DataEvent::kMidiSysEx;
      event.data.size = static_cast<uint32>(m_sysExOut.size());
      // The event carries only a pointer, so the bytes live in a member and outlast this call. A
      // local buffer would be gone when the host reads the event after process returns.
      event.data.bytes = m_sysExOut.data();
      data.outputEvents->addEvent(event);
    }
    if (data.outputEvents != nullptr && m_config.noteOutPerBlock)
    {
      Event event{};
      event.type = Event::kNoteOnEvent;
      event.sampleOffset = 1;
      event.noteOn.channel = 2;
      event.noteOn.pitch = 64;
      event.noteOn.velocity = 0.5f;
      data.outputEvents->addEvent(event);
    }
    if (data.outputParameterChanges != nullptr && m_config.outputParamId != kNoParamId)
    {
      int32 index = 0;
      // The host may give no queue, in which case the value is dropped. index serves twice, as the
      // place for the queue's index and then for the point's.
      if (IParamValueQueue* queue = data.outputParameterChanges->addParameterData(m_config.outputParamId, index))
        queue->addPoint(0, m_config.outputParamValue, index);
    }
  }

  // The entry is built without the lock, since filling it calls into the host's lists, and is
  // moved into the log under the lock at the end.
  void Record(const ProcessData& data)
  {
    SProcessCall call;
    call.numSamples = data.numSamples;
    call.mode = data.processMode;
    for (int32 b = 0; b < data.numInputs; ++b)
      call.inputBusChannels.push_back(data.inputs[b].numChannels);
    for (int32 b = 0; b < data.numOutputs; ++b)
      call.outputBusChannels.push_back(data.outputs[b].numChannels);
    // The address of the first channel is kept, not its samples, so a test can compare which
    // buffers the host passed.
    if (data.numInputs > 0 && data.inputs[0].numChannels > 0 && data.inputs[0].channelBuffers32 != nullptr)
      call.firstInput = data.inputs[0].channelBuffers32[0];
    if (data.numOutputs > 0 && data.outputs[0].numChannels > 0 && data.outputs[0].channelBuffers32 != nullptr)
      call.firstOutput = data.outputs[0].channelBuffers32[0];
    if (IParameterChanges* changes = data.inputParameterChanges)
      for (int32 q = 0; q < changes->getParameterCount(); ++q)
        if (IParamValueQueue* queue = changes->getParameterData(q))
          for (int32 p = 0; p < queue->getPointCount(); ++p)
          {
            SPoint point{queue->getParameterId(), 0, 0.0};
            queue->getPoint(p, point.offset, point.value);
            call.points.push_back(point);
          }
    if (IEventList* events = data.inputEvents)
      for (int32 e = 0; e < events->getEventCount(); ++e)
      {
        Event event{};
        events->getEvent(e, event);
        call.events.push_back(event);
        // The copied event still points to the host's bytes, which need not outlive the call, so
        // the payload is copied as well. sysEx has one entry per data event, in event order.
        if (event.type == Event::kDataEvent)
          call.sysEx.emplace_back(event.data.bytes, event.data.bytes + event.data.size);
      }
    if (data.processContext != nullptr)
    {
      call.hasContext = true;
      call.context = *data.processContext;
    }
    std::lock_guard<std::mutex> guard(Control().log.lock);
    // Calls with zero samples have their own counter, but both kinds go into the same list of
    // calls.
    ++(data.numSamples == 0 ? Control().log.zeroSampleCalls : Control().log.processCalls);
    Control().log.calls.push_back(std::move(call));
  }

  // This must stay the first member, because m_params is initialised from it.
  STestConfig m_config;
  std::vector<STestParam> m_params;
  std::vector<double> m_values;
  std::vector<SpeakerArrangement> m_inputArrangements;
  std::vector<SpeakerArrangement> m_outputArrangements;
  // Empty until the first activation; indexed by output channel across all buses.
  std::vector<std::vector<float>> m_delays;
  // The slot the next sample goes to, the same for each delay line.
  size_t m_delayPosition = 0;
  std::vector<uint8> m_sysExOut;
};

// The editor view: X11 only, 640 x 480; counts its live instances and the
// calls it gets after the host took its frame back.
class CTestView final : public TVST3Object<IPlugView>
{
public:
  CTestView()
  {
    std::lock_guard<std::mutex> guard(Control().log.lock);
    ++Control().log.viewsAlive;
  }
  tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override
  {
    return std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultOk : kResultFalse;
  }
  tresult PLUGIN_API attached(void*, FIDString) override { return Called(); }
  tresult PLUGIN_API removed() override { return Called(); }
  tresult PLUGIN_API onWheel(float) override { return Called(); }
  tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return Called(); }
  tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return Called(); }
  tresult PLUGIN_API getSize(ViewRect* size) override
  {
    *size = ViewRect(0, 0, 640, 480);
    return Called();
  }
  tresult PLUGIN_API onSize(ViewRect*) override { return Called(); }
  tresult PLUGIN_API onFocus(TBool) override { return Called(); }
  // The frame is only borrowed: no reference is added or released. Passing null marks it as taken
  // back, and this call itself is not counted.
  tresult PLUGIN_API setFrame(IPlugFrame* frame) override
  {
    m_frame = frame;
    return kResultOk;
  }
  tresult PLUGIN_API canResize() override { return Called(); }
  tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return Called(); }

private:
  ~CTestView() override
  {
    std::lock_guard<std::mutex> guard(Control().log.lock);
    --Control().log.viewsAlive;
  }
  // Common end of the view calls that need a frame. m_frame starts as null, so calls made before
  // the first setFrame are counted too.
  tresult Called()
  {
    if (m_frame == nullptr)
    {
      std::lock_guard<std::mutex> guard(Control().log.lock);
      ++Control().log.viewCallsWithoutFrame;
    }
    return kResultOk;
  }
  IPlugFrame* m_frame = nullptr;
};

// The edit controller, which can also offer MIDI mapping and units. It keeps its own parameter
// values, separate from the component's; the host brings the two together through
// setComponentState.
class CTestController final : public TVST3Object<IEditController, IMidiMapping, IUnitInfo>
{
public:
  // Initialisation follows the order of declaration, so m_config is ready before the parameter
  // list and the state text are taken from it.
  CTestController()
      : m_config(Control().config), m_params(AllParams(m_config)), m_ownState(m_config.controllerState)
  {
    for (const STestParam& param : m_params)
      m_values.push_back(param.defaultNormalized);
    std::lock_guard<std::mutex> guard(Control().log.lock);
    ++Control().log.controllersAlive;
  }

  tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
  {
    // The base class would answer for both optional interfaces, so the disabled ones have to be
    // turned away before it is asked.
    if ((!m_config.offerMidiMapping && FUnknownPrivate::iidEqual(iid, IMidiMapping::iid)) ||
        (!m_config.offerUnitInfo && FUnknownPrivate::iidEqual(iid, IUnitInfo::iid)))
    {
      *object = nullptr;
      return kNoInterface;
    }
    if (FUnknownPrivate::iidEqual(iid, IPluginBase::iid))
    {
      *object = static_cast<IPluginBase*>(static_cast<IEditController*>(this));
      addRef();
      return kResultOk;
    }
    return TVST3Object::queryInterface(iid, object);
  }

  tresult PLUGIN_API initialize(FUnknown*) override { return kResultOk; }
  tresult PLUGIN_API terminate() override
  {
    // Gives up the reference to the host's handler at termination. The destructor does the same
    // again, which has no effect once m_handler is null.
    SetHandler(nullptr);
    return kResultOk;
  }

  // IEditController
  tresult PLUGIN_API setComponentState(IBStream* stream) override
  {
    if (stream == nullptr)
      return kInvalidArgument;
    int32 count = 0;
    int32 read = 0;
    if (stream->read(&count, sizeof count, &read) != kResultOk || read != sizeof count)
      return kResultFalse;
    for (int32 i = 0; i < count && static_cast<size_t>(i) < m_values.size(); ++i)
      stream->read(&m_values[static_cast<size_t>(i)], sizeof(double), &read);
    return kResultOk;
  }
  // The controller's own state is an opaque text, first the configured one.
  tresult PLUGIN_API setState(IBStream* stream) override
  {
    if (stream == nullptr)
      return kInvalidArgument;
    m_ownState.clear();
    char buffer[256];
    int32 read = 0;
    // Reads in pieces until the stream has no more: 600 bytes can arrive as 256, 256 and 88, and a
    // read of 0 then ends the loop. An empty stream leaves an empty text.
    while (stream->read(buffer, sizeof buffer, &read) == kResultOk && read > 0)
      m_ownState.append(buffer, static_cast<size_t>(read));
    return kResultOk;
  }
  tresult PLUGIN_API getState(IBStream* stream) override
  {
    if (stream == nullptr)
      return kInvalidArgument;
    if (!m_ownState.empty())
      stream->write(m_ownState.data(), static_cast<int32>(m_ownState.size()), nullptr);
    return kResultOk;
  }
  int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(m_params.size()); }
  tresult PLUGIN_API getParameterInfo(int32 index, ParameterInfo& info) override
  {
    // A parameter set to fail is still included in getParameterCount, so the host meets an index
    // in range that has no info.
    if (index < 0 || static_cast<size_t>(index) >= m_params.size() || m_params[static_cast<size_t>(index)].infoFails)
      return kResultFalse;
    const STestParam& param = m_params[static_cast<size_t>(index)];
    info = ParameterInfo{};
    info.id = param.id;
    CopyText(param.title, info.title, 128);
    CopyText(param.title, info.shortTitle, 128);
    CopyText(param.units, info.units, 128);
    info.stepCount = param.stepCount;
    info.defaultNormalizedValue = param.defaultNormalized;
    info.unitId = param.unitId;
    info.flags = param.flags;
    return kResultOk;
  }
  // The text is the plain value with three decimals. For a range of -60 to 0, normalized 0.5
  // becomes "-30.000".
  tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue normalized, String128 text) override
  {
    const STestParam* param = Find(id);
    if (param == nullptr || param->textFails)
      return kResultFalse;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", ToPlain(*param, normalized));
    CopyText(buffer, text, 128);
    return kResultOk;
  }
  tresult PLUGIN_API getParamValueByString(ParamID id, TChar* text, ParamValue& normalized) override
  {
    const STestParam* param = Find(id);
    if (param == nullptr || text == nullptr)
      return kResultFalse;
    std::string ascii;
    // Narrowing is enough here because only the ASCII characters of a number matter to strtod.
    for (; *text != 0; ++text)
      ascii += static_cast<char>(*text);
    char* end = nullptr;
    const double plain = std::strtod(ascii.c_str(), &end);
    // strtod leaves end at the start if it found no number. Text after a number is ignored, so "6
    // dB" reads as 6, which in a range of -12 to 12 is 0.75 normalized.
    if (end == ascii.c_str())
      return kResultFalse;
    normalized = ToNormalized(*param, plain);
    return kResultOk;
  }
  // An unknown id returns the value unconverted, as does plainParamToNormalized.
  ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue normalized) override
  {
    const STestParam* param = Find(id);
    return param != nullptr ? ToPlain(*param, normalized) : normalized;
  }
  ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plain) override
  {
    const STestParam* param = Find(id);
    return param != nullptr ? ToNormalized(*param, plain) : plain;
  }
  ParamValue PLUGIN_API getParamNormalized(ParamID id) override
  {
    const int index = IndexOf(id);
    return index >= 0 ? m_values[static_cast<size_t>(index)] : 0.0;
  }
  tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override
  {
    const int index = IndexOf(id);
    if (index < 0)
      return kResultFalse;
    m_values[static_cast<size_t>(index)] = value;
    std::lock_guard<std::mutex> guard(Control().log.lock);
    // The thread is stored with each accepted set, so a test can check where the host makes these
    // calls. Unknown ids return earlier and leave no entry.
    Control().log.controllerSets.push_back({id, value, std::this_thread::get_id()});
    return kResultOk;
  }
  tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override
  {
    SetHandler(handler);
    return kResultOk;
  }
  IPlugView* PLUGIN_API createView(FIDString name) override
  {
    // Each successful call makes a new view, whose first reference goes to the caller.
    return m_config.offerEditor && std::strcmp(name, ViewType::kEditor) == 0 ? new CTestView() : nullptr;
  }

  // IMidiMapping
  tresult PLUGIN_API getMidiControllerAssignment(int32 bus, int16 channel, CtrlNumber controller, ParamID& id) override
  {
    // The first matching entry wins if a channel and controller pair is listed twice. Only event
    // bus 0 has assignments.
    for (const SMidiAssignment& assignment : m_config.midiAssignments)
      if (bus == 0 && assignment.channel == channel && assignment.controller == controller)
      {
        id = assignment.id;
        return kResultTrue;
      }
    return kResultFalse;
  }

  // IUnitInfo
  int32 PLUGIN_API getUnitCount() override { return 1; }
  tresult PLUGIN_API getUnitInfo(int32 index, UnitInfo& info) override
  {
    if (index != 0)
      return kInvalidArgument;
    info = UnitInfo{};
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    // The root unit names the program list only if there is one, in step with getProgramListCount.
    info.programListId = m_config.programCount > 0 ? kProgramListId : kNoProgramListId;
    CopyText("Root", info.name, 128);
    return kResultOk;
  }
  int32 PLUGIN_API getProgramListCount() override { return m_config.programCount > 0 ? 1 : 0; }
  tresult PLUGIN_API getProgramListInfo(int32 index, ProgramListInfo& info) override
  {
    if (index != 0 || m_config.programCount <= 0)
      return kResultFalse;
    info = ProgramListInfo{};
    info.id = kProgramListId;
    info.programCount = m_config.programCount;
    CopyText("Programs", info.name, 128);
    return kResultOk;
  }
  tresult PLUGIN_API getProgramName(ProgramListID list, int32 index, String128 name) override
  {
    // One index can be set to have no name: it lies within programCount, yet the request fails.
    if (list != kProgramListId || index < 0 || index >= m_config.programCount || index == m_config.unnamedProgram)
      return kResultFalse;
    CopyText("Program " + std::to_string(index), name, 128);
    return kResultOk;
  }
  tresult PLUGIN_API getProgramInfo(ProgramListID, int32, Steinberg::Vst::CString, String128) override { return kResultFalse; }
  tresult PLUGIN_API hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
  tresult PLUGIN_API getProgramPitchName(ProgramListID, int32, int16, String128) override { return kResultFalse; }
  UnitID PLUGIN_API getSelectedUnit() override { return kRootUnitId; }
  tresult PLUGIN_API selectUnit(UnitID) override { return kResultOk; }
  tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection direction, int32 bus, int32 channel,
                                  UnitID& unit) override
  {
    // The range test on channel must stay before the array access, which it protects. An entry of
    // -2 means that the channel has no unit, and the call then fails.
    if (type != kEvent || direction != kInput || bus != 0 || channel < 0 || channel > 15 ||
        m_config.channelUnits[channel] == -2)
      return kResultFalse;
    unit = m_config.channelUnits[channel];
    return kResultOk;
  }
  tresult PLUGIN_API setUnitProgramData(int32, int32, IBStream*) override { return kResultFalse; }

private:
  ~CTestController() override
  {
    SetHandler(nullptr);
    std::lock_guard<std::mutex> guard(Control().log.lock);
    --Control().log.controllersAlive;
  }

  // Takes the new reference before releasing the old one. If the same handler is set again and
  // ours is its last reference, releasing first would destroy it.
  void SetHandler(IComponentHandler* handler)
  {
    if (handler != nullptr)
      handler->addRef();
    if (m_handler != nullptr)
      m_handler->release();
    m_handler = handler;
    if (handler != nullptr)
      Control().lastHandler = handler;
  }

  int IndexOf(ParamID id) const
  {
    for (size_t i = 0; i < m_params.size(); ++i)
      if (m_params[i].id == id)
        return static_cast<int>(i);
    return -1;
  }
  const STestParam* Find(ParamID id) const
  {
    const int index = IndexOf(id);
    return index >= 0 ? &m_params[static_cast<size_t>(index)] : nullptr;
  }
  // Maps 0 to plainMin and 1 to plainMax in a straight line, without clamping.
  static double ToPlain(const STestParam& param, double normalized)
  {
    return param.plainMin + normalized * (param.plainMax - param.plainMin);
  }
  // The inverse of ToPlain, clamped to 0 to 1. An empty range gives 0 instead of a division by
  // zero. A reversed range works as well: from 10 down to 0, plain 5 is -5 / -10 = 0.5.
  static double ToNormalized(const STestParam& param, double plain)
  {
    const double range = param.plainMax - param.plainMin;
    return range != 0.0 ? std::clamp((plain - param.plainMin) / range, 0.0, 1.0) : 0.0;
  }

  STestConfig m_config;
  std::vector<STestParam> m_params;
  std::vector<double> m_values;
  std::string m_ownState;
  // Holds a reference of its own, managed by SetHandler alone.
  IComponentHandler* m_handler = nullptr;
};

// Unlike the classes it creates, the factory keeps no copy of the configuration: it reads the
// control record on each call, so a change also reaches a factory that the host already has.
class CTestFactory final : public TVST3Object<IPluginFactory2>
{
public:
  tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
  {
    // The basic factory interface is answered here because the template lists only
    // IPluginFactory2. It stays available when that one is switched off, so a host can fall back
    // to it.
    if (object != nullptr && FUnknownPrivate::iidEqual(iid, IPluginFactory::iid))
    {
      *object = static_cast<IPluginFactory*>(this);
      addRef();
      return kResultOk;
    }
    if (!Control().config.offerFactory2 && FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid))
    {
      *object = nullptr;
      return kNoInterface;
    }
    return TVST3Object::queryInterface(iid, object);
  }
  tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override
  {
    PClassInfo plain;
    // Builds on getClassInfo, so both calls agree on ids and names and refuse the same indexes.
    // Only index 0, the processor, gets the configured subcategories.
    if (info == nullptr || getClassInfo(index, &plain) != kResultOk)
      return kInvalidArgument;
    *info = PClassInfo2(plain.cid, plain.cardinality, plain.category, plain.name, 0,
                        index == 0 ? Control().config.subCategories.c_str() : "", "Korva Class Vendor", "1.2.3",
                        kVstVersionString);
    return kResultOk;
  }
  tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override
  {
    if (info == nullptr)
      return kInvalidArgument;
    *info = PFactoryInfo("Korva Tests", "https://example.invalid", "", PFactoryInfo::kUnicode);
    return kResultOk;
  }
  int32 PLUGIN_API countClasses() override { return 2; }
  tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override
  {
    if (info == nullptr)
      return kInvalidArgument;
    // The indexes must agree with countClasses and with the test for index 0 in getClassInfo2.
    if (index == 0)
      *info = PClassInfo(kComponentId.toTUID(), PClassInfo::kManyInstances, kVstAudioEffectClass, "Korva VST3 Test");
    else if (index == 1)
      *info = PClassInfo(kControllerId.toTUID(), PClassInfo::kManyInstances, kVstComponentControllerClass,
                         "Korva VST3 Test Controller");
    else
      return kInvalidArgument;
    return kResultOk;
  }
  tresult PLUGIN_API createInstance(FIDString classId, FIDString interfaceId, void** object) override
  {
    if (object == nullptr)
      return kInvalidArgument;
    *object = nullptr;
    FUnknown* created = nullptr;
    // Class ids are raw 16 byte values despite the string type, so they are compared as ids. The
    // casts pick one interface because each class inherits FUnknown by more than one path.
    if (FUnknownPrivate::iidEqual(classId, kComponentId.toTUID()))
      created = static_cast<IComponent*>(new CTestComponent());
    else if (FUnknownPrivate::iidEqual(classId, kControllerId.toTUID()))
      created = static_cast<IEditController*>(new CTestController());
    if (created == nullptr)
      return kNoInterface;
    TUID iid;
    // The interface id is raw bytes too and may contain zeros, so it is copied by size and not as
    // a string.
    std::memcpy(iid, interfaceId, sizeof iid);
    const tresult result = created->queryInterface(iid, object);
    // Drops the reference from creation. On success the caller's reference from queryInterface
    // keeps the object; on failure this release destroys it and object tells the caller so by
    // being null.
    created->release();
    return result;
  }

private:
  ~CTestFactory() override = default;
};
} // namespace

// C linkage keeps the plain names a host looks up, and default visibility exports them even if the
// module is built with hidden symbols.
#define KORVA_TEST_EXPORT extern "C" __attribute__((visibility("default")))

// Entries and exits have separate counters, so a test can check that the host pairs them.
KORVA_TEST_EXPORT bool ModuleEntry(void*)
{
  std::lock_guard<std::mutex> guard(Control().log.lock);
  ++Control().log.moduleEntries;
  return true;
}

KORVA_TEST_EXPORT bool ModuleExit()
{
  std::lock_guard<std::mutex> guard(Control().log.lock);
  ++Control().log.moduleExits;
  return true;
}

// Each call makes a new factory, and the caller must release the reference it receives.
KORVA_TEST_EXPORT IPluginFactory* GetPluginFactory()
{
  return new CTestFactory();
}

// Gives a test the same record the classes use. It is static storage of this module, so the
// pointer must not be deleted and is valid only while the module stays loaded.
KORVA_TEST_EXPORT STestControl* KorvaVST3TestControl()
{
  return &Control();
}
