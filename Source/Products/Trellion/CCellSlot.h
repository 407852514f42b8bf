#pragma once

#include "Korva/Audio/DSP/Composites/CProcessorIOMap.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/FilterBase/IFilterProperties.h"
#include "Korva/Audio/MIDI/CHeldNotes.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/IAudioProcessingOptions.h"
#include "Products/Trellion/CStreamsWindow.h"

#include <algorithm>

namespace Korva::Audio::MIDI {
class CBufferMIDITarget;
} // namespace Korva::Audio::MIDI

namespace Korva::Audio::Plugin {
class IAudioPlugin;
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::PluginHost {
class CProcessingFailureMark;
} // namespace Korva::Audio::PluginHost

namespace PluginsFilters {

// One cell of the grid as the processing sees it: the cell's property value
// (one counted reference), the plug-in it holds, the channel caps chosen for
// it, its cached latency, and the processing of a block through it in place.
//
// The value is any custom-property value that answers the plug-in interface
// id ("{E900AD5C-B0A3-480f-A963-328411029EE6}") with its IAudioPlugin; a
// value without one makes the cell a pass-through. A value that answers
// the processing options replaces the plug-in's latency (0 or more) and
// tail (infinite) with the user's; one that answers a channel map
// ("{9CBE95AB-0FFA-4D53-BDC3-E36467C9CCC0}") routes the working channels to
// the plug-in through it; one that answers a failure mark
// (CProcessingFailureMark) has it marked when the cell is taken out, and
// cleared when the slot takes the value. The map stays the value's and is
// only read here: the slot keeps its own working storage for mapped blocks. A slot is
// changed only by the product's property application, never while chains
// run.
class alignas(64) CCellSlot
{
public:
  using CustomPropertyItem = Korva::Audio::DSP::CustomPropertyItem;

  CCellSlot();
  CCellSlot(const CCellSlot&) = delete;
  CCellSlot& operator=(const CCellSlot&) = delete;
  // The held reference must have been taken back with Reset first.
  ~CCellSlot() = default;

  // Takes a reference to item (may be null) unless it holds the same value;
  // hands back the reference it held in previous for the caller to retire
  // (null when none). True when the slot changed.
  bool Assign(CustomPropertyItem* item, CustomPropertyItem*& previous);
  // Forgets the value and hands back its reference.
  CustomPropertyItem* Reset();
  // The plug-in failed in a block (it threw out of its processing): from
  // now on the cell passes its signal as an empty cell does (no latency, no
  // tail, no call to the plug-in), and keeps its value, saved with the
  // state as before, until it is given another; the value's failure mark
  // tells the cell's editor. The thread that ran the cell, inside the
  // block; the slot is only read elsewhere after the block.
  void TakeOut();
  bool IsTakenOut() const { return m_takenOut; }

  bool HasPlugin() const { return m_processor != nullptr; }
  Korva::Audio::Plugin::IAudioPlugin* GetPlugin() const { return m_plugin; }
  Korva::Audio::Plugin::IAudioProcessor* GetProcessor() const { return m_processor; }
  // The value's channel map, or null.
  const Korva::Audio::DSP::CProcessorIOMap* GetIOMap() const { return m_ioMap; }
  CustomPropertyItem* GetValue() const { return m_value; }

  void SetChannelCaps(int inputs, int outputs);
  void SetProcessingChannels(int count) { m_processingChannels = count; }
  int GetInputCap() const { return m_inputCap; }
  int GetOutputCap() const { return m_outputCap; }

  // The plug-in's latency, or the value's own when it sets one. Inline: the
  // grid refreshes every cell's latency before each block's rows.
  void UpdateLatency()
  {
    if (m_processor == nullptr)
      m_latency = 0;
    else if (m_options != nullptr && m_options->GetLatency() >= 0)
      m_latency = m_options->GetLatency();
    else
      m_latency = std::max(m_processor->GetLatency(), 0);
  }
  int GetLatency() const { return m_latency; }
  // The latency when the channel goes through the plug-in, else 0. A mono
  // plug-in's output is spread over the processing channels, so it delays
  // all of them.
  int GetChannelLatency(int channel) const;
  // Whether the plug-in reads or writes the working channel.
  bool UsesChannel(int channel) const;
  // -1 for an endless tail (the plug-in's or the value's choice); 0 without
  // plug-in.
  int GetTailSize() const;
  bool IsInstrumentOrGenerator() const;

  // The MIDI input the plug-in takes in this block (the block's events, or
  // null), called once per block before Process. A plug-in its processor
  // leaves out (bypassed) hears nothing, so a note that ends meanwhile
  // would sound on once it is back: the first block after a bypass begins
  // with the release of every note and pedal the plug-in was left holding,
  // merged ahead of the block's events in room (fixed capacity; null: the
  // releases wait for a block with room). The thread that runs the cell;
  // allocates nothing.
  const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>*
  TakeMIDIInput(const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>* input,
                Korva::Audio::MIDI::CBufferMIDITarget* room);

  // The block through the plug-in, in place on the record's streams; nothing
  // without plug-in. Scratch streams (one per working channel, or null) let
  // a channel map write in place what another plug-in input still reads.
  // Inline, and one count read for an in-place block's one set: a single
  // cell costs its caller little more than the plug-in's own call.
  void Process(const Korva::Audio::DSP::FilterProcessRecord& record, Korva::Audio::DSP::IAudioStreams* scratch)
  {
    const int inputs = record.inputs != nullptr ? record.inputs->GetCount() : 0;
    const int outputs =
        record.outputs == record.inputs ? inputs : (record.outputs != nullptr ? record.outputs->GetCount() : 0);
    Process(record, scratch, inputs, outputs);
  }
  // The same with the counts of the record's input and output streams read
  // already (0 for none): a chain reads them once for all its cells. Inline
  // for the usual cell, which takes the whole block as it is: the chain runs
  // it for every cell of every block.
  void Process(const Korva::Audio::DSP::FilterProcessRecord& record, Korva::Audio::DSP::IAudioStreams* scratch,
               int hostInputs, int hostOutputs)
  {
    if (m_processor == nullptr)
      return;
    // Read once: the configuration holds for the whole block.
    const Korva::Audio::Plugin::IAudioProcessor::SChannelCounts counts = m_processor->GetCurrentChannelCounts();
    const bool mute = m_ioMap != nullptr && m_ioMap->IsMuteUnusedChannels();
    if (TakesWholeBlock(record, counts.inputs, counts.outputs, mute, hostInputs, hostOutputs))
      m_processor->Process(record);
    else
      ProcessPart(record, scratch, counts, mute, hostInputs, hostOutputs);
  }

private:
  // What the block reads of the plug-in goes: the cell passes its signal.
  void ForgetProcessor();
  // A new plug-in (or none) holds no note the cell gave.
  void ForgetNotes();
  int GetPluginInputs() const;
  int GetPluginOutputs() const;
  bool HasActiveMap() const { return m_ioMap != nullptr && m_ioMap->HasMap(); }
  bool MapsOutputs() const { return m_ioMap != nullptr && m_ioMap->GetOutputsCount() >= 0; }
  static int Capped(int count, int cap) { return cap >= 0 ? std::min(count, cap) : count; }
  // The usual cell: no map, and a plug-in that takes and writes every
  // working channel of the block. It gets the block's record as it is: no
  // window and no channel to pass through; a mono plug-in qualifies only for
  // a block of one output, which has nothing to spread; one with fewer
  // inputs than the block only when it reads no more. pluginInputs and
  // pluginOutputs as the plug-in's configuration has them.
  bool TakesWholeBlock(const Korva::Audio::DSP::FilterProcessRecord& record, int pluginInputs, int pluginOutputs,
                       bool mute, int hostInputs, int hostOutputs) const
  {
    if (HasActiveMap() || mute || record.inputs == nullptr || record.outputs == nullptr)
      return false;
    return TakesAllInputs(pluginInputs, hostInputs) && Capped(pluginOutputs, m_outputCap) >= hostOutputs;
  }
  // Whether the plug-in reads the block's input set as it is: it has as
  // many inputs as the block (within its cap), or fewer, uncapped, and
  // reads only those (the streams a window on the first ones would show).
  bool TakesAllInputs(int pluginInputs, int hostInputs) const
  {
    const int inputs = Capped(pluginInputs, m_inputCap);
    return inputs >= hostInputs || (m_readsOwnInputsOnly && inputs == pluginInputs);
  }
  // Every other cell: through the map, or with the channels the plug-in
  // leaves passed through, and a mono output spread.
  void ProcessPart(const Korva::Audio::DSP::FilterProcessRecord& record, Korva::Audio::DSP::IAudioStreams* scratch,
                   const Korva::Audio::Plugin::IAudioProcessor::SChannelCounts& counts, bool mute, int hostInputs,
                   int hostOutputs);
  // The plug-in's channel counts as capped; hostInputs and hostOutputs as
  // read for the block.
  void ProcessUnmapped(const Korva::Audio::DSP::FilterProcessRecord& record, bool mute, int pluginInputs,
                       int pluginOutputs, int hostInputs, int hostOutputs);

  // What a block and the latency pass read, in the slot's first line (the
  // slot starts one): the grid walks every cell in each block.
  Korva::Audio::Plugin::IAudioProcessor* m_processor = nullptr;
  const Korva::Audio::PluginHost::IAudioProcessingOptions* m_options = nullptr;
  const Korva::Audio::DSP::CProcessorIOMap* m_ioMap = nullptr;
  int m_latency = 0;
  int m_processingChannels = 1;
  int m_inputCap = -1;
  int m_outputCap = -1;
  // The processor reads only its own inputs (IOwnInputsProcessor).
  bool m_readsOwnInputsOnly = false;
  // See TakeOut; the value's plug-in is then still m_plugin.
  bool m_takenOut = false;
  Korva::Audio::Plugin::IAudioPlugin* m_plugin = nullptr;
  // The value's, or null; lives as long as the value.
  Korva::Audio::PluginHost::CProcessingFailureMark* m_failureMark = nullptr;
  CustomPropertyItem* m_value = nullptr;
  Korva::Audio::DSP::CProcessorIOMap::CBlockViews m_mapViews;
  CStreamsWindow m_inputs;
  CStreamsWindow m_outputs;
  // What the MIDI the plug-in took left down, and whether it was bypassed
  // since (see TakeMIDIInput).
  Korva::Audio::MIDI::CHeldNotes m_heldNotes;
  bool m_missedMIDI = false;
};

} // namespace PluginsFilters
