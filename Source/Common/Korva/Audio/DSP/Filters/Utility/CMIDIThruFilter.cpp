/*
 * Adds a block's incoming MIDI events to its MIDI output and reports zero audio inputs and
 * outputs.
 */
#include "Korva/Audio/DSP/Filters/Utility/CMIDIThruFilter.h"

#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/Audio/MIDI/IMIDITarget.h"

namespace Korva::Audio::DSP::Filters {

const IConstFilterProductInfo& CMIDIThruFilter::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "MIDI Thru", "1.0", kCopyright, "", 2);
  return info;
}

const IProcessInfo& CMIDIThruFilter::GetProcessInfo() const
{
  static const CProcessInfo info(0, 0);
  return info;
}

void CMIDIThruFilter::DoProcess(const FilterProcessRecord& record)
{
  // Either MIDI pointer may be null, and then nothing is forwarded. The result of AddEvents is
  // deliberately dropped.
  if (record.midiInput != nullptr && record.midiOutput != nullptr && !m_bypassed)
    (void)record.midiOutput->AddEvents(*record.midiInput);
}

} // namespace Korva::Audio::DSP::Filters
