// A VST2 plug-in for the host's tests: a gain with an optional delay whose
// every answer is set through its control block (VST2TestPluginControl.h),
// so the tests reach the branches real plug-ins do not: shells, chunks,
// editors, the private extension, refusals and bad answers.

#include "Platform/VST2/VST2Interface.h"
#include "VST2TestPluginControl.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using namespace VST2;

// Shared by every instance in this module. Create copies config into the new plug-in, so later
// changes reach only plug-ins made afterwards, except for the few fields read from here directly;
// state collects what all instances see.
VST2Test::SControl g_control;

// One instance. The host holds a pointer to the effect member, whose object field leads back to
// the whole struct, so both live and die together: Create allocates them and effClose deletes
// them.
struct SPlugin
{
  AEffect effect{};
  HostCallback host = nullptr;
  VST2Test::SConfig config;
  float params[VST2Test::kMaxParams] = {};
  // The stored programs. The current program's row is out of date while params is edited;
  // effSetProgram writes it back before it switches.
  float programs[VST2Test::kMaxPrograms][VST2Test::kMaxParams] = {};
  char programNames[VST2Test::kMaxPrograms][32] = {};
  int program = 0;
  // One ring per channel, initialDelay + 1 samples long, sized by ProcessReplacing.
  std::vector<float> delay[2];
  int delayPosition = 0;
  // A member because effGetChunk gives the host a pointer into it; the next effGetChunk rebuilds
  // it.
  std::vector<unsigned char> chunk;
  bool editorOpen = false;
  ERect rect{};
  VstEvents* outEvents = nullptr;
  // The host gets pointers to these events, so they are kept here and not in SendMIDI's frame.
  VstMidiEvent outMidi[VST2Test::kMaxEvents] = {};
  VstMidiSysexEvent outSysex{};
  // A complete SysEx message, from the start byte 0xF0 to the end byte 0xF7. SendMIDI gives its
  // length as 6, so the two must change together.
  char sysexBytes[6] = {char(0xF0), 0x7D, 0x01, 0x02, 0x03, char(0xF7)};
  // See SConfig::untouchedBufferBytes; null without one.
  char* untouched = nullptr;
  size_t untouchedSize = 0;
  // Offset of the page that the next block writes.
  size_t untouchedNext = 0;
};

SPlugin* Of(AEffect* effect)
{
  return static_cast<SPlugin*>(effect->object);
}

// The number of parameters that have storage: a configured -3 gives 0 and 20 gives 16. The host
// still sees the raw number in effect.numParams.
int ParamCount(const SPlugin& plugin)
{
  const int count = plugin.config.numParams;
  return count < 0 ? 0 : (count > VST2Test::kMaxParams ? VST2Test::kMaxParams : count);
}

// Instances live on several threads at once (a state loaded on a worker
// opens one while a message loop closes another): a call claims its entry
// of the log atomically. The entries are read by the test once the threads
// that call the plug-ins are quiet.
void Log(int32_t opcode, int32_t index, intptr_t value, float opt)
{
  VST2Test::SState& state = g_control.state;
  std::atomic_ref<int> count(state.callCount);
  int slot = count.load(std::memory_order_relaxed);
  // A failed exchange reloads slot, so the limit is tested again with the newest count. A plain
  // fetch_add would push callCount past kMaxLog; here it stops at 256 and later calls are dropped.
  do
  {
    if (slot >= VST2Test::kMaxLog)
      return;
  } while (!count.compare_exchange_weak(slot, slot + 1, std::memory_order_relaxed));
  state.calls[slot] = {opcode, index, value, opt};
}

void CountInstance(int change)
{
  std::atomic_ref<int>(g_control.state.instances).fetch_add(change, std::memory_order_relaxed);
}

// Cuts the text to fit and always ends it with a zero: a room of 25 holds at most 24 characters.
void CopyText(void* ptr, const char* text, size_t room)
{
  std::snprintf(static_cast<char*>(ptr), room, "%s", text);
}

// Lays out the parameters as raw floats followed by one byte for the program number, so four
// parameters give 17 bytes. effSetChunk reads back only the floats.
void BuildChunk(SPlugin& plugin)
{
  plugin.chunk.assign(reinterpret_cast<unsigned char*>(plugin.params),
                      reinterpret_cast<unsigned char*>(plugin.params) + sizeof(float) * ParamCount(plugin));
  plugin.chunk.push_back(static_cast<unsigned char>(plugin.program));
}

// Answers the private extension. opt carries the operation number, value the address of an int32
// with the size of the data at ptr, or 0 for none, which becomes size -1. Returning the tag means
// accepted, 0 refused.
intptr_t Extension(SPlugin& plugin, intptr_t value, void* ptr, float opt)
{
  const VST2Test::SConfig& config = plugin.config;
  const int32_t size = value != 0 ? *reinterpret_cast<int32_t*>(value) : -1;
  const int operation = static_cast<int>(opt);
  switch (operation)
  {
  case 0:
    if (config.extensionQueryFails || size != 4 || ptr == nullptr)
      return 0;
    *static_cast<int32_t*>(ptr) = config.extensionLevel;
    return VST2Test::kExtensionTag;
  // Operations 1 to 3 are accepted whatever their data and change nothing; the call log shows that
  // they came.
  case 1:
  case 2:
  case 3:
    return VST2Test::kExtensionTag;
  case 4:
    return size == 8 && ptr != nullptr ? VST2Test::kExtensionTag : 0;
  case 5:
    if (size != 4 || ptr == nullptr)
      return 0;
    *static_cast<int32_t*>(ptr) = config.extensionBypassed;
    return VST2Test::kExtensionTag;
  default:
    return 0;
  }
}

intptr_t CanDo(SPlugin& plugin, const char* text)
{
  const VST2Test::SConfig& config = plugin.config;
  if (std::strcmp(text, "hasVantrelExtensions") == 0)
    return config.extensionAnswer;
  if (std::strcmp(text, "bypass") == 0)
    return config.canBypass ? 1 : 0;
  if (std::strcmp(text, "receiveTimeInfo") == 0)
    return config.receiveTimeInfo ? 1 : 0;
  // The same switch turns on the effGetParamDisplay answer under effVendorSpecific, so the claim
  // made here and the behaviour agree.
  if (std::strcmp(text, "hasCockosExtensions") == 0)
    return config.cockos ? 0xBEEF0000 : 0;
  return 0;
}

// Appends to the shared record over all blocks and instances; once kMaxEvents events are held, the
// rest are ignored. One slot number ties together the entries of all the event arrays.
void RecordEvents(const VstEvents* events)
{
  VST2Test::SState& state = g_control.state;
  for (int i = 0; i < events->numEvents; ++i)
  {
    const VstEvent* event = VST2::EventList(*events)[i];
    if (state.eventsReceived >= VST2Test::kMaxEvents)
      return;
    const int slot = state.eventsReceived++;
    state.eventTypes[slot] = event->type;
    state.deltas[slot] = event->deltaFrames;
    if (event->type == kVstMidiType)
      std::memcpy(state.midi[slot], reinterpret_cast<const VstMidiEvent*>(event)->midiData, 4);
    else if (event->type == kVstSysExType)
    {
      const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
      // The full length is kept but at most 16 bytes of data: a 20-byte message records 20 and its
      // first 16 bytes.
      state.sysexBytes[slot] = sysex->dumpBytes;
      std::memcpy(state.sysex[slot], sysex->sysexDump, sysex->dumpBytes < 16 ? sysex->dumpBytes : 16);
    }
  }
}

intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  SPlugin& plugin = *Of(effect);
  const VST2Test::SConfig& config = plugin.config;
  // Logged before anything is decided, so refused and unknown opcodes show up too.
  Log(opcode, index, value, opt);
  switch (opcode)
  {
  case effClose:
    CountInstance(-1);
    if (plugin.untouched != nullptr)
      munmap(plugin.untouched, plugin.untouchedSize);
    // This frees the effect the host holds as well as plugin and config, so nothing may use them
    // after this line.
    delete &plugin;
    return 0;
  case effMainsChanged:
    // A resume starts from silence, as a plug-in's delay lines do.
    if (value != 0)
    {
      for (std::vector<float>& line : plugin.delay)
        std::fill(line.begin(), line.end(), 0.0f);
      plugin.delayPosition = 0;
    }
    return 0;
  case effSetProgram:
    // Both limits count because numPrograms may be set higher than the storage; a program out of
    // range is ignored.
    if (value >= 0 && value < config.numPrograms && value < VST2Test::kMaxPrograms)
    {
      // Edits live only in params, so they are saved to the old program before the new one is
      // loaded. Choosing the current program again therefore changes nothing.
      std::memcpy(plugin.programs[plugin.program], plugin.params, sizeof(plugin.params));
      plugin.program = static_cast<int>(value);
      std::memcpy(plugin.params, plugin.programs[plugin.program], sizeof(plugin.params));
    }
    return 0;
  case effGetProgram:
    return plugin.program;
  case effSetProgramName:
    CopyText(plugin.programNames[plugin.program], static_cast<const char*>(ptr), 32);
    return 0;
  case effGetProgramName:
    CopyText(ptr, plugin.programNames[plugin.program], 25);
    return 0;
  case effGetProgramNameIndexed:
    if (index < 0 || index >= VST2Test::kMaxPrograms)
      return 0;
    CopyText(ptr, plugin.programNames[index], 25);
    return 1;
  case effGetParamLabel:
    CopyText(ptr, index == 0 ? "dB" : "", 9);
    return 0;
  case effGetParamDisplay:
    // A fixed text that does not follow the parameter's value.
    if (index == 0)
      std::snprintf(static_cast<char*>(ptr), 9, "%.1f", -6.0);
    else
      static_cast<char*>(ptr)[0] = '\0';
    return 0;
  case effGetParamName:
    // 0xC3 opens a two-byte UTF-8 sequence and "(" cannot continue it, which makes the name
    // invalid. Other names take at most eight characters of the prefix, such as "Param 2".
    if (index == 1 && config.badUtf8Name)
      CopyText(ptr, "Bad\xC3(", 9);
    else
      std::snprintf(static_cast<char*>(ptr), 24, "%.8s %d", g_control.config.paramNamePrefix, index);
    return 0;
  case effEditGetRect:
    if (!config.hasEditor || (config.rectOnlyAfterOpen && !plugin.editorOpen))
      return 0;
    // The order is top, left, bottom, right, so height comes before width. The host receives a
    // pointer to this member, not a copy.
    plugin.rect = {0, 0, config.editorHeight, config.editorWidth};
    *static_cast<ERect**>(ptr) = &plugin.rect;
    return 1;
  case effEditOpen:
    // Kept even when the editor then refuses to open.
    g_control.state.lastEditorParent = ptr;
    if (config.editorRefuses)
      return 0;
    plugin.editorOpen = true;
    // Calls back into the host while it is still inside effEditOpen. editorOpen is already set, so
    // a host that asks for the rectangle from there gets it.
    if (config.asksSizeWindow)
      plugin.host(effect, audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow"), 0);
    return 1;
  case effEditClose:
    plugin.editorOpen = false;
    return 0;
  case effGetChunk:
    BuildChunk(plugin);
    *static_cast<void**>(ptr) = plugin.chunk.data();
    return static_cast<intptr_t>(plugin.chunk.size());
  case effSetChunk:
  {
    VST2Test::SState& state = g_control.state;
    // The chunk's details are recorded before its size is checked, so a chunk that is too short is
    // still seen.
    ++state.chunkSetCount;
    state.lastChunkIndex = index;
    state.lastChunkSize = static_cast<int>(value);
    // strlen runs to the first zero byte, so the test must give data that holds one or is followed
    // by one.
    if (state.chunkIsText && ptr != nullptr)
      state.lastChunkTextLength = static_cast<int>(std::strlen(static_cast<const char*>(ptr)));
    // Four parameters need 16 bytes. A shorter chunk leaves the parameters alone but is still
    // answered with 1; extra bytes are ignored.
    const size_t wanted = sizeof(float) * ParamCount(plugin);
    if (static_cast<size_t>(value) >= wanted && ptr != nullptr)
      std::memcpy(plugin.params, ptr, wanted);
    return 1;
  }
  case effProcessEvents:
    RecordEvents(static_cast<const VstEvents*>(ptr));
    return 1;
  case effString2Parameter:
    if (!config.string2ParameterWrites || ptr == nullptr)
      return 0;
    // The host's text must be saved first, as the next line overwrites it in the same buffer.
    CopyText(g_control.state.lastStringGiven, static_cast<const char*>(ptr), 64);
    std::strcpy(static_cast<char*>(ptr), "0.75");
    plugin.params[0] = 0.75f;
    return 1;
  case effGetPlugCategory:
    return config.category;
  case effSetSpeakerArrangement:
  {
    // The input arrangement comes as an address in value and the output one in ptr. The type 99
    // and the channel count -1 record that a pointer was null.
    const auto* in = reinterpret_cast<const VstSpeakerArrangement*>(value);
    const auto* out = static_cast<const VstSpeakerArrangement*>(ptr);
    VST2Test::SState& state = g_control.state;
    state.lastSpeakerInType = in != nullptr ? in->type : 99;
    state.lastSpeakerInChannels = in != nullptr ? in->numChannels : -1;
    state.lastSpeakerOutType = out != nullptr ? out->type : 99;
    return config.acceptSpeakers ? 1 : 0;
  }
  case effGetEffectName:
    CopyText(ptr, config.effectName, 32);
    return 1;
  case effGetVendorString:
    CopyText(ptr, "Korva Tests", 64);
    return 1;
  case effGetProductString:
    CopyText(ptr, "VST2 Test Plug-In", 64);
    return 1;
  case effVendorSpecific:
    if (index == static_cast<int32_t>(VST2Test::kExtensionTag))
      return Extension(plugin, value, ptr, opt);
    // Here index names the opcode being extended and opt is the parameter value to show, so 0.5
    // gives "0.500".
    if (config.cockos && index == effGetParamDisplay && ptr != nullptr)
    {
      std::snprintf(static_cast<char*>(ptr), 256, "%.3f", static_cast<double>(opt));
      return 0xBEEF;
    }
    return 0;
  case effCanDo:
    return ptr != nullptr ? CanDo(plugin, static_cast<const char*>(ptr)) : 0;
  case effGetTailSize:
    return config.tailAnswer;
  case effGetVstVersion:
    return 2400;
  case effShellGetNextPlugin:
  {
    // The place in the list is shared by all instances and kept between calls. With the ids 11,
    // 12, 0 the answers are 11, 12 and 0, and the 0 starts the list over, so a host must read to
    // the end before another listing begins.
    static int next = 0;
    if (next >= VST2Test::kMaxShellIds || config.shellIds[next] == 0)
    {
      next = 0;
      return 0;
    }
    std::snprintf(static_cast<char*>(ptr), 64, "Sub %d", config.shellIds[next]);
    return config.shellIds[next++];
  }
  default:
    return 0;
  }
}

void SetParameter(AEffect* effect, int32_t index, float value)
{
  SPlugin& plugin = *Of(effect);
  if (index >= 0 && index < ParamCount(plugin))
    plugin.params[index] = value;
}

float GetParameter(AEffect* effect, int32_t index)
{
  SPlugin& plugin = *Of(effect);
  return index >= 0 && index < ParamCount(plugin) ? plugin.params[index] : 0.0f;
}

// Sends the configured note-ons, then the SysEx, in a single call to the host. With neither
// configured the host is not called at all.
void SendMIDI(SPlugin& plugin)
{
  const VST2Test::SConfig& config = plugin.config;
  const int notes = config.sendNotesPerBlock < VST2Test::kMaxEvents ? config.sendNotesPerBlock : VST2Test::kMaxEvents;
  if (notes <= 0 && !config.sendSysEx)
    return;
  const int count = notes + (config.sendSysEx ? 1 : 0);
  // Room for the header and one pointer per event. This list lasts only for the host call below;
  // the events it points to belong to the plugin.
  std::vector<char> storage(sizeof(VstEvents) + sizeof(VstEvent*) * count);
  auto* events = reinterpret_cast<VstEvents*>(storage.data());
  events->numEvents = count;
  for (int i = 0; i < notes; ++i)
  {
    VstMidiEvent& event = plugin.outMidi[i];
    event = {};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    // Note i starts at frame i with pitch 60 + i, so each can be told apart; with the limit of 64
    // notes the highest pitch is 123, within MIDI's 127.
    event.deltaFrames = i;
    event.midiData[0] = char(0x90);
    event.midiData[1] = char(60 + i);
    event.midiData[2] = 100;
    VST2::EventList(*events)[i] = reinterpret_cast<VstEvent*>(&event);
  }
  if (config.sendSysEx)
  {
    plugin.outSysex = {};
    plugin.outSysex.type = kVstSysExType;
    plugin.outSysex.byteSize = sizeof(VstMidiSysexEvent);
    plugin.outSysex.dumpBytes = 6;
    plugin.outSysex.sysexDump = plugin.sysexBytes;
    VST2::EventList(*events)[notes] = reinterpret_cast<VstEvent*>(&plugin.outSysex);
  }
  g_control.state.lastSendAnswer = plugin.host(&plugin.effect, audioMasterProcessEvents, 0, 0, events, 0);
}

// Runs one block: counts it, applies a pending latency change, asks for the time, writes the audio
// and sends MIDI last.
void ProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
  SPlugin& plugin = *Of(effect);
  VST2Test::SState& state = g_control.state;
  // Only the first kMaxLog sizes are stored, while processCalls goes on counting.
  if (state.processCalls < VST2Test::kMaxLog)
    state.processSizes[state.processCalls] = frames;
  ++state.processCalls;
  if (state.throwFromProcess)
    throw std::runtime_error("the test plug-in's processReplacing fails");
  if (state.nextInitialDelay >= 0)
  {
    effect->initialDelay = state.nextInitialDelay;
    // Cleared before the host is told, so the change happens once. initialDelay is already new by
    // then, and a host that reads it during the call sees the new latency.
    state.nextInitialDelay = -1;
    if (state.reportDelayChange)
      state.lastIOChangedAnswer = plugin.host(effect, audioMasterIOChanged, 0, 0, nullptr, 0);
  }
  if (plugin.config.askTime)
  {
    // The host answers with the address of its time info as an integer; 0 means it has none, and
    // the last values stay.
    const auto* time = reinterpret_cast<const VstTimeInfo*>(plugin.host(effect, audioMasterGetTime, 0, 0, nullptr, 0));
    if (time != nullptr)
    {
      state.lastTempo = time->tempo;
      state.lastTimeFlags = time->flags;
      state.lastTimeSigNum = time->timeSigNumerator;
      state.lastTimeSigDen = time->timeSigDenominator;
    }
  }
  // The default value 0.5 gives a gain of 1, so a new plug-in passes its input through unchanged.
  const float gain = plugin.params[0] * 2.0f;
  const int delay = effect->initialDelay;
  const int channels = effect->numOutputs < 2 ? effect->numOutputs : 2;
  for (int c = 0; c < channels; ++c)
  {
    const float* in = c < effect->numInputs ? inputs[c] : nullptr;
    std::vector<float>& line = plugin.delay[c];
    // A changed latency starts the line again from silence.
    if (static_cast<int>(line.size()) != delay + 1)
      line.assign(delay + 1, 0.0f);
    // Each channel starts from the same position, so it advances in a local and the member moves
    // once, after the loop.
    int position = plugin.delayPosition;
    for (int n = 0; n < frames; ++n)
    {
      // Writes the newest sample, steps on and reads the oldest. With a delay of 2 the ring has 3
      // slots: the sample written to slot 0 at frame 0 is read at frame 2. With no delay the one
      // slot is read straight back.
      line[position] = in != nullptr ? in[n] : 0.0f;
      position = (position + 1) % (delay + 1);
      outputs[c][n] = gain * line[position];
    }
  }
  plugin.delayPosition = delay > 0 ? (plugin.delayPosition + frames) % (delay + 1) : 0;
  if (plugin.untouched != nullptr)
  {
    // One write is enough to make the system supply the page. A 12288-byte buffer is written at 0,
    // 4096, 8192 and then at 0 again.
    plugin.untouched[plugin.untouchedNext] = 1;
    plugin.untouchedNext = (plugin.untouchedNext + 4096) % plugin.untouchedSize;
  }
  SendMIDI(plugin);
}

// Builds an instance from the current configuration; effClose frees it.
AEffect* Create(HostCallback host)
{
  VST2Test::SConfig& config = g_control.config;
  // Asked before an effect exists, so the host must answer callbacks that carry a null effect.
  // Both answers are recorded even when the creation is then refused.
  g_control.state.currentIdDuringEntry = host(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0);
  g_control.state.sampleRateDuringEntry = host(nullptr, audioMasterGetSampleRate, 0, 0, nullptr, 0);
  if (config.returnNullEffect)
    return nullptr;
  auto* plugin = new SPlugin();
  plugin->config = config;
  plugin->host = host;
  AEffect& effect = plugin->effect;
  effect.magic = kEffectMagic;
  effect.dispatcher = &Dispatch;
  effect.setParameter = &SetParameter;
  effect.getParameter = &GetParameter;
  effect.processReplacing = &ProcessReplacing;
  effect.numPrograms = config.numPrograms;
  // Passed on unclamped so that the host meets the bad count; ParamCount guards the plug-in's own
  // arrays.
  effect.numParams = config.numParams;
  effect.numInputs = config.numInputs;
  effect.numOutputs = config.numOutputs;
  effect.flags = effFlagsCanReplacing | (config.hasEditor ? effFlagsHasEditor : 0) |
                 (config.programChunks ? effFlagsProgramChunks : 0) | (config.isSynth ? effFlagsIsSynth : 0);
  effect.initialDelay = config.initialDelay;
  effect.object = plugin;
  effect.version = config.version;
  effect.uniqueID = config.uniqueID;
  // A shell's sub-plug-in is created for the id the host asks for.
  const intptr_t asked = g_control.state.currentIdDuringEntry;
  // With the id 0 the host gets the shell itself. With any other id the new plug-in takes that id
  // and answers as an ordinary effect; only its own copy of the configuration changes, so the next
  // creation can be a shell again.
  if (config.category == kPlugCategShell && asked != 0)
  {
    effect.uniqueID = static_cast<int32_t>(asked);
    plugin->config.category = kPlugCategEffect;
  }
  for (int p = 0; p < VST2Test::kMaxPrograms; ++p)
  {
    std::snprintf(plugin->programNames[p], sizeof(plugin->programNames[p]), "Program %d", p);
    for (int i = 0; i < VST2Test::kMaxParams; ++i)
      plugin->programs[p][i] = 0.5f;
  }
  for (float& value : plugin->params)
    value = 0.5f;
  // An anonymous mapping gets its memory page by page on first write, so nothing here may fill it.
  // If mapping fails, untouched stays null and the blocks skip this work.
  if (config.untouchedBufferBytes > 0)
  {
    void* buffer = mmap(nullptr, static_cast<size_t>(config.untouchedBufferBytes), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (buffer != MAP_FAILED)
    {
      plugin->untouched = static_cast<char*>(buffer);
      plugin->untouchedSize = static_cast<size_t>(config.untouchedBufferBytes);
    }
  }
  // Counted only once the instance is complete, and taken back by effClose, so a refused creation
  // leaves the number unchanged.
  CountInstance(1);
  return &effect;
}

} // namespace

// Exported with C linkage so that a test can look it up by its plain name in the loaded module.
// The block belongs to the module, so the pointer ends when the module is unloaded.
extern "C" __attribute__((visibility("default"))) VST2Test::SControl* KorvaVST2TestControl()
{
  return &g_control;
}

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(HostCallback host)
{
  return Create(host);
}
