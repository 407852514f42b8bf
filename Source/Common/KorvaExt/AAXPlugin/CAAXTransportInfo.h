#pragma once

#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Platform/AAX/AAXHostInterfaces.h"

#include <atomic>

namespace KorvaExt::AAXPlugin {
// The host's transport for one block. Simple values are asked of the host
// each time the core reads them; the loop, the bar start and the time code,
// which take several host calls, are fetched once per block by the first
// reader. Without a transport every answer but the recording flag is 0.
//
// Threads: built on the audio thread for one block; the core's worker
// threads may read at the same time (the first reader of a fetched value
// fetches it, the others wait for that one fetch). Allocates nothing.
class CAAXTransportInfo final : public Korva::Audio::MIDI::ITransportInfo
{
public:
  CAAXTransportInfo(const AAX::AAX_ITransport* transport, double sampleRate, bool recording);

  double GetTempo() const override;
  int GetTimeSignatureNumerator() const override;
  int GetTimeSignatureDenominator() const override;
  bool IsPlaying() const override;
  bool IsLooping() const override;
  bool IsRecording() const override { return m_recording; }
  int64_t GetSamplePosition() const override;
  double GetTimeInSeconds() const override;
  double GetQuarterNotePosition() const override;
  double GetBarStartPosition() const override;
  double GetLoopStart() const override;
  double GetLoopEnd() const override;
  int GetSMPTEFrameRate() const override;
  double GetSMPTEOffset() const override;

private:
  struct SOnce
  {
    mutable std::atomic<int> state{0}; // 0 not fetched, 1 fetching, 2 fetched
    mutable bool valid = false;
  };
  template <class F>
  bool Ensure(const SOnce& once, F&& fetch) const;
  bool LoopValid() const;
  bool BarValid() const;
  bool TimeCodeValid() const;

  const AAX::AAX_ITransport* m_transport;
  const double m_sampleRate;
  const bool m_recording;
  double m_ticksPerQuarter = AAX::kTicksPerQuarter;
  SOnce m_loop;
  SOnce m_bar;
  SOnce m_timeCode;
  mutable bool m_looping = false;
  mutable double m_loopStart = 0.0;
  mutable double m_loopEnd = 0.0;
  mutable double m_barStart = 0.0;
  mutable int m_frameRate = 0;
  mutable double m_timeCodeOffset = 0.0;
};
} // namespace KorvaExt::AAXPlugin
