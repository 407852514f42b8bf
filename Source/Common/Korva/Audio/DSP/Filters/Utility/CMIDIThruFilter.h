#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"

namespace Korva::Audio::DSP::Filters {

// Passes the MIDI events of its cell on to the cell's MIDI output, unless
// bypassed; no audio channels.
class CMIDIThruFilter : public CBaseCoreDSPFilter
{
public:
  CMIDIThruFilter() = default;
  CMIDIThruFilter(const CMIDIThruFilter& source) : IFilter(), CBaseCoreDSPFilter(source) {}

  IFilter* Clone() const override { return new CMIDIThruFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override;
  bool ProducesMIDI() const override { return true; }
  void DoProcess(const FilterProcessRecord& record) override;
  bool AcceptsMIDIInput() const override { return true; }
};

} // namespace Korva::Audio::DSP::Filters
