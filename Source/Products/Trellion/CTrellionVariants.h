#pragma once

#include "Products/Trellion/CTrellion.h"

namespace PluginsFilters {

// The instrument deliverables: 8 inputs, 16 outputs in auxiliary buses.
class CTrellionSynth : public CTrellion
{
public:
  CTrellionSynth() : CTrellion(8, 16) {}
  CTrellionSynth(const CTrellionSynth& source) : IFilter(), CTrellion(source) {}
  IFilter* Clone() const override { return new CTrellionSynth(*this); }
  const Korva::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
};

// The effect deliverables: 9 inputs (main and side chain), 8 outputs.
class CTrellionWithSideChain : public CTrellion
{
public:
  CTrellionWithSideChain() : CTrellion(9, 8) {}
  CTrellionWithSideChain(const CTrellionWithSideChain& source) : IFilter(), CTrellion(source) {}
  IFilter* Clone() const override { return new CTrellionWithSideChain(*this); }
  const Korva::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
};

// The standalone program: 16 inputs and outputs, every channel layout, and
// always a generator (the device callback runs it without input). The
// recorder of its output joins with the built-in recorder effect; until then
// it has no output data source.
class CTrellionStandalone : public CTrellion
{
public:
  CTrellionStandalone() : CTrellion(16, 16) { m_forceGenerator = true; }
  CTrellionStandalone(const CTrellionStandalone& source) : IFilter(), CTrellion(source) {}
  IFilter* Clone() const override { return new CTrellionStandalone(*this); }
  const Korva::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
  bool IsGenerator() const override { return true; }
};

} // namespace PluginsFilters
