/*
 * Gathers configurations with their speaker arrangements through Add, publishes them in one go
 * through Finish, and supplies a speaker arrangement for a bare channel count. Finish belongs
 * after the last Add, once: it empties the staging list, so a repeat would leave no
 * configurations.
 */
#include "Korva/Audio/VST3Host/Processing/CVST3ProcessInfo.h"

namespace Korva::Audio::VST3Host {
void CVST3ProcessInfo::Add(const DSP::CIOConfiguration& configuration, CArrangementSet arrangements)
{
  // Both lists grow together, so GetArrangementSet(i) matches configuration i.
  m_staged.push_back(configuration);
  m_sets.push_back(std::move(arrangements));
}

void CVST3ProcessInfo::Finish()
{
  CConfigurations& configurations = GetConfigurations();
  configurations.SetSize(static_cast<int>(m_staged.size()));
  for (size_t i = 0; i < m_staged.size(); ++i)
    configurations.GetItem(static_cast<int>(i)) = m_staged[i];
  m_staged = {};
  m_sets.shrink_to_fit();
  UpdateMainChannelCounts();
  UpdateMainBuses();
}

const CVST3ProcessInfo::CArrangementSet* CVST3ProcessInfo::GetArrangementSet(int index) const
{
  if (index < 0 || static_cast<size_t>(index) >= m_sets.size())
    return nullptr;
  return &m_sets[static_cast<size_t>(index)];
}

Steinberg::Vst::SpeakerArrangement DefaultSpeakerArrangement(int channelsCount)
{
  namespace Arr = Steinberg::Vst::SpeakerArr;
  switch (channelsCount)
  {
  case 0:
    return Arr::kEmpty;
  case 1:
    return Arr::kMono;
  case 2:
    return Arr::kStereo;
  case 3:
    return Arr::k30Cine;
  case 4:
    return Arr::k40Cine;
  case 5:
    return Arr::k50;
  case 6:
    return Arr::k51;
  case 7:
    return Arr::k61Cine;
  case 8:
    return Arr::k71Cine;
  case 9:
    return Arr::k50_4;
  case 10:
    return Arr::k51_4;
  case 24:
    return Arr::k222;
  default:
    break;
  }
  if (channelsCount < 0)
    return Arr::kEmpty;
  // A 64-bit value cannot be shifted by 64 or more, so all bits are set instead.
  if (channelsCount >= 64)
    return ~Steinberg::Vst::SpeakerArrangement(0);
  // One bit per channel from the lowest up: 12 channels give 4096 - 1 = 4095, bits 0 to 11.
  return (Steinberg::Vst::SpeakerArrangement(1) << channelsCount) - 1;
}
} // namespace Korva::Audio::VST3Host
