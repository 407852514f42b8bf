/*
 * Builds the time record a plug-in reads for one block. The record is cleared, filled from the
 * transport if there is one, and then completed with default tempo and time signature where those
 * are missing. The flags tell the plug-in which fields hold real values.
 */
#include "Korva/Audio/VSTHost/VSTTimeInfo.h"

#include "Korva/Audio/MIDI/ITransportInfo.h"

#include <ctime>

namespace Korva::Audio::VSTHost {

namespace {

// The VST2 frame-rate code of each transport code 0 to 10.
constexpr int32_t kSMPTERates[] = {0, 0, 1, 2, 4, 3, 5, 10, 11, 12, 13};

void FillFromTransport(VST2::VstTimeInfo& info, const MIDI::ITransportInfo& transport, int& previousPlayBits)
{
  info.samplePos = static_cast<double>(transport.GetSamplePosition());
  info.tempo = transport.GetTempo();
  info.timeSigNumerator = transport.GetTimeSignatureNumerator();
  info.timeSigDenominator = transport.GetTimeSignatureDenominator();
  info.ppqPos = transport.GetQuarterNotePosition();
  info.barStartPos = transport.GetBarStartPosition();
  const int playBits = (transport.IsPlaying() ? VST2::kVstTransportPlaying : 0) |
                       (transport.IsRecording() ? VST2::kVstTransportRecording : 0);
  info.flags |= playBits;
  // On a start from stop the bits differ from the stored 0 and the flag is set; the next playing
  // block finds them equal and leaves it out.
  if (playBits != previousPlayBits)
    info.flags |= VST2::kVstTransportChanged;
  previousPlayBits = playBits;
  if (transport.IsLooping())
  {
    info.cycleStartPos = transport.GetLoopStart();
    info.cycleEndPos = transport.GetLoopEnd();
    info.flags |= VST2::kVstTransportCycleActive | VST2::kVstCyclePosValid;
  }
  // VST2 counts this offset in 1/80 of a frame, so 1.5 becomes 120.
  info.smpteOffset = static_cast<int32_t>(transport.GetSMPTEOffset() * 80.0);
  const int code = transport.GetSMPTEFrameRate();
  // Codes outside the table are taken as "no SMPTE".
  if (code > 0 && code <= 10)
  {
    // The codes do not map in order: 4 gives 4, but 5 gives 3.
    info.smpteFrameRate = kSMPTERates[code];
    info.flags |= VST2::kVstSmpteValid;
  }
}

} // namespace

void UpdateVSTTimeInfo(VST2::VstTimeInfo& info, double sampleRate, const MIDI::ITransportInfo* transport,
                       int& previousPlayBits, double nanoseconds)
{
  // Flags are only added below, so those of the previous block must be cleared first.
  info = VST2::VstTimeInfo{};
  info.sampleRate = sampleRate;
  if (transport != nullptr)
    FillFromTransport(info, *transport, previousPlayBits);
  info.nanoSeconds = nanoseconds;
  info.flags |= VST2::kVstNanosValid;
  if (info.tempo != 0.0)
    info.flags |= VST2::kVstTempoValid;
  else
    info.tempo = 100.0;
  // Both parts must be set: 3/0 is replaced by 4/4.
  if (info.timeSigNumerator != 0 && info.timeSigDenominator != 0)
    info.flags |= VST2::kVstTimeSigValid;
  else
  {
    info.timeSigNumerator = 4;
    info.timeSigDenominator = 4;
  }
  info.flags |= VST2::kVstPpqPosValid | VST2::kVstBarsValid;
}

double GetHostNanoseconds()
{
  timespec now{};
  // The monotonic clock does not jump when the wall clock is changed.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1.0e9 + static_cast<double>(now.tv_nsec);
}

} // namespace Korva::Audio::VSTHost
