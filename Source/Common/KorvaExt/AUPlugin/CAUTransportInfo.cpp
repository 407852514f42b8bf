/*
 * Answers the core's transport questions for one block through three groups of values fetched on
 * demand. A getter calls its group's validity method, which hands Ensure a lambda that asks the
 * host and fills the mutable members; the getter then reads its member, or answers 0 or false when
 * the group is invalid. A group's state only moves forward, so a failed fetch is not retried and
 * an instance must not be reused for a later block. The SMPTE getters use no group and never wait.
 */
#include "KorvaExt/AUPlugin/CAUTransportInfo.h"

#include <iterator>
#include <thread>

namespace KorvaExt::AUPlugin {

int64_t CAUTransportInfo::RoundHalfAwayFromZero(double value)
{
  // The cast truncates toward zero, so the half takes the value's sign: 2.4 becomes 2.9 and gives
  // 2, -2.6 becomes -3.1 and gives -3.
  return static_cast<int64_t>(value + (value < 0.0 ? -0.5 : 0.5));
}

int CAUTransportInfo::FrameRateOfSMPTEType(uint32_t type)
{
  // CoreAudio's SMPTE types 0 to 11 in order.
  static constexpr int kCodes[] = {1, 2, 6, 5, 3, 4, 10, 9, 10, 9, 0, 7};
  // Types past the table's twelve entries answer 0, as type 10 does.
  return type < std::size(kCodes) ? kCodes[type] : 0;
}

template <class F>
bool CAUTransportInfo::Ensure(const SGroup& group, F&& fetch) const
{
  int state = group.state.load(std::memory_order_acquire);
  if (state == kFetched)
    return group.valid;
  int expected = kNotFetched;
  // One thread wins this exchange and fetches; the losers, whether the fetch is running or just
  // done, fall through to the wait.
  if (group.state.compare_exchange_strong(expected, kFetching, std::memory_order_acq_rel))
  {
    group.valid = fetch();
    // The release store publishes valid and the members the fetch wrote to the acquire loads here,
    // so it must come after both.
    group.state.store(kFetched, std::memory_order_release);
    return group.valid;
  }
  // Another thread is fetching: one host callback, so wait it out.
  while (group.state.load(std::memory_order_acquire) != kFetched)
    std::this_thread::yield();
  return group.valid;
}

bool CAUTransportInfo::TempoValid() const
{
  return Ensure(m_tempoGroup, [this] {
    return m_host.beatAndTempoProc != nullptr &&
           m_host.beatAndTempoProc(m_host.hostUserData, &m_beat, &m_tempo) == AU::noErr;
  });
}

bool CAUTransportInfo::MusicalTimeValid() const
{
  return Ensure(m_musicalGroup, [this] {
    if (m_host.musicalTimeLocationProc == nullptr)
      return false;
    uint32_t toNextBeat = 0;
    float numerator = 0.0f;
    uint32_t denominator = 0;
    double downBeat = 0.0;
    if (m_host.musicalTimeLocationProc(m_host.hostUserData, &toNextBeat, &numerator, &denominator, &downBeat) !=
        AU::noErr)
      return false;
    m_numerator = static_cast<int>(RoundHalfAwayFromZero(numerator));
    m_denominator = static_cast<int>(denominator);
    m_barStart = downBeat;
    return true;
  });
}

bool CAUTransportInfo::FetchTransport() const
{
  bool changed = false;
  double sample = 0.0;
  AU::OSStatus result = AU::noErr;
  if (m_host.transportStateProc2 != nullptr)
    result = m_host.transportStateProc2(m_host.hostUserData, &m_playing, &m_recording, &changed, &sample, &m_cycling,
                                        &m_cycleStart, &m_cycleEnd);
  else if (m_host.transportStateProc != nullptr)
  {
    // This callback reports no recording state, so the flag is set here.
    m_recording = false;
    result = m_host.transportStateProc(m_host.hostUserData, &m_playing, &changed, &sample, &m_cycling, &m_cycleStart,
                                       &m_cycleEnd);
  }
  else
    return false;
  // The host may have written some members before failing; the invalid group keeps the getters
  // from reading them.
  if (result != AU::noErr)
    return false;
  m_samplePosition = RoundHalfAwayFromZero(sample);
  // Taken from the unrounded sample: 22050.0 at a rate of 44100 gives 0.5. A zero rate gives 0
  // instead of a division by zero.
  m_seconds = m_sampleRate != 0.0 ? sample / m_sampleRate : 0.0;
  return true;
}

bool CAUTransportInfo::TransportValid() const
{
  return Ensure(m_transportGroup, [this] { return FetchTransport(); });
}

double CAUTransportInfo::GetTempo() const
{
  return TempoValid() ? m_tempo : 0.0;
}

double CAUTransportInfo::GetQuarterNotePosition() const
{
  return TempoValid() ? m_beat : 0.0;
}

int CAUTransportInfo::GetTimeSignatureNumerator() const
{
  return MusicalTimeValid() ? m_numerator : 0;
}

int CAUTransportInfo::GetTimeSignatureDenominator() const
{
  return MusicalTimeValid() ? m_denominator : 0;
}

double CAUTransportInfo::GetBarStartPosition() const
{
  return MusicalTimeValid() ? m_barStart : 0.0;
}

bool CAUTransportInfo::IsPlaying() const
{
  return TransportValid() && m_playing;
}

bool CAUTransportInfo::IsLooping() const
{
  return TransportValid() && m_cycling;
}

bool CAUTransportInfo::IsRecording() const
{
  return TransportValid() && m_recording;
}

int64_t CAUTransportInfo::GetSamplePosition() const
{
  return TransportValid() ? m_samplePosition : 0;
}

double CAUTransportInfo::GetTimeInSeconds() const
{
  return TransportValid() ? m_seconds : 0.0;
}

double CAUTransportInfo::GetLoopStart() const
{
  return TransportValid() ? m_cycleStart : 0.0;
}

double CAUTransportInfo::GetLoopEnd() const
{
  return TransportValid() ? m_cycleEnd : 0.0;
}

int CAUTransportInfo::GetSMPTEFrameRate() const
{
  if ((m_timeStamp.mFlags & AU::kAudioTimeStampSMPTETimeValid) == 0)
    return 0;
  return FrameRateOfSMPTEType(m_timeStamp.mSMPTETime.mType);
}

double CAUTransportInfo::GetSMPTEOffset() const
{
  const AU::SMPTETime& smpte = m_timeStamp.mSMPTETime;
  if ((m_timeStamp.mFlags & AU::kAudioTimeStampSMPTETimeValid) == 0 || smpte.mSubframeDivisor == 0)
    return 0.0;
  // The fraction of a frame: 20 subframes with a divisor of 80 give 0.25.
  return static_cast<double>(smpte.mSubframes) / smpte.mSubframeDivisor;
}
} // namespace KorvaExt::AUPlugin
