/*
 * Translates the host's tick-based transport into quarter notes, samples and seconds for the core.
 * The constructor settles the ticks per quarter that all later conversions divide by. Sample
 * position builds on tempo and quarter position when the host's own location is not used, and the
 * time in seconds builds on that. Loop, bar start and time code each pass through Ensure, which
 * fills their mutable fields before a getter reads them.
 */
#include "KorvaExt/AAXPlugin/CAAXTransportInfo.h"

#include <thread>

namespace KorvaExt::AAXPlugin {

CAAXTransportInfo::CAAXTransportInfo(const AAX::AAX_ITransport* transport, double sampleRate, bool recording)
    : m_transport(transport), m_sampleRate(sampleRate), m_recording(recording)
{
  // A missing transport, a failed call or a reported 0 keeps the default, so a host's 0 never
  // becomes a divisor.
  uint32_t ticks = 0;
  if (m_transport != nullptr && m_transport->GetTicksPerQuarter(&ticks) == AAX::AAX_SUCCESS && ticks > 0)
    m_ticksPerQuarter = ticks;
}

// Runs fetch at most once per SOnce. A fetch must not ask for its own group, or it would wait for
// itself for ever.
template <class F>
bool CAAXTransportInfo::Ensure(const SOnce& once, F&& fetch) const
{
  // This acquire pairs with the release store of 2, so a thread that sees 2 also sees valid and
  // the fetched fields.
  if (once.state.load(std::memory_order_acquire) == 2)
    return once.valid;
  int expected = 0;
  if (once.state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
  {
    // The null check here lets the fetch lambdas use m_transport directly.
    once.valid = m_transport != nullptr && fetch();
    // State 2 is stored after a failure too, which frees the waiting threads and prevents another
    // try on this object.
    once.state.store(2, std::memory_order_release);
    return once.valid;
  }
  while (once.state.load(std::memory_order_acquire) != 2)
    std::this_thread::yield();
  return once.valid;
}

double CAAXTransportInfo::GetTempo() const
{
  double tempo = 0.0;
  if (m_transport == nullptr || m_transport->GetCurrentTempo(&tempo) != AAX::AAX_SUCCESS)
    return 0.0;
  return tempo;
}

int CAAXTransportInfo::GetTimeSignatureNumerator() const
{
  int32_t numerator = 0;
  int32_t denominator = 0;
  if (m_transport == nullptr || m_transport->GetCurrentMeter(&numerator, &denominator) != AAX::AAX_SUCCESS)
    return 0;
  return numerator;
}

int CAAXTransportInfo::GetTimeSignatureDenominator() const
{
  int32_t numerator = 0;
  int32_t denominator = 0;
  if (m_transport == nullptr || m_transport->GetCurrentMeter(&numerator, &denominator) != AAX::AAX_SUCCESS)
    return 0;
  return denominator;
}

bool CAAXTransportInfo::IsPlaying() const
{
  bool playing = false;
  if (m_transport != nullptr)
    m_transport->IsTransportPlaying(&playing);
  return playing;
}

double CAAXTransportInfo::GetQuarterNotePosition() const
{
  int64_t ticks = 0;
  if (m_transport == nullptr || m_transport->GetCurrentTickPosition(&ticks) != AAX::AAX_SUCCESS)
    return 0.0;
  return static_cast<double>(ticks) / m_ticksPerQuarter;
}

int64_t CAAXTransportInfo::GetSamplePosition() const
{
  if (m_transport == nullptr)
    return 0;
  int64_t location = 0;
  if (IsPlaying() && m_transport->GetCurrentNativeSampleLocation(&location) == AAX::AAX_SUCCESS)
    return location;
  // A tempo of 0, which GetTempo also returns on failure, becomes 1 to avoid dividing by zero.
  double tempo = GetTempo();
  if (tempo == 0.0)
    tempo = 1.0;
  // Quarter 4 at tempo 120 and 48000 Hz gives 4 * 60 * 48000 / 120 = 96000; adding 0.5 rounds
  // positive values to the nearest sample.
  return static_cast<int64_t>(GetQuarterNotePosition() * 60.0 * m_sampleRate / tempo + 0.5);
}

double CAAXTransportInfo::GetTimeInSeconds() const
{
  return m_sampleRate == 0.0 ? 0.0 : static_cast<double>(GetSamplePosition()) / m_sampleRate;
}

bool CAAXTransportInfo::LoopValid() const
{
  return Ensure(m_loop, [this] {
    int64_t start = 0;
    int64_t end = 0;
    if (m_transport->GetCurrentLoopPosition(&m_looping, &start, &end) != AAX::AAX_SUCCESS)
      return false;
    m_loopStart = static_cast<double>(start) / m_ticksPerQuarter;
    m_loopEnd = static_cast<double>(end) / m_ticksPerQuarter;
    return true;
  });
}

bool CAAXTransportInfo::IsLooping() const
{
  // LoopValid must come first, because it performs the fetch that fills m_looping.
  return LoopValid() && m_looping;
}

double CAAXTransportInfo::GetLoopStart() const
{
  return LoopValid() ? m_loopStart : 0.0;
}

double CAAXTransportInfo::GetLoopEnd() const
{
  return LoopValid() ? m_loopEnd : 0.0;
}

bool CAAXTransportInfo::BarValid() const
{
  return Ensure(m_bar, [this] {
    int64_t ticks = 0;
    if (m_transport->GetCurrentTickPosition(&ticks) != AAX::AAX_SUCCESS)
      return false;
    int32_t bars = 0;
    int32_t beat = 0;
    int64_t intoBeat = 0;
    if (m_transport->GetBarBeatPosition(&bars, &beat, &intoBeat, GetSamplePosition()) != AAX::AAX_SUCCESS)
      return false;
    // Beats count from 1. With 960 ticks per quarter, tick 5960 at beat 3 plus 200 ticks gives
    // 5960 - 1920 - 200 = 3840, a bar start at quarter 4.
    const auto beatsTicks = static_cast<int64_t>((beat - 1) * m_ticksPerQuarter + 0.5);
    m_barStart = static_cast<double>(ticks - beatsTicks - intoBeat) / m_ticksPerQuarter;
    return true;
  });
}

double CAAXTransportInfo::GetBarStartPosition() const
{
  return BarValid() ? m_barStart : 0.0;
}

bool CAAXTransportInfo::TimeCodeValid() const
{
  return Ensure(m_timeCode, [this] {
    int32_t rate = 0;
    int32_t offset = 0;
    // A rate outside 0 to 7 rejects the offset as well, so both getters answer 0.
    if (m_transport->GetTimeCodeInfo(&rate, &offset) != AAX::AAX_SUCCESS || rate < 0 || rate > 7)
      return false;
    m_frameRate = rate;
    m_timeCodeOffset = offset;
    return true;
  });
}

int CAAXTransportInfo::GetSMPTEFrameRate() const
{
  return TimeCodeValid() ? m_frameRate : 0;
}

double CAAXTransportInfo::GetSMPTEOffset() const
{
  return TimeCodeValid() ? m_timeCodeOffset : 0.0;
}
} // namespace KorvaExt::AAXPlugin
