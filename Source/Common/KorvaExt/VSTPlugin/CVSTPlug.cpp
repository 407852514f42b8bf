/*
 * Presents a core audio plug-in to the host as a VST2 effect. The constructor fills the record the
 * host reads, wraps the parameters in adapters and sizes the channel sets. Dispatch routes the
 * host's requests; sample rate and block size are just stored there until PrepareIfChanged
 * initialises the processor, on a resume or a new speaker arrangement. ProcessReplacing then runs
 * the blocks. What a block may not tell the host itself, such as a new latency, is left in atomics
 * for OnTimer, and FlushNow shares the tick's lock to send parameter edits sooner.
 */
#include "KorvaExt/VSTPlugin/CVSTPlug.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/Editor/ICustomPluginGUI.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/MIDI/IMIDICCSetting.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/System/Threads/CMessageLoopThread.h"
#include "KorvaExt/VSTPlugin/CVSTPlugEditor.h"
#include "KorvaExt/VSTPlugin/CVSTTransportInfo.h"
#include "KorvaExt/VSTPlugin/VSTPlugTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace KorvaExt::VSTPlugin {
using namespace Korva;
using Audio::Plugin::CAudioPluginFromCore;
using Audio::Plugin::CAudioPluginInternals;

namespace {
// Both lengths leave out the NUL that CopyText adds, so the host's buffers need 24 and 128 bytes.
constexpr int kParamTextLength = 23;
constexpr int kReaperTextLength = 127;
constexpr intptr_t kReaperAnswer = 0xBEEF;

// The host's buffer of max characters (and a NUL), cut where needed.
void CopyText(void* target, const std::string& text, size_t max)
{
  if (target == nullptr)
    return;
  // A text of 30 characters with max 23 copies 23 and puts the NUL at index 23.
  const size_t length = std::min(text.size(), max);
  std::memcpy(target, text.data(), length);
  static_cast<char*>(target)[length] = '\0';
}

// PrepareIfChanged skips Initialize when this holds, so a setting missing from the comparison
// could change without reaching the processor.
bool SameSettings(const Audio::Plugin::ProcessingSettings& a, const Audio::Plugin::ProcessingSettings& b)
{
  return a.resetToDefaults == b.resetToDefaults && a.maxBlockSize == b.maxBlockSize &&
         a.changeSlots == b.changeSlots && a.ioConfigurationIndex == b.ioConfigurationIndex &&
         a.inputChannels == b.inputChannels && a.outputChannels == b.outputChannels && a.final == b.final;
}

// A block that ended in an exception leaves silence, not what the host had
// in its buffers.
[[gnu::cold]] void ClearOutputs(const VST2::AEffect* effect, float** outputs, int32_t frames)
{
  if (outputs == nullptr || frames <= 0)
    return;
  // Goes by the effect's announced output count, so the host's array must have that many entries;
  // null entries are skipped.
  for (int32_t i = 0; i < effect->numOutputs; ++i)
    if (outputs[i] != nullptr)
      std::memset(outputs[i], 0, static_cast<size_t>(frames) * sizeof(float));
}

// The size an extension request's value points at; -1 without one.
int32_t ReadExtensionSize(intptr_t sizePointer)
{
  if (sizePointer == 0)
    return -1;
  int32_t size = 0;
  // Copied bytewise, so the host's pointer need not be aligned for an int32_t.
  std::memcpy(&size, reinterpret_cast<const void*>(sizePointer), sizeof(size));
  return size;
}
} // namespace

// Returns null without a core, without a host callback, or when the host answers the version
// request with 0. That request carries a null effect because none exists yet.
CVSTPlug* CVSTPlug::Create(VST2::HostCallback host, int32_t uniqueId,
                           const Audio::Plugin::PluginCreationRecord& record)
{
  if (record.core == nullptr || host == nullptr ||
      host(nullptr, VST2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
    return nullptr;
  auto* plug = new CVSTPlug(host, record);
  plug->m_effect.uniqueID = uniqueId;
  return plug;
}

CVSTPlug::CVSTPlug(VST2::HostCallback host, const Audio::Plugin::PluginCreationRecord& record)
    : m_host(host),
      m_plugin(std::make_unique<CAudioPluginFromCore>(std::make_unique<CAudioPluginInternals>(record, "VST"))),
      m_processor(m_plugin->GetAudioProcessor()), m_extension(*m_plugin)
{
  // The counts read here come first because the steps below build on them: BuildAdapters splits
  // inputs from outputs by m_inputParamCount, and BuildStreams sizes its sets by m_announced.
  Audio::Plugin::CAudioPluginInternalsBase& internals = m_plugin->GetInternals();
  m_inputParamCount = internals.GetInputParamsInfo().GetCount();
  m_outputParamCount = internals.GetOutputParamsInfo().GetCount();
  m_announced = CompleteChannelCounts(m_processor.GetProcessInfo());
  m_hostChannels = m_announced;

  m_effect.magic = VST2::kEffectMagic;
  m_effect.object = this;
  m_effect.numPrograms = 1;
  // The host sees one parameter list, inputs first and outputs after them.
  m_effect.numParams = m_inputParamCount + m_outputParamCount;
  m_effect.numInputs = m_announced.inputs;
  m_effect.numOutputs = m_announced.outputs;
  m_effect.flags = VST2::effFlagsCanReplacing | VST2::effFlagsProgramChunks;
  if (GetProductInfo().GetProductCode() == 1)
    m_effect.flags |= VST2::effFlagsIsSynth;
  m_effect.version = 1;
  m_effect.ioRatio = 1.0f;
  if (Audio::Plugin::ICustomPluginGUI* editor = internals.GetEditor())
  {
    m_editor = std::make_unique<CVSTPlugEditor>(&m_effect, m_host, *editor);
    m_effect.flags |= VST2::effFlagsHasEditor;
  }
  BuildAdapters();
  BuildStreams();
  m_effect.initialDelay = m_processor.GetLatency();
  m_blockLatency.store(m_effect.initialDelay, std::memory_order_relaxed);
  // Asked without reading: a read has the grid publish after every block.
  m_tailPublished = m_processor.PublishesTailSize();
  m_tailSize.store(m_processor.GetTailSize(), std::memory_order_relaxed);
  // The timer starts last, so a tick finds the adapters, channel sets and latency in place.
  m_loop.Get()->AddTimer(kTimerPeriodMs, &m_timer);
  m_timerRunning = true;
}

CVSTPlug::~CVSTPlug()
{
  // The timer goes first because a tick uses the adapters and the plug-in. The adapters then go
  // before the plug-in, whose parameters they refer to.
  StopTimer();
  for (auto& adapter : m_adapters)
    adapter->SetUpdateNotifier(nullptr);
  m_extension.ReleaseHeldLock();
  m_editor.reset();
  m_adapters.clear();
  m_plugin.reset();
}

Audio::Plugin::CAudioPluginInternalsBase& CVSTPlug::GetInternals()
{
  return m_plugin->GetInternals();
}

const Audio::DSP::IConstFilterProductInfo& CVSTPlug::GetProductInfo() const
{
  // Product information from the internals wins; the core's own is the fallback.
  const auto& internals = static_cast<const CAudioPluginInternals&>(m_plugin->GetInternals());
  if (const Audio::DSP::IConstFilterProductInfo* info = internals.GetProductInfo())
    return *info;
  return internals.GetCore().GetProductInfo();
}

void CVSTPlug::BuildAdapters()
{
  Audio::Plugin::IAudioProcessor::CParams& params = m_processor.GetParameters();
  Audio::Plugin::CMIDIController& controller = m_plugin->GetInternals().GetMIDIController();
  const auto& inputSettings = controller.GetInputCCSettings();
  const auto& outputSettings = controller.GetOutputCCSettings();
  Audio::Plugin::IHostParamEdits& edits = *this;
  for (int i = 0; i < params.GetCount(); ++i)
  {
    // Input and output settings are separate lists, each counted from 0. With 10 input parameters,
    // index 12 is an output and takes output setting 2.
    const bool output = i >= m_inputParamCount;
    const int j = output ? i - m_inputParamCount : i;
    const auto& settings = output ? outputSettings : inputSettings;
    // A parameter beyond the end of its settings list gets a null setting.
    const Audio::Plugin::IMIDICCSetting* setting = j < settings.GetCount() ? settings.GetAt(j) : nullptr;
    m_adapters.push_back(
        std::make_unique<Audio::Plugin::CHostParamAdapter>(i, *params.GetAt(i), setting, edits, !output));
    m_adapters.back()->SetUpdateNotifier(this);
  }
  // Runs after the loop because it takes the complete adapter list.
  Audio::Plugin::CHostParamAdapter::SetCoreDisplayInfos(m_adapters, m_plugin->GetInternals().GetCore(),
                                                        m_inputParamCount);
}

void CVSTPlug::BuildStreams()
{
  // The first block lists and points the channels.
  m_inputChannels.Resize(m_announced.inputs);
  // Sized for the announced counts, which SetSpeakerArrangement clamps to, so a later arrangement
  // needs no resize.
  m_outputChannels.Resize(m_announced.outputs);
}

intptr_t CVSTPlug::CallHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  // Without a host callback the answer is 0, the same as for a request the host does not know.
  return m_host != nullptr ? m_host(&m_effect, opcode, index, value, ptr, opt) : 0;
}

int CVSTPlug::CurrentProcessLevel()
{
  return static_cast<int>(CallHost(VST2::audioMasterGetCurrentProcessLevel));
}

void CVSTPlug::AskProcessLevel()
{
  // Hosts change the level (a bounce) between a suspend and a resume, or
  // between effStopProcess and effStartProcess; the block after either asks
  // again, from the audio thread, since hosts answer for the calling thread.
  m_processLevelStale.store(false, std::memory_order_relaxed);
  // The mark was cleared before this call, so one set while the host is answering survives and
  // makes a later block ask again.
  m_offline = CurrentProcessLevel() == VST2::kVstProcessLevelOffline;
}

// ---- Dispatcher ----

intptr_t CVSTPlug::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  switch (opcode)
  {
  case VST2::effOpen:
    Open();
    return 0;
  case VST2::effSetProgram:
  case VST2::effSetProgramName:
  case VST2::effGetProgram:
  case VST2::effGetProgramName:
  case VST2::effGetProgramNameIndexed:
    return DispatchProgram(opcode, ptr);
  case VST2::effGetParamLabel:
  case VST2::effGetParamDisplay:
  case VST2::effGetParamName:
  case VST2::effCanBeAutomated:
  case VST2::effString2Parameter:
    return DispatchParameter(opcode, index, ptr);
  case VST2::effSetSampleRate:
    // An unusable rate is dropped and the previous one stays. A good one reaches the processor at
    // the next PrepareIfChanged, not here.
    if (opt > 0.0f && std::isfinite(opt))
      m_sampleRate = opt;
    return 0;
  case VST2::effSetBlockSize:
    // Accepts 1 to 16777216 frames; anything else keeps the previous size, which also sets the
    // room for MIDI events.
    if (value > 0 && value <= (1 << 24))
      m_blockSize = static_cast<int32_t>(value);
    return 0;
  case VST2::effMainsChanged:
    if (value != 0)
      Resume();
    else
      Suspend();
    return 0;
  case VST2::effEditGetRect:
  case VST2::effEditOpen:
  case VST2::effEditClose:
  case VST2::effEditIdle:
    return DispatchEditor(opcode, ptr);
  case VST2::effGetChunk:
    return GetChunk(static_cast<void**>(ptr));
  case VST2::effSetChunk:
    return SetChunk(ptr, value);
  case VST2::effStartProcess:
  case VST2::effStopProcess:
    m_processLevelStale.store(true, std::memory_order_release);
    return 0;
  case VST2::effProcessEvents:
    // The events stay in the reader until the next block has used them and clears it.
    m_eventsReader.Read(static_cast<const VST2::VstEvents*>(ptr), this);
    return 1;
  case VST2::effGetInputProperties:
  case VST2::effGetOutputProperties:
    return GetPinProperties(opcode == VST2::effGetInputProperties, index, static_cast<VST2::VstPinProperties*>(ptr));
  case VST2::effSetSpeakerArrangement:
    // The host passes two pointers here: the input arrangement travels in the integer value, the
    // output arrangement in ptr.
    return SetSpeakerArrangement(reinterpret_cast<const VST2::VstSpeakerArrangement*>(value),
                                 static_cast<const VST2::VstSpeakerArrangement*>(ptr));
  case VST2::effGetPlugCategory:
    return MapPlugCategory(GetProductInfo().GetProductCode());
  case VST2::effSetBypass:
    // Bypass is parameter 0, so this takes the same path as a host set of that parameter.
    SetParameter(0, value != 0 ? 1.0f : 0.0f);
    return 1;
  case VST2::effGetEffectName:
  case VST2::effGetVendorString:
  case VST2::effGetProductString:
    return DispatchStrings(opcode, ptr);
  case VST2::effGetVendorVersion:
  {
    static const int32_t version = ParseVersionNumber(GetProductInfo().GetVersion());
    return version;
  }
  case VST2::effVendorSpecific:
    return VendorSpecific(index, value, ptr, opt);
  case VST2::effCanDo:
    return AnswerCanDo(static_cast<const char*>(ptr), m_editor != nullptr);
  case VST2::effGetTailSize:
    return TailSize();
  case VST2::effGetVstVersion:
    return VST2::kVstVersion;
  case VST2::effGetNumMidiInputChannels:
  case VST2::effGetNumMidiOutputChannels:
    return kMIDIChannels;
  default:
    return 0;
  }
}

intptr_t CVSTPlug::DispatchProgram(int32_t opcode, void* ptr)
{
  // There is a single program with a fixed name. Set requests change nothing, and the 0 returned
  // for effGetProgram is that program's index.
  if (opcode == VST2::effGetProgramName || opcode == VST2::effGetProgramNameIndexed)
  {
    CopyText(ptr, "User Program", VST2::kVstMaxProgNameLen - 1);
    return opcode == VST2::effGetProgramNameIndexed ? 1 : 0;
  }
  return 0;
}

intptr_t CVSTPlug::DispatchParameter(int32_t opcode, int32_t index, void* ptr)
{
  switch (opcode)
  {
  case VST2::effGetParamLabel:
    CopyText(ptr, GetParameterLabel(index), kParamTextLength);
    return 0;
  case VST2::effGetParamName:
    CopyText(ptr, GetParameterName(index), kParamTextLength);
    return 0;
  case VST2::effGetParamDisplay:
  {
    const Audio::Plugin::CHostParamAdapter* adapter = GetAdapter(index);
    // An unknown index writes an empty text, so the host does not show what its buffer held
    // before.
    CopyText(ptr, adapter != nullptr ? GetParameterText(index, adapter->GetParam().GetValue()) : "",
             kParamTextLength);
    return 0;
  }
  case VST2::effCanBeAutomated:
    return 1;
  case VST2::effString2Parameter:
  {
    double plain = 0.0;
    Audio::Plugin::CHostParamAdapter* adapter = GetAdapter(index);
    // A null ptr, an unknown index or a text that does not parse leaves the parameter as it is.
    if (ptr != nullptr && adapter != nullptr && ParseParameterText(index, static_cast<const char*>(ptr), plain))
      m_processor.SetParameterValueAt(index, 0, plain);
    return 1;
  }
  default:
    return 0;
  }
}

intptr_t CVSTPlug::DispatchStrings(int32_t opcode, void* ptr)
{
  const Audio::DSP::IConstFilterProductInfo& info = GetProductInfo();
  // The host's effect name is the product's short name; its product string is the full name.
  const char* text = opcode == VST2::effGetEffectName    ? info.GetShortName()
                     : opcode == VST2::effGetVendorString ? info.GetMaker()
                                                          : info.GetName();
  // One less than the host's limit, to leave room for the NUL.
  const size_t max = opcode == VST2::effGetEffectName ? VST2::kVstMaxEffectNameLen - 1 : VST2::kVstMaxVendorStrLen - 1;
  CopyText(ptr, text != nullptr ? text : "", max);
  return 1;
}

intptr_t CVSTPlug::DispatchEditor(int32_t opcode, void* ptr)
{
  // Every editor request answers 0 when the plug-in has no editor, and the calls below rely on
  // this check.
  if (m_editor == nullptr)
    return 0;
  switch (opcode)
  {
  case VST2::effEditGetRect:
  {
    // Refused as by an effect without an editor, the host's pointer left
    // as it set it.
    VST2::ERect* rect = ptr != nullptr ? m_editor->GetRect() : nullptr;
    if (rect == nullptr)
      return 0;
    *static_cast<VST2::ERect**>(ptr) = rect;
    return 1;
  }
  case VST2::effEditOpen:
    return m_editor->Open(ptr) ? 1 : 0;
  case VST2::effEditClose:
    m_editor->Close();
    return 1;
  case VST2::effEditIdle:
    m_editor->Idle();
    return 1;
  default:
    return 0;
  }
}

void CVSTPlug::Open()
{
  char text[] = "sendVstTimeInfo";
  // Only an answer of exactly 1 counts. It decides whether ProcessReplacing hands the core a
  // transport. The text is a local array because CallHost takes a pointer to non-const.
  m_hostSendsTimeInfo = CallHost(VST2::audioMasterCanDo, 0, 0, text) == 1;
}

void CVSTPlug::Suspend()
{
  // Sent before Stop and Reset, while the processor has not yet been halted or cleared.
  WriteMIDIOutput();
  // The outputs' long gestures end with processing.
  for (auto& adapter : m_adapters)
    if (!adapter->IsInput())
      adapter->EndOutputEdit();
  m_processor.Stop();
  m_processor.Reset();
}

void CVSTPlug::Resume()
{
  // Ends the life of the text GetChunk last handed out, so a host must have copied it before
  // resuming.
  m_chunk.clear();
  m_processLevelStale.store(true, std::memory_order_release);
  // The rate and block size stored by Dispatch since the last preparation take effect here, and
  // before Start.
  PrepareIfChanged();
  m_processor.Start();
  // Read after the preparation, since latency may depend on the rate. The block's copy is set to
  // the same value.
  m_effect.initialDelay = m_processor.GetLatency();
  m_blockLatency.store(m_effect.initialDelay, std::memory_order_relaxed);
  WriteMIDIOutput();
}

intptr_t CVSTPlug::TailSize() const
{
  // A processor that publishes its tail is read here, on the host's thread;
  // any other as the last block left it.
  const int32_t tail = m_tailPublished ? m_processor.GetPublishedTailSize().value_or(0)
                                       : m_tailSize.load(std::memory_order_relaxed);
  // In VST2, 0 means the effect gives no tail size and 1 means no tail. A processor's 0 is
  // therefore sent as 1, a negative size as 0, and 4800 stays 4800.
  if (tail == 0)
    return 1;
  if (tail < 0)
    return 0;
  return tail;
}

// ---- State ----

intptr_t CVSTPlug::GetChunk(void** data)
{
  // Drops the previous text and its memory, so the pointer from an earlier call is no longer valid
  // even if this call fails.
  m_chunk.clear();
  m_chunk.shrink_to_fit();
  if (data == nullptr)
    return 0;
  *data = nullptr;
  Serialization::CXmlDataObject document("Preset");
  if (!m_plugin->SerializeTo(document))
    return 0;
  char* text = nullptr;
  if (!document.SaveToString(text) || text == nullptr)
  {
    // A failed save may still have allocated the text; delete[] accepts null if it did not.
    delete[] text;
    return 0;
  }
  // The host gets a pointer, not a copy, so the text must outlive this call. The member keeps it
  // until the next GetChunk or Resume.
  m_chunk = text;
  delete[] text;
  if (m_chunk.empty())
    return 0;
  *data = m_chunk.data();
  // The size counts the NUL: a document of 100 characters is reported as 101, and SetChunk takes
  // the extra one off again.
  return static_cast<intptr_t>(m_chunk.size() + 1);
}

intptr_t CVSTPlug::SetChunk(const void* data, intptr_t size)
{
  // A single byte could at best be the closing NUL, so there is no document to read.
  if (data == nullptr || size <= 1)
    return 0;
  // The NUL the chunk ends with is not part of the text; a host that drops
  // it still hands over a whole document.
  const char* text = static_cast<const char*>(data);
  uint64_t length = static_cast<uint64_t>(size);
  // Drops one NUL at most: a size of 101 that ends in NUL gives a length of 100. The size is above
  // 1, so the length cannot reach 0.
  if (text[length - 1] == '\0')
    --length;
  Serialization::CXmlDataObject document("Preset");
  // A text that does not parse returns before any parameter or adapter is touched.
  if (!document.LoadFromString(text, length))
    return 0;
  // All adapters are switched off before the first value changes, since loading one parameter
  // could also move others.
  for (auto& adapter : m_adapters)
    adapter->SetHostNotificationsEnabled(false);
  const bool loaded = m_plugin->DeSerializeFrom(document);
  for (auto& adapter : m_adapters)
    adapter->SetHostNotificationsEnabled(true);
  return loaded ? 1 : 0;
}

// ---- Vendor-specific requests ----

intptr_t CVSTPlug::VendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
  // In this request opt carries the request number, value a pointer to the size and ptr the data.
  if (index == GetExtensionMagic())
    return ExtensionRequest(static_cast<int>(opt), value, ptr) ? GetExtensionMagic() : 0;
  // Asks for the text of the normalised value in opt without setting the parameter, whose index is
  // in value. The range is checked before value is narrowed to 32 bits.
  if (index == VST2::effGetParamDisplay)
  {
    const Audio::Plugin::CHostParamAdapter* adapter = value >= 0 && value < m_effect.numParams ? GetAdapter(static_cast<int32_t>(value))
                                                                               : nullptr;
    if (ptr != nullptr && adapter != nullptr)
      CopyText(ptr, GetParameterText(static_cast<int32_t>(value), adapter->ToPlain(opt)), kReaperTextLength);
    return kReaperAnswer;
  }
  if (index == VST2::effString2Parameter)
  {
    // A null ptr asks whether the request is supported, so it gets the affirmative answer without
    // any parsing.
    if (ptr == nullptr)
      return kReaperAnswer;
    const Audio::Plugin::CHostParamAdapter* adapter = value >= 0 && value < m_effect.numParams ? GetAdapter(static_cast<int32_t>(value))
                                                                               : nullptr;
    double plain = 0.0;
    // Here a failed parse answers 0, unlike effString2Parameter sent through DispatchParameter,
    // which answers 1 either way.
    if (adapter == nullptr || !ParseParameterText(static_cast<int32_t>(value), static_cast<const char*>(ptr), plain))
      return 0;
    // The host's buffer held the text; the answer is shorter than "0.000000".
    std::snprintf(static_cast<char*>(ptr), 16, "%f", static_cast<double>(static_cast<float>(adapter->ToNormalized(plain))));
    return kReaperAnswer;
  }
  return 0;
}

intptr_t CVSTPlug::ExtensionRequest(int request, intptr_t sizePointer, void* data)
{
  return m_extension.Handle(request, ReadExtensionSize(sizePointer), data) ? 1 : 0;
}

// ---- Parameters ----

Audio::Plugin::CHostParamAdapter* CVSTPlug::GetAdapter(int32_t index) const
{
  // Gives null for an index outside the list, negative ones included, so callers check the result
  // instead of the index.
  return index >= 0 && index < static_cast<int32_t>(m_adapters.size()) ? m_adapters[static_cast<size_t>(index)].get()
                                                                        : nullptr;
}

void CVSTPlug::SetParameter(int32_t index, float value)
{
  Audio::Plugin::CHostParamAdapter* adapter = GetAdapter(index);
  if (adapter == nullptr || !std::isfinite(value))
    return;
  // Compared as float, the type GetParameter returns. A host that sends back the value it just
  // read therefore changes nothing, where a trip through ToPlain could shift the plain value by a
  // rounding step.
  const float current = static_cast<float>(adapter->GetNormalized());
  if (current == value)
    return;
  m_processor.SetParameterValueAt(index, 0, adapter->ToPlain(value));
}

float CVSTPlug::GetParameter(int32_t index) const
{
  const Audio::Plugin::CHostParamAdapter* adapter = GetAdapter(index);
  return adapter != nullptr ? static_cast<float>(adapter->GetNormalized()) : 0.0f;
}

std::string CVSTPlug::GetParameterName(int32_t index) const
{
  const Audio::Plugin::CHostParamAdapter* adapter = GetAdapter(index);
  if (adapter == nullptr)
    return "Unknown";
  // Fixed name for the parameter that effSetBypass sets, whatever the adapter calls it.
  if (index == 0)
    return "Bypass";
  const std::string text = adapter->GetDisplayName();
  // An output named Gain reads as OUT:Gain. The prefix counts towards the 23 characters
  // DispatchParameter keeps.
  return index >= m_inputParamCount ? "OUT:" + text : text;
}

std::string CVSTPlug::GetParameterLabel(int32_t index) const
{
  const Audio::Plugin::CHostParamAdapter* adapter = GetAdapter(index);
  if (adapter == nullptr || index == 0)
    return "";
  const char* unit = adapter->GetParam().GetInfo().GetUnit();
  return unit != nullptr ? unit : "";
}

std::string CVSTPlug::GetParameterText(int32_t index, double plain) const
{
  const Audio::Plugin::CHostParamAdapter* adapter = GetAdapter(index);
  if (adapter == nullptr)
    return "";
  if (index == 0)
    return m_processor.IsBypassed() ? "On" : "Off";
  const DataModel::Objects::IParamValueToText* converter = adapter->GetParam().GetInfo().GetValueToText();
  if (converter == nullptr)
  {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", plain);
    return text;
  }
  char* text = nullptr;
  // The converter allocates the text and the caller frees it, hence the copy into a string and the
  // delete[] below.
  converter->ValueToText(plain, text);
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

bool CVSTPlug::ParseParameterText(int32_t index, const char* text, double& plain) const
{
  const Audio::Plugin::CHostParamAdapter* adapter = GetAdapter(index);
  if (adapter == nullptr || text == nullptr)
    return false;
  const auto& info = adapter->GetParam().GetInfo();
  if (const DataModel::Objects::IParamValueToText* converter = info.GetValueToText())
  {
    // A text the converter refuses ends here, before the clamp; plain is then of no use to the
    // caller.
    if (!converter->TextToValue(text, plain))
      return false;
  }
  else
  {
    char* end = nullptr;
    plain = std::strtod(text, &end);
    // If strtod read no number, end still equals text. Trailing characters are accepted, so "3 dB"
    // gives 3, while "inf" and "nan" are refused.
    if (end == text || !std::isfinite(plain))
      return false;
  }
  // std::clamp needs its bounds in order, and a range may run downwards. With a minimum of 10 and
  // a maximum of 0, an entered 12 becomes 10.
  plain = std::clamp(plain, std::min(info.GetMin(), info.GetMax()), std::max(info.GetMin(), info.GetMax()));
  return true;
}

void CVSTPlug::Automate(int index, double normalized)
{
  CallHost(VST2::audioMasterAutomate, index, 0, nullptr, static_cast<float>(normalized));
}

void CVSTPlug::OnShortMessage(const Audio::MIDI::CMIDIEvent& event)
{
  Audio::Plugin::CAudioPluginInternalsBase& internals = m_plugin->GetInternals();
  // The handler fills m_lastLearned when it returns true, and only then is the item stored for the
  // controller.
  if (internals.GetMIDIHandler().HandleMIDIInputEvent(event, m_lastLearned))
    internals.GetMIDIController().GetLastMessageItem().Store(m_lastLearned, /*force=*/true);
}

// ---- Timer ----

void CVSTPlug::OnTimer()
{
  // Shared with FlushNow, so just one thread at a time flushes the adapters, whose open-edit state
  // relies on that.
  const std::lock_guard<std::mutex> tick(m_tickLock);
  // Lets FlushNow recognise a call made from inside this tick, for example when a host reacts to
  // one of the calls below.
  m_flushingThread.store(std::this_thread::get_id());
  // The mark is taken before the latency is read, so a change reported in between raises it again
  // for the next tick. initialDelay is updated first because the host may read it during the call.
  if (m_ioChanged.exchange(false))
  {
    m_effect.initialDelay = m_blockLatency.load(std::memory_order_relaxed);
    CallHost(VST2::audioMasterIOChanged);
  }
  if (m_plugin->GetInternals().TakeDisplayChanged())
    CallHost(VST2::audioMasterUpdateDisplay);
  if (m_flushRequested.exchange(false))
    FlushHostEdits();
  // A default id matches no running thread, so nobody is taken for the flushing thread any more.
  m_flushingThread.store(std::thread::id{});
  // The audio thread only counts what its fixed room refused; the line is
  // written here, where allocating is allowed.
  (void)m_inputDropsReport.Report(m_eventsReader.GetDroppedCount());
  (void)m_outputDropsReport.Report(m_midiOutput.GetDroppedCount());
}

void CVSTPlug::StopTimer()
{
  // Makes a second call do nothing.
  if (!m_timerRunning)
    return;
  // Returns once a tick in progress has finished.
  m_loop.Get()->RemoveTimer(&m_timer, /*deleteIt=*/false);
  m_timerRunning = false;
}

bool CVSTPlug::IsUpdateThread() const
{
  const std::thread::id caller = std::this_thread::get_id();
  // The main thread does not count while m_blockThread holds its id, since it is then doing the
  // audio thread's work.
  return caller == m_mainThread && caller != m_blockThread.load(std::memory_order_relaxed);
}

void CVSTPlug::FlushNow()
{
  // Raised before the attempt, so if the lock is busy or this thread is already flushing, the
  // request stays for a tick to send.
  m_flushRequested.store(true);
  // The thread check must come before try_lock, because trying a std::mutex the same thread
  // already holds is undefined behaviour.
  if (m_flushingThread.load() == std::this_thread::get_id() || !m_tickLock.try_lock())
    return;
  m_flushingThread.store(std::this_thread::get_id());
  // A tick may have sent the edits between the request and the lock; then nothing is left to do.
  if (m_flushRequested.exchange(false))
    FlushHostEdits();
  m_flushingThread.store(std::thread::id{});
  m_tickLock.unlock();
}

void CVSTPlug::FlushHostEdits()
{
  Audio::Plugin::CHostParamAdapter::FlushAll(m_adapters);
}

// ---- Channels ----

bool CVSTPlug::PrepareIfChanged()
{
  const Audio::DSP::IProcessInfo& description = m_processor.GetProcessInfo();
  Audio::Plugin::ProcessingSettings settings;
  settings.resetToDefaults = false;
  settings.maxBlockSize = m_blockSize;
  // The configuration follows the channels the host asked for, which SetSpeakerArrangement may
  // have lowered below the announced counts.
  settings.ioConfigurationIndex = ChooseIOConfiguration(description, m_hostChannels);
  const VSTChannelCounts chosen =
      CompleteChannelCounts(GetIOConfiguration(description, settings.ioConfigurationIndex));
  // The configuration can be wider than the host's side: with 2 inputs chosen and 1 from the host,
  // the processor is set up for 1.
  settings.inputChannels = std::min(chosen.inputs, m_hostChannels.inputs);
  settings.outputChannels = std::min(chosen.outputs, m_hostChannels.outputs);
  const double rate = m_sampleRate;
  // Repeated resumes with the same rate and settings stop here, without another Initialize.
  if (m_prepared && rate == m_lastSampleRate && SameSettings(settings, m_lastSettings))
    return false;
  m_processor.Initialize(settings, rate);
  // The host's events of a block and the core's MIDI out both get the
  // block's room; a core that passes the host's events on can send back all
  // a block kept.
  const int events = Audio::MIDI::BlockEventCapacity(m_blockSize);
  m_eventsReader.Reserve(events);
  m_midiOutput.Reserve(events);
  m_lastSettings = settings;
  m_lastSampleRate = rate;
  // Set after Initialize and both Reserve calls. ProcessReplacing tests it before using what they
  // set up, so the first block cannot run on a half-prepared processor.
  m_prepared = true;
  return true;
}

bool CVSTPlug::SetSpeakerArrangement(const VST2::VstSpeakerArrangement* input,
                                     const VST2::VstSpeakerArrangement* output)
{
  if (input == nullptr || output == nullptr)
    return false;
  bool answer = true;
  m_requestedInputArrangement = input->type;
  m_requestedOutputArrangement = output->type;
  // With 2 announced inputs, a request for 6 is cut to 2, its arrangement becomes -1 and the
  // answer is false. A request for 1 is taken as it is.
  m_hostChannels.inputs = std::clamp(input->numChannels, 0, m_announced.inputs);
  m_hostChannels.outputs = std::clamp(output->numChannels, 0, m_announced.outputs);
  if (input->numChannels > m_announced.inputs)
  {
    m_requestedInputArrangement = -1;
    answer = false;
  }
  if (output->numChannels > m_announced.outputs)
  {
    m_requestedOutputArrangement = -1;
    answer = false;
  }
  // Runs after a refusal too, so the processor matches the cut counts either way.
  PrepareIfChanged();
  return answer;
}

bool CVSTPlug::GetPinProperties(bool input, int32_t pin, VST2::VstPinProperties* properties)
{
  if (properties == nullptr)
    return false;
  const Audio::DSP::IProcessInfo& description = m_processor.GetProcessInfo();
  // Before the first preparation there is no current configuration, so the one PrepareIfChanged
  // would choose for the same channels is described.
  const Audio::DSP::IIOConfiguration& configuration =
      m_prepared ? m_processor.GetCurrentIOConfiguration()
                 : GetIOConfiguration(description, ChooseIOConfiguration(description, m_hostChannels));
  return FillPinProperties(description, configuration, input, pin,
                           input ? m_requestedInputArrangement : m_requestedOutputArrangement,
                           input ? m_hostChannels.inputs : m_hostChannels.outputs, *properties);
}

// ---- Processing ----

void CVSTPlug::Remap(float* const* inputs, int hostInputs, float* const* outputs, int hostOutputs, int32_t frames)
{
  // With a count of 0 the pointer array is not read, so it may be null. Otherwise the counts must
  // stay within the capacity set by BuildStreams.
  for (int i = 0; i < hostInputs; ++i)
    m_inputChannels[i].Point(inputs[i], frames);
  for (int i = 0; i < hostOutputs; ++i)
    m_outputChannels[i].Point(outputs[i], frames);
  m_inputChannels.SetCount(hostInputs);
  m_outputChannels.SetCount(hostOutputs);
}

void CVSTPlug::FinishOutputs(float** inputs, float** outputs, int32_t frames, int coreOutputs)
{
  if (outputs == nullptr)
    return;
  const size_t bytes = static_cast<size_t>(frames) * sizeof(float);
  if (coreOutputs == 0)
  {
    // A configuration without outputs passes the host's inputs through,
    // the last input feeding every further output.
    const int hostInputs = inputs != nullptr ? m_hostChannels.inputs : 0;
    // With 2 host inputs and 4 outputs, outputs 2 and 3 both take input 1.
    for (int j = 0; j < m_announced.outputs; ++j)
    {
      // Without inputs the outputs are silenced. A host working in place passes the same buffer
      // for both sides, which needs no copy, and memmove allows buffers that overlap in part.
      if (hostInputs == 0)
        std::memset(outputs[j], 0, bytes);
      else if (outputs[j] != inputs[std::min(j, hostInputs - 1)])
        std::memmove(outputs[j], inputs[std::min(j, hostInputs - 1)], bytes);
    }
    return;
  }
  // Silences the outputs the core had no channel for: with 2 core outputs, 4 host channels and 4
  // announced, outputs 2 and 3 are zeroed.
  for (int j = std::min(coreOutputs, m_hostChannels.outputs); j < m_announced.outputs; ++j)
    std::memset(outputs[j], 0, bytes);
}

void CVSTPlug::SendAndEndMIDIOutput()
{
  // The host is called only when there are events, but the block is ended in both cases so the
  // next one starts afresh.
  if (m_midiOutput.GetCount() > 0)
    CallHost(VST2::audioMasterProcessEvents, 0, 0, m_midiOutput.GetEvents());
  m_midiOutput.EndBlock();
}

void CVSTPlug::WriteMIDIOutput()
{
  // For events outside a block: Suspend and Resume call it, while ProcessReplacing gets its events
  // through the record.
  m_processor.WriteMIDIOutput(m_midiOutput);
  SendMIDIOutput();
}

void CVSTPlug::ReportLatency(int32_t latency)
{
  // The value goes in before the mark, so a tick that sees the mark also sees this latency or a
  // newer one. The host is told from the tick, not from inside the block.
  m_blockLatency.store(latency, std::memory_order_relaxed);
  m_ioChanged.store(true);
}

// The block's road, as one-line steps in the order it takes them.
[[gnu::always_inline]] inline void CVSTPlug::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
  // The acquire load pairs with the store that ends PrepareIfChanged. Events are dropped as well
  // on this path, so they do not pile up for the first real block.
  if (frames <= 0 || !m_prepared.load(std::memory_order_acquire)) [[unlikely]]
  {
    // Before the first resume the host's buffers hold whatever it left there.
    ClearOutputs(&m_effect, outputs, frames);
    m_eventsReader.Clear();
    return;
  }
  const CMainThreadBlockScope scope(*this);
  MapHostBuffers(inputs, outputs, frames);
  CVSTTransportInfo transport(&m_effect, m_host);
  Audio::DSP::FilterProcessRecord record;
  record.inputs = &m_inputChannels;
  record.outputs = &m_outputChannels;
  record.samplesCount = frames;
  record.midiInput = &m_eventsView;
  record.midiOutput = &m_midiOutput;
  // A null transport tells the core that the host gave no promise of time information in Open.
  record.transport = m_hostSendsTimeInfo ? &transport : nullptr;
  record.offline = IsOfflineBlock();
  m_processor.Process(record);
  // Sent right after Process, so the events reach the host within the block they belong to.
  SendMIDIOutput();
  if (const int coreOutputs = m_processor.GetCurrentChannelCounts().outputs; LeavesOutputs(outputs, coreOutputs))
    [[unlikely]] FinishOutputs(inputs, outputs, frames, coreOutputs);
  // A processor that does not publish its tail is asked here, on the audio thread, and TailSize
  // later returns the stored value to the host.
  if (!m_tailPublished) [[unlikely]]
    m_tailSize.store(m_processor.GetTailSize(), std::memory_order_relaxed);
  // Cleared after Process, because the record gave the core its MIDI input for this block.
  m_eventsReader.Clear();
  CheckLatency();
}

void CVSTPlug::ProcessReplacingEntry(VST2::AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
  CVSTPlug* plug = FromEffect(effect);
  if (plug == nullptr) [[unlikely]]
    return;
  // An exception must not cross into the host, whose callback interface is plain C, so whatever a
  // block throws ends here.
  try
  {
    plug->ProcessReplacing(inputs, outputs, frames);
  }
  catch (...)
  {
    ClearOutputs(effect, outputs, frames);
  }
}

} // namespace KorvaExt::VSTPlugin
