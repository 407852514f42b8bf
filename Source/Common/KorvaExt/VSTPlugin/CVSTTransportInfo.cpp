/*
 * Answers transport questions from a single host time record, which the first getter to need it
 * requests and later getters reuse. Getters whose field has a VST2 validity flag go through
 * FetchValid; the others read the record directly after a null check. Without a usable record or
 * flag they return zero or false, so a caller cannot tell a missing value from a real zero.
 */
#include "KorvaExt/VSTPlugin/CVSTTransportInfo.h"

#include <thread>

namespace KorvaExt::VSTPlugin {

const VST2::VstTimeInfo* CVSTTransportInfo::Fetch() const
{
  // State 0 means not asked, 1 means one thread is asking, and 2 means m_info is settled, even if
  // it is null.
  int state = m_state.load(std::memory_order_acquire);
  if (state == 2)
    return m_info;
  // The exchange lets one thread call the host; a thread that loses it waits below.
  if (state == 0 && m_state.compare_exchange_strong(state, 1, std::memory_order_acq_rel))
  {
    if (m_host != nullptr)
      m_info = reinterpret_cast<const VST2::VstTimeInfo*>(
          m_host(m_effect, VST2::audioMasterGetTime, 0, kRequestedFlags, nullptr, 0.0f));
    // The release store comes after m_info is written, so a thread that acquires 2 also sees the
    // pointer.
    m_state.store(2, std::memory_order_release);
    return m_info;
  }
  while (m_state.load(std::memory_order_acquire) != 2)
    std::this_thread::yield();
  return m_info;
}

const VST2::VstTimeInfo* CVSTTransportInfo::FetchValid(int32_t flag) const
{
  const VST2::VstTimeInfo* info = Fetch();
  // Comparing with the whole flag means a mask of several bits passes only when all are set.
  return info != nullptr && (info->flags & flag) == flag ? info : nullptr;
}

double CVSTTransportInfo::GetTempo() const
{
  const VST2::VstTimeInfo* info = FetchValid(VST2::kVstTempoValid);
  return info != nullptr ? info->tempo : 0.0;
}

int CVSTTransportInfo::GetTimeSignatureNumerator() const
{
  const VST2::VstTimeInfo* info = FetchValid(VST2::kVstTimeSigValid);
  return info != nullptr ? info->timeSigNumerator : 0;
}

int CVSTTransportInfo::GetTimeSignatureDenominator() const
{
  const VST2::VstTimeInfo* info = FetchValid(VST2::kVstTimeSigValid);
  return info != nullptr ? info->timeSigDenominator : 0;
}

bool CVSTTransportInfo::IsPlaying() const
{
  // Here the flag is itself the answer, so the unfiltered record is enough.
  const VST2::VstTimeInfo* info = Fetch();
  return info != nullptr && (info->flags & VST2::kVstTransportPlaying) != 0;
}

bool CVSTTransportInfo::IsLooping() const
{
  const VST2::VstTimeInfo* info = Fetch();
  return info != nullptr && (info->flags & VST2::kVstTransportCycleActive) != 0;
}

bool CVSTTransportInfo::IsRecording() const
{
  const VST2::VstTimeInfo* info = Fetch();
  return info != nullptr && (info->flags & VST2::kVstTransportRecording) != 0;
}

int64_t CVSTTransportInfo::GetSamplePosition() const
{
  const VST2::VstTimeInfo* info = Fetch();
  if (info == nullptr)
    return 0;
  // The cast truncates toward zero, so half is added away from zero first: 10.5 becomes 11 and
  // -10.5 becomes -11.
  const double position = info->samplePos >= 0.0 ? info->samplePos + 0.5 : info->samplePos - 0.5;
  // A host value beyond the 64-bit range (or not a number) has no position.
  if (!(position > -9.2e18 && position < 9.2e18))
    return 0;
  return static_cast<int64_t>(position);
}

double CVSTTransportInfo::GetTimeInSeconds() const
{
  const VST2::VstTimeInfo* info = Fetch();
  // The rate is checked to avoid dividing by zero; 88200 samples at 44100 give 2.0.
  return info != nullptr && info->sampleRate != 0.0 ? info->samplePos / info->sampleRate : 0.0;
}

double CVSTTransportInfo::GetQuarterNotePosition() const
{
  const VST2::VstTimeInfo* info = FetchValid(VST2::kVstPpqPosValid);
  return info != nullptr ? info->ppqPos : 0.0;
}

double CVSTTransportInfo::GetBarStartPosition() const
{
  const VST2::VstTimeInfo* info = FetchValid(VST2::kVstBarsValid);
  return info != nullptr ? info->barStartPos : 0.0;
}

double CVSTTransportInfo::GetLoopStart() const
{
  const VST2::VstTimeInfo* info = FetchValid(VST2::kVstCyclePosValid);
  return info != nullptr ? info->cycleStartPos : 0.0;
}

double CVSTTransportInfo::GetLoopEnd() const
{
  const VST2::VstTimeInfo* info = FetchValid(VST2::kVstCyclePosValid);
  return info != nullptr ? info->cycleEndPos : 0.0;
}

int CVSTTransportInfo::GetSMPTEFrameRate() const
{
  const VST2::VstTimeInfo* info = FetchValid(VST2::kVstSmpteValid);
  return info != nullptr ? MapFrameRate(info->smpteFrameRate) : 0;
}

double CVSTTransportInfo::GetSMPTEOffset() const
{
  const VST2::VstTimeInfo* info = FetchValid(VST2::kVstSmpteValid);
  // VST2 counts this offset in eightieths of a frame, so 40 becomes 0.5 frames.
  return info != nullptr ? info->smpteOffset * 0.0125 : 0.0;
}

int CVSTTransportInfo::MapFrameRate(int32_t hostRate)
{
  static constexpr int kCodes[14] = {1, 2, 3, 5, 4, 6, 1, 1, 0, 0, 7, 8, 9, 10};
  // The host's code is an index into the table: 3 gives 5, while 8, 14 and -1 all give 0.
  return hostRate >= 0 && hostRate < 14 ? kCodes[hostRate] : 0;
}

} // namespace KorvaExt::VSTPlugin
