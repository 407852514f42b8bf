#pragma once

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariationsAdapter.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CHeldNotes.h"
#include "Korva/Audio/MIDI/CMIDIRouterPort.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Buffers/TDynamicVector.h"
#include "Products/Trellion/CGainWindow.h"

#include <atomic>

namespace Korva::Audio::DSP {
class CLatencyDelay;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::DSP::Filters {
class CGain;
} // namespace Korva::Audio::DSP::Filters

namespace Korva::System {
class ScheduledWorkerTask;
} // namespace Korva::System

namespace PluginsFilters {

class CTrellion;

// What every row of one block reads; nobody writes it while the rows run.
struct RowContext
{
  // The block as the rows see it: input the PRE output, no output streams,
  // no MIDI output, the transport shifted back by the PRE latency.
  Korva::Audio::DSP::FilterProcessRecord block;
  // The latency of the slowest row.
  int rowsLatency = 0;
  // Working (M) and processing (P) channels.
  int channelsCount = 0;
  int processingChannelsCount = 0;
  // The block takes a new grid, whose plug-ins may settle their latency
  // while they process: each row leaves its alignment to FinishAlignment,
  // which the grid calls once every row ran and rowsLatency is the one the
  // cells report then.
  bool alignAfterRows = false;
};

// One row of the grid for one block: pre gain, its grid cells in series,
// post gain, phase flip, then the delay that lines it up with the slowest
// row. Runs on the audio thread, or with "Multicore" on a worker of the
// realtime pool, touching only its own buffers, delay, gains, cells and MIDI
// port.
class CProcessRowCommand : public Korva::Core::ICommand
{
public:
  CProcessRowCommand(CTrellion* owner, int row);
  CProcessRowCommand(const CProcessRowCommand&) = delete;
  CProcessRowCommand& operator=(const CProcessRowCommand&) = delete;
  ~CProcessRowCommand() override = default;

  // Nothing without a context (outside a run of the rows).
  void Execute() override;
  // After Execute in a block whose context aligns after the rows: the delay
  // that lines the row up with the slowest, with the context's latencies as
  // they are now. The audio thread, once every row ran.
  void FinishAlignment(const RowContext& context);

  // Outside processing.
  void Prepare(int channelsCount, int blockSize, int variationsReserve);
  // What the row's MIDI merges dropped; any thread.
  std::int64_t GetDroppedMIDIEventsCount() const
  {
    return m_midiPort.GetDroppedEventsCount() + m_releasedInput.GetDroppedCount() + m_cellReleases.GetDroppedCount();
  }
  // The row is silent (powered off, not soloed, or beyond the rows in use):
  // its cells hear no MIDI until it sounds again, so the note offs and
  // pedal releases of that time never reach them. The first block in which
  // the row's cells run again begins with the releases of what they were
  // last left holding. Whoever applies the grid's parameters; any thread.
  void NoteSilenced() { m_silenced.store(true, std::memory_order_relaxed); }
  void SetContext(const RowContext* context) { m_context = context; }
  void SetTask(Korva::System::ScheduledWorkerTask* task) { m_task = task; }
  Korva::System::ScheduledWorkerTask* GetTask() const { return m_task; }
  int GetRow() const { return m_row; }
  // What the row produced in the block that ran last: its own buffer, or
  // the PRE output itself for a row that had nothing to do.
  const Korva::Audio::DSP::IConstAudioStreams& GetOutput() const;
  bool PassedInput() const { return m_passedInput != nullptr; }

private:
  // The grid's line that lines this row up with the slowest.
  Korva::Audio::DSP::CLatencyDelay& GetDelay() const;
  void AlignDelay(const RowContext& context);
  // Whether the row would pass its input unchanged; withDelay: and its line
  // delays nothing (a row that aligns after the rows leaves that to
  // FinishAlignment).
  bool PassesUnchanged(const RowContext& context, bool withDelay);
  // Gains, cells, phase: all the row does but its alignment.
  void ProcessBeforeAlignment(const RowContext& context);
  // The main MIDI input of the row's cells for this block: the block's own,
  // after the releases when the row sounds again (see NoteSilenced).
  const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>* TakeCellsMIDIInput(
      const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>* blockInput);
  void ApplyGain(const RowContext& context, Korva::Audio::DSP::Filters::CGain* gain, int parameter,
                 Korva::Audio::DSP::IAudioStreams* input);

  const int m_row;
  CTrellion* const m_owner;
  Korva::Audio::MIDI::CMIDIRouterPort m_midiPort;
  const RowContext* m_context = nullptr;
  // What the main input left down in the row's cells, the silence flag,
  // and the releases merged ahead of a block's input (a block input's fixed
  // room, sized at preparation).
  Korva::Audio::MIDI::CHeldNotes m_cellsHeld;
  std::atomic<bool> m_silenced{false};
  Korva::Audio::MIDI::CBufferMIDITarget m_releasedInput;
  // Where a cell of the row back from a bypass merges its releases ahead of
  // its block's MIDI (the same room; CCellSlot::TakeMIDIInput).
  Korva::Audio::MIDI::CBufferMIDITarget m_cellReleases;
  Korva::Audio::DSP::CDynamicAudioStreams m_output;
  // Scratch streams of the row's cells' channel maps.
  Korva::Audio::DSP::CDynamicAudioStreams m_scratch;
  // The row's input when it is also its output in this block (see
  // PassesUnchanged), else null.
  const Korva::Audio::DSP::IConstAudioStreams* m_passedInput = nullptr;
  // Execute found nothing to do but the alignment, which FinishAlignment
  // makes (passing the input on when the line delays nothing).
  bool m_passesUnlessDelayed = false;
  CGainWindow m_gainWindow;
  Korva::Core::TDynamicVector<int, Korva::Core::CStepGrowthStrategy, Korva::Core::TMemoryCopier> m_latencies;
  Korva::System::ScheduledWorkerTask* m_task = nullptr;
};

} // namespace PluginsFilters
