#pragma once

#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

#include <vector>

namespace Korva::Audio::VST3Host {
// The arrangement of one audio bus in a configuration: whether the bus is
// used and the speakers it carries.
struct SBusArrangement
{
  bool active = true;
  Steinberg::Vst::SpeakerArrangement arrangement = 0;
};

// The I/O configurations a VST3 class accepts, each with the arrangement of
// every audio bus to set for it: inputs first, then outputs. Built once per
// class by the probe, then only read.
class CVST3ProcessInfo final : public DSP::CProcessInfo
{
public:
  using CArrangementSet = std::vector<SBusArrangement>;

  // Appends a configuration with its arrangement set.
  void Add(const DSP::CIOConfiguration& configuration, CArrangementSet arrangements);
  // Makes the list final: the main configuration takes the largest counts
  // and the buses of the richest configurations.
  void Finish();

  // The set of configuration index; null out of range.
  const CArrangementSet* GetArrangementSet(int index) const;
  int GetConfigurationsCount() const { return static_cast<int>(m_sets.size()); }

private:
  std::vector<DSP::CIOConfiguration> m_staged;
  std::vector<CArrangementSet> m_sets;
};

// The published arrangement for a channel count: kEmpty, kMono, kStereo,
// k30Cine, k40Cine, k50, k51, k61Cine, k71Cine, k50_4, k51_4, k222 for 24, and
// the n lowest speakers for the other counts (all 64 speakers from 64 on).
Steinberg::Vst::SpeakerArrangement DefaultSpeakerArrangement(int channelsCount);
} // namespace Korva::Audio::VST3Host
