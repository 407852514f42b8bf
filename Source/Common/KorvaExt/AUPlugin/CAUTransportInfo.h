#pragma once

#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Platform/AudioUnit/AudioUnitTypes.h"

#include <atomic>

namespace KorvaExt::AUPlugin {
// The host's transport for one render block, from the host callbacks and
// the block's time stamp. Each of the three groups (beat and tempo, musical
// time, transport state) is asked of the host only when the core first asks
// for one of its values, and then at most once in the object's life; a
// missing callback or an error answer leaves the group at 0 and false. The
// time code comes from the time stamp alone.
//
// Threads: built on the render thread for one block; the core's worker
// threads may ask at the same time. The first asker of a group fetches it,
// the others wait for that fetch only (it is one host callback), so the host
// is called once per group however many threads ask. Allocates nothing.
class CAUTransportInfo final : public Korva::Audio::MIDI::ITransportInfo
{
public:
  CAUTransportInfo(const AU::HostCallbackInfo& host, const AU::AudioTimeStamp& timeStamp, double sampleRate)
      : m_host(host), m_timeStamp(timeStamp), m_sampleRate(sampleRate)
  {
  }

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

  // The framework's frame-rate code of a time stamp's SMPTE type.
  static int FrameRateOfSMPTEType(uint32_t type);
  // Half away from zero: 6.5 gives 7, -2.5 gives -3.
  static int64_t RoundHalfAwayFromZero(double value);

private:
  enum EState : int
  {
    kNotFetched,
    kFetching,
    kFetched
  };
  // A group's fetch: true when its values are valid.
  struct SGroup
  {
    mutable std::atomic<int> state{kNotFetched};
    mutable bool valid = false; // written once by the fetcher before state becomes kFetched
  };

  template <class F>
  bool Ensure(const SGroup& group, F&& fetch) const;
  bool TempoValid() const;
  bool MusicalTimeValid() const;
  bool TransportValid() const;
  bool FetchTransport() const;

  const AU::HostCallbackInfo& m_host;
  const AU::AudioTimeStamp& m_timeStamp;
  const double m_sampleRate;

  SGroup m_tempoGroup;
  SGroup m_musicalGroup;
  SGroup m_transportGroup;
  // Written by the group's fetcher only, read after it published kFetched.
  mutable double m_beat = 0.0;
  mutable double m_tempo = 0.0;
  mutable int m_numerator = 0;
  mutable int m_denominator = 0;
  mutable double m_barStart = 0.0;
  mutable bool m_playing = false;
  mutable bool m_cycling = false;
  mutable bool m_recording = false;
  mutable int64_t m_samplePosition = 0;
  mutable double m_seconds = 0.0;
  mutable double m_cycleStart = 0.0;
  mutable double m_cycleEnd = 0.0;
};
} // namespace KorvaExt::AUPlugin
