#pragma once

#include "Korva/Audio/DSP/Filters/Files/CFileRecorder.h"
#include "Products/Trellion/CTrellion.h"

#include <memory>
#include <string>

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

// The AU instrument: the instrument's 17 layouts, then 2 inputs with 9
// outputs (seven mono auxiliary outputs) and 2 inputs with 12 outputs
// (three stereo and four mono ones); the default is the instrument's.
class CTrellionAUSynth : public CTrellion
{
public:
  CTrellionAUSynth() : CTrellion(8, 16) {}
  CTrellionAUSynth(const CTrellionAUSynth& source) : IFilter(), CTrellion(source) {}
  IFilter* Clone() const override { return new CTrellionAUSynth(*this); }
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

// The standalone program: 16 inputs and outputs, every channel layout,
// always a generator (the device callback runs it without input), and a
// recorder of its output, armed: it writes while the program records, into
// "Recordings" in the product's documents folder.
class CTrellionStandalone : public CTrellion
{
public:
  CTrellionStandalone();
  CTrellionStandalone(const CTrellionStandalone& source);
  IFilter* Clone() const override { return new CTrellionStandalone(*this); }
  const Korva::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
  bool IsGenerator() const override { return true; }
  IFilter* GetOutputDataSource() const override { return m_recorder.get(); }
  void SetOutputDataSourceLatency(int latency) override;

  // The folder recordings go to unless the user names another.
  static std::string GetDefaultRecordingsFolder();

private:
  // Destroyed before the core's own teardown runs.
  std::unique_ptr<Korva::Audio::DSP::Filters::CFileRecorder> m_recorder;
};

} // namespace PluginsFilters
