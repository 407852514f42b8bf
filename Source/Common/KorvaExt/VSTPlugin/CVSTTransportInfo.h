#pragma once

#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Platform/VST2/VST2Interface.h"

#include <atomic>

namespace KorvaExt::VSTPlugin {

// The host's transport for one block. Built on the stack by the processing
// call; the host is asked (audioMasterGetTime) at the first question only,
// once per block however many worker threads ask; a host that gives no
// time information answers 0 or false to everything for the block.
class CVSTTransportInfo : public Korva::Audio::MIDI::ITransportInfo
{
public:
  static constexpr int32_t kRequestedFlags = 0xFE00;

  CVSTTransportInfo(VST2::AEffect* effect, VST2::HostCallback host) : m_effect(effect), m_host(host) {}

  double GetTempo() const override;
  int GetTimeSignatureNumerator() const override;
  int GetTimeSignatureDenominator() const override;
  bool IsPlaying() const override;
  bool IsLooping() const override;
  bool IsRecording() const override;
  int64_t GetSamplePosition() const override;
  double GetTimeInSeconds() const override;
  double GetQuarterNotePosition() const override;
  double GetBarStartPosition() const override;
  double GetLoopStart() const override;
  double GetLoopEnd() const override;
  int GetSMPTEFrameRate() const override;
  double GetSMPTEOffset() const override;

  // The host's SMPTE rate numbering as the framework's frame-rate code.
  static int MapFrameRate(int32_t hostRate);

private:
  const VST2::VstTimeInfo* Fetch() const;
  // The host record when every bit of flag is valid in it, else null.
  const VST2::VstTimeInfo* FetchValid(int32_t flag) const;

  VST2::AEffect* m_effect;
  VST2::HostCallback m_host;
  // 0 not asked, 1 being asked by the thread that won the exchange, 2 done;
  // m_info is written by that thread before it publishes 2 (release). No
  // lock: the other asking threads wait only for the one host call.
  mutable std::atomic<int> m_state{0};
  mutable const VST2::VstTimeInfo* m_info = nullptr;
};

} // namespace KorvaExt::VSTPlugin
