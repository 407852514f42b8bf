/*
 * Binds a grid cell to the plug-in in its property value and runs blocks through it. Assign looks
 * up the value's interfaces once and keeps the pointers, so the block path makes no lookups; Reset
 * and TakeOut drop what a block reads. m_processor is the switch: while it is null the cell has no
 * latency, no tail and no plug-in call. ProcessPart handles the blocks that the inline Process
 * cannot hand over whole, through the map or ProcessUnmapped. TakeMIDIInput, GetPluginInputs and
 * GetPluginOutputs use m_processor unchecked, so their callers must know there is one.
 */
#include "Products/Trellion/CCellSlot.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/Processing/IOwnInputsProcessor.h"
#include "Korva/Audio/PluginHost/Values/CProcessingFailureMark.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Values/IAudioProcessingOptions.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"

#include <algorithm>

namespace PluginsFilters {

using Korva::Audio::DSP::FilterProcessRecord;
using Korva::Audio::DSP::IAudioStream;
using Korva::Audio::Plugin::IAudioPlugin;
using Korva::Audio::PluginHost::IAudioProcessingOptions;

namespace {

// The cast is unchecked here and in the finders below: the interface id asked for must belong to
// the type cast to.
IAudioPlugin* FindPlugin(CCellSlot::CustomPropertyItem* item)
{
  if (item == nullptr || item->Get() == nullptr)
    return nullptr;
  return static_cast<IAudioPlugin*>(item->Get()->GetInterface(IAudioPlugin::GetInterfaceId()));
}

const IAudioProcessingOptions* FindOptions(CCellSlot::CustomPropertyItem* item)
{
  if (item == nullptr || item->Get() == nullptr)
    return nullptr;
  const auto* value = item->Get();
  return static_cast<const IAudioProcessingOptions*>(value->GetInterface(IAudioProcessingOptions::GetInterfaceId()));
}

const Korva::Audio::DSP::CProcessorIOMap* FindIOMap(CCellSlot::CustomPropertyItem* item)
{
  if (item == nullptr || item->Get() == nullptr)
    return nullptr;
  const auto* value = item->Get();
  return static_cast<const Korva::Audio::DSP::CProcessorIOMap*>(
      value->GetInterface(Korva::Audio::PluginHost::IAudioPluginPropertyValue::GetIOMapInterfaceId()));
}

Korva::Audio::PluginHost::CProcessingFailureMark* FindFailureMark(CCellSlot::CustomPropertyItem* item)
{
  using Korva::Audio::PluginHost::CProcessingFailureMark;
  if (item == nullptr || item->Get() == nullptr)
    return nullptr;
  return static_cast<CProcessingFailureMark*>(item->Get()->GetInterface(CProcessingFailureMark::GetInterfaceId()));
}

// Mapped blocks of up to this many channels allocate nothing.
constexpr int kReservedMapChannels = 32;

} // namespace

CCellSlot::CCellSlot()
{
  m_mapViews.Reserve(kReservedMapChannels);
}

bool CCellSlot::Assign(CustomPropertyItem* item, CustomPropertyItem*& previous)
{
  previous = nullptr;
  const auto* held = m_value != nullptr ? m_value->Get() : nullptr;
  const auto* offered = item != nullptr ? item->Get() : nullptr;
  // Two items around the same inner value count as equal, and then no reference is taken. A
  // taken-out cell offered the value it already holds therefore stays taken out.
  if (item == m_value || (held != nullptr && held == offered))
    return false;
  if (item != nullptr)
    item->AddRef();
  // The slot's reference moves to the caller with the pointer; nothing is released here.
  previous = m_value;
  m_value = item;
  m_plugin = FindPlugin(item);
  m_processor = m_plugin != nullptr ? &m_plugin->GetAudioProcessor() : nullptr;
  // The cast of a null processor gives null, so a value without a plug-in leaves this false.
  m_readsOwnInputsOnly = dynamic_cast<const Korva::Audio::Plugin::IOwnInputsProcessor*>(m_processor) != nullptr;
  m_options = FindOptions(item);
  m_ioMap = m_plugin != nullptr ? FindIOMap(item) : nullptr;
  m_failureMark = m_plugin != nullptr ? FindFailureMark(item) : nullptr;
  // A clone of a failed cell's value runs its plug-in again.
  if (m_failureMark != nullptr)
    m_failureMark->Clear();
  // Stays 0 until the next UpdateLatency, even for a plug-in that has latency.
  m_latency = 0;
  m_takenOut = false;
  ForgetNotes();
  return true;
}

// The caller now owns the returned reference, or gets null from an empty slot. Channel caps and
// the processing channel count stay for the next value.
CCellSlot::CustomPropertyItem* CCellSlot::Reset()
{
  CustomPropertyItem* previous = m_value;
  m_value = nullptr;
  m_plugin = nullptr;
  m_failureMark = nullptr;
  ForgetProcessor();
  ForgetNotes();
  m_takenOut = false;
  return previous;
}

void CCellSlot::TakeOut()
{
  if (m_failureMark != nullptr)
    m_failureMark->Mark();
  // m_value and m_plugin stay, so the slot still owes its reference and GetPlugin still answers
  // while HasPlugin says no.
  ForgetProcessor();
  m_takenOut = true;
}

void CCellSlot::ForgetProcessor()
{
  m_processor = nullptr;
  m_readsOwnInputsOnly = false;
  m_options = nullptr;
  m_ioMap = nullptr;
  // Zeroed along with the processor because GetChannelLatency returns m_latency as it is when
  // there is no processor.
  m_latency = 0;
}

void CCellSlot::ForgetNotes()
{
  m_heldNotes = Korva::Audio::MIDI::CHeldNotes();
  m_missedMIDI = false;
}

const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>*
CCellSlot::TakeMIDIInput(const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>* input,
                         Korva::Audio::MIDI::CBufferMIDITarget* room)
{
  if (m_processor->LeavesThePluginOut())
  {
    m_missedMIDI = true;
    return input;
  }
  // The releases wait for a block with room.
  const bool release = m_missedMIDI && room != nullptr;
  // Without room the flag stays up, so the releases are still owed to a later block; the current
  // events are followed either way.
  if (release)
    m_missedMIDI = false;
  return m_heldNotes.Follow(input, release, room);
}

void CCellSlot::SetChannelCaps(int inputs, int outputs)
{
  m_inputCap = inputs;
  m_outputCap = outputs;
}

int CCellSlot::GetPluginInputs() const
{
  // A negative cap means no limit: 8 inputs stay 8 with a cap of -1 and become 2 with a cap of 2.
  return Capped(m_processor->GetCurrentIOConfiguration().GetInputsInfo().GetCount(), m_inputCap);
}

int CCellSlot::GetPluginOutputs() const
{
  return Capped(m_processor->GetCurrentIOConfiguration().GetOutputsInfo().GetCount(), m_outputCap);
}

int CCellSlot::GetChannelLatency(int channel) const
{
  if (m_processor == nullptr || m_latency == 0)
    return m_latency;
  if (MapsOutputs())
    return m_ioMap->GetOutputForChannel(channel) >= 0 ? m_latency : 0;
  const int outputs = GetPluginOutputs();
  // With a latency of 256 and 4 processing channels, a mono plug-in delays channels 0 to 3 and a
  // stereo one channels 0 and 1; the others report 0.
  if ((outputs != 1 && channel >= outputs) || (outputs == 1 && channel >= m_processingChannels))
    return 0;
  return m_latency;
}

bool CCellSlot::UsesChannel(int channel) const
{
  if (m_processor == nullptr)
    return false;
  // A negative count means the map leaves that side alone. Each side is judged by itself, so a map
  // may place the inputs while the outputs follow the plug-in's own count.
  const bool mapsInputs = m_ioMap != nullptr && m_ioMap->GetInputsCount() >= 0;
  const bool input = mapsInputs ? m_ioMap->GetInputForChannel(channel) >= 0 : channel < GetPluginInputs();
  const bool output = MapsOutputs() ? m_ioMap->GetOutputForChannel(channel) >= 0 : channel < GetPluginOutputs();
  return input || output;
}

int CCellSlot::GetTailSize() const
{
  if (m_processor == nullptr)
    return 0;
  // The options can only make the tail endless; otherwise the plug-in's own size stands.
  return m_options != nullptr && m_options->HasInfiniteTail() ? -1 : m_processor->GetTailSize();
}

bool CCellSlot::IsInstrumentOrGenerator() const
{
  // Asks m_plugin rather than m_processor, so a taken-out cell keeps its kind.
  if (m_plugin == nullptr)
    return false;
  const int kind = m_plugin->GetProductInfo().GetProductCode();
  return kind == 1 || kind == 2 || kind == 12;
}

void CCellSlot::ProcessPart(const FilterProcessRecord& record, Korva::Audio::DSP::IAudioStreams* scratch,
                            const Korva::Audio::Plugin::IAudioProcessor::SChannelCounts& counts, bool mute,
                            int hostInputs, int hostOutputs)
{
  const int pluginOutputs = counts.outputs;
  if (HasActiveMap())
    m_ioMap->ProcessMapped(*m_processor, record, scratch, m_inputCap, m_outputCap, m_mapViews);
  else
    ProcessUnmapped(record, mute, Capped(counts.inputs, m_inputCap), Capped(pluginOutputs, m_outputCap), hostInputs,
                    hostOutputs);
  // A mono plug-in feeds every processing channel, unless a map places its
  // output.
  if (!MapsOutputs() && !mute && hostOutputs > 0 && pluginOutputs == 1)
  {
    const IAudioStream& mono = *record.outputs->GetAt(0);
    // Runs after the pass-through and overwrites it: with 6 outputs and 2 processing channels,
    // channel 1 gets the mono signal and channels 2 to 5 keep what they had.
    const int spread = std::min(hostOutputs, m_processingChannels);
    for (int channel = 1; channel < spread; ++channel)
      Korva::Audio::DSP::CopyStream(mono, *record.outputs->GetAt(channel), record.samplesCount);
  }
}

void CCellSlot::ProcessUnmapped(const FilterProcessRecord& record, bool mute, int pluginInputs, int pluginOutputs,
                                int hostInputs, int hostOutputs)
{
  // A stereo plug-in in a block of 6 channels gets 2 and 2; the loop at the end then deals with
  // channels 2 to 5.
  const int inputs = std::min(pluginInputs, hostInputs);
  const int outputs = std::min(pluginOutputs, hostOutputs);
  // The copy lets the windows replace the stream sets without touching the caller's record, which
  // the loop below still needs with its full sets.
  FilterProcessRecord own = record;
  // A window only where the plug-in takes fewer channels than the block
  // has: the whole set goes as it is, without a second indirection on
  // every stream the plug-in asks for.
  if (record.inputs == nullptr || inputs != hostInputs)
  {
    m_inputs.Show(record.inputs, inputs);
    own.inputs = &m_inputs;
  }
  if (record.outputs == nullptr || outputs != hostOutputs)
  {
    // In place, one window serves both sides: the processor then sees the
    // block as in place (one set for both) and takes its short road, as it
    // does for a plug-in given the whole set.
    const bool sameWindow = record.outputs == record.inputs && outputs == inputs && own.inputs == &m_inputs;
    if (!sameWindow)
      m_outputs.Show(record.outputs, outputs);
    // A plug-in taking 2 inputs and 1 output needs two windows even in place, as one window shows
    // a single count.
    own.outputs = sameWindow ? &m_inputs : &m_outputs;
  }
  m_processor->Process(own);

  const int n = record.samplesCount;
  // Channels the plug-in does not write pass through (unchanged in place),
  // or are silenced when the map asks so.
  for (int channel = outputs; channel < hostOutputs; ++channel)
  {
    IAudioStream& output = *record.outputs->GetAt(channel);
    // A channel beyond the block's inputs has nothing to pass on, so it is silenced even without
    // mute. This test also keeps a null input set from being read, since its count is 0.
    if (channel < hostInputs && !mute)
    {
      const IAudioStream& input = *record.inputs->GetAt(channel);
      if (&input != &output)
        Korva::Audio::DSP::CopyStream(input, output, n);
    }
    else
      Korva::Audio::DSP::SetStreamSilent(output);
  }
}

} // namespace PluginsFilters
