/*
 * Turns the transport's position into MIDI time code, one audio block at a time. Process compares
 * the transport with what the previous block led it to expect. On a start, a jump or a changed
 * offset it sends a full frame, and while playing it sends the quarter frames due in the block.
 * The full frame must go first, because it sets the position and piece from which the quarter
 * frames continue. Both carry over between blocks, so the blocks have to be passed in playing
 * order.
 */
#include "Korva/Audio/MIDI/CMTCGenerator.h"

#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Korva/Audio/MIDI/MIDISyncInput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Korva::Audio::MIDI {

namespace {

// That is 120 messages a second, or one every 400 samples at 48000 Hz.
constexpr int kQuarterFramesPerSecond = 4 * CMTCGenerator::kFramesPerSecond;
// Rate code of 30 frames per second in the hours byte.
constexpr int kRateCode30 = 0x60;
// Quarter frames this far before time 0 (seconds) are not sent.
constexpr double kEarliestTime = -0.0001;
// From here on the whole part of a tempo would need a fourth digit, and the message has room for
// three.
constexpr double kHighestAnnouncedTempo = 1000.0;
// More frames than any transport runs (about 9.5 million years); keeps the
// conversion to an integer defined.
constexpr double kMostFrames = 9.0e15;

int64_t ToFrames(double frames)
{
  return static_cast<int64_t>(std::clamp(frames, 0.0, kMostFrames));
}

// The value of quarter-frame piece 0 to 7 of a code.
int QuarterFrameValue(const CMTCGenerator::STimeCode& code, int piece)
{
  // Even pieces carry the low four bits of a field and odd pieces the rest. Frame 29 (0x1D) gives
  // 13 and then 1. The last piece also holds the rate code: hour 17 gives 1 in piece 6 and 1 | 6 =
  // 7 in piece 7.
  switch (piece)
  {
  case 0: return code.frames & 0x0F;
  case 1: return (code.frames / 16) & 1;
  case 2: return code.seconds & 0x0F;
  case 3: return (code.seconds / 16) & 3;
  case 4: return code.minutes & 0x0F;
  case 5: return (code.minutes / 16) & 3;
  case 6: return code.hours & 0x0F;
  default: return ((code.hours / 16) & 1) | (kRateCode30 >> 4);
  }
}

} // namespace

// For 108125 frames there are 3604 whole seconds and 5 frames left over, which gives 1 hour, 0
// minutes, 4 seconds and 5 frames. Both kinds of message send only the low five bits of the hours,
// so they agree with each other.
CMTCGenerator::STimeCode CMTCGenerator::SplitFrames(int64_t frames)
{
  STimeCode code;
  const int64_t seconds = frames / kFramesPerSecond;
  code.frames = static_cast<int>(frames % kFramesPerSecond);
  code.seconds = static_cast<int>(seconds % 60);
  code.minutes = static_cast<int>((seconds / 60) % 60);
  code.hours = static_cast<int>((seconds / 3600) & 0xFF);
  return code;
}

void CMTCGenerator::Reset()
{
  // The last tempo outlives the reset, so an unchanged tempo does not by itself cause another
  // announcement.
  const double tempo = m_lastTempo;
  *this = CMTCGenerator(m_announcements);
  m_lastTempo = tempo;
}

void CMTCGenerator::EmitBytes(IMIDITarget& target, const uint8_t* bytes, int count)
{
  // The event is shared with the quarter frames, which leave their own position in it, so the time
  // is set back to the block's start.
  m_event.SetTime(0.0);
  // A message longer than one event is split over several, in order. A capacity of 4 would send 10
  // bytes as 4, 4 and 2.
  for (int first = 0; first < count; first += CMIDIEvent::kDataCapacity)
  {
    const int size = std::min(CMIDIEvent::kDataCapacity, count - first);
    std::copy(bytes + first, bytes + first + size, m_event.GetWritableData());
    m_event.SetSize(size);
    target.AddEvent(m_event);
  }
}

void CMTCGenerator::AnnounceTempo(IMIDITarget& target, double tempo)
{
  // Thousandths of a beat: the tempo truncated, with a margin for decimal
  // tempos just below their value in binary (120.3 is 120.29999...).
  const int thousandths = static_cast<int>(std::min(std::floor(tempo * 1000.0 + 1.0e-6), 999999.0));
  // A tempo of 120.3 gives 120300 thousandths, so whole is 120 and fraction is 300.
  const int whole = thousandths / 1000;
  const int fraction = thousandths % 1000;
  auto digits = [](int value, uint8_t* out) {
    out[0] = static_cast<uint8_t>(value / 100 % 10);
    out[1] = static_cast<uint8_t>(value / 10 % 10);
    out[2] = static_cast<uint8_t>(value % 10);
  };
  // User bits: nine nibbles in bytes, each pair spelling one character.
  uint8_t bpm[] = {0xF0, 0x7F, 0x7F, 0x01, 0x02, 0x04, 0x00, 0x04, 0x02, 0x05, 0x00, 0x04, 0x0D, 0x00, 0xF7};
  uint8_t equals[] = {0xF0, 0x7F, 0x7F, 0x01, 0x02, 0x03, 0x0D, 0x03, 0, 0x03, 0, 0x03, 0, 0x00, 0xF7};
  uint8_t point[] = {0xF0, 0x7F, 0x7F, 0x01, 0x02, 0x02, 0x0E, 0x03, 0, 0x03, 0, 0x03, 0, 0x00, 0xF7};
  uint8_t wholeDigits[3];
  uint8_t fractionDigits[3];
  digits(whole, wholeDigits);
  digits(fraction, fractionDigits);
  for (int index = 0; index < 3; ++index)
  {
    // Places 8, 10 and 12 each follow a 3, so the digit 7 makes the pair 3, 7, which is 0x37, the
    // ASCII digit 7.
    equals[8 + 2 * index] = wholeDigits[index];
    point[8 + 2 * index] = fractionDigits[index];
  }
  EmitBytes(target, bpm, sizeof(bpm));
  EmitBytes(target, equals, sizeof(equals));
  EmitBytes(target, point, sizeof(point));
}

void CMTCGenerator::SendFullFrame(IMIDITarget& target, double time, double startOffset, double sampleRate)
{
  // The frame at or after time, where up to half a sample past a frame's
  // start still counts as that frame. Counting whole frames carries a frame
  // of 30 into the seconds.
  const double exactFrames = time * kFramesPerSecond;
  // Half a sample lasts 15 / sampleRate frames. At 48000 Hz, time 1.00001 is 30.0003 frames and
  // still counts as frame 30, while time 1.01 is 30.3 frames and becomes frame 31, whose start
  // lies 1120 samples later.
  const int64_t frames = ToFrames(std::ceil(exactFrames - 15.0 / sampleRate));
  const STimeCode code = SplitFrames(frames);
  m_nextQuarterFrame =
      startOffset + std::max((static_cast<double>(frames) - exactFrames) * sampleRate / kFramesPerSecond, 0.0);
  const uint8_t message[] = {0xF0,
                             0x7F,
                             0x7F,
                             0x01,
                             0x01,
                             static_cast<uint8_t>((code.hours & 0x1F) | kRateCode30),
                             static_cast<uint8_t>(code.minutes),
                             static_cast<uint8_t>(code.seconds),
                             static_cast<uint8_t>(code.frames),
                             0xF7};
  EmitBytes(target, message, sizeof(message));
  // The next quarter frame has to begin a new code, at the frame just sent.
  m_piece = 0;
}

void CMTCGenerator::SendQuarterFrames(IMIDITarget& target, double blockStartTime, double blockLength, double sampleRate)
{
  const double period = sampleRate / kQuarterFramesPerSecond;
  double position = m_nextQuarterFrame;
  for (; position < blockLength; position += period)
  {
    const double time = blockStartTime + position / sampleRate;
    // Skipped positions still advance the clock but not the piece, so the first message after a
    // full frame is piece 0 even when it had to wait for time 0.
    if (time <= kEarliestTime)
      continue;
    // All eight pieces tell the time at the first, so a code assembled from
    // them never mixes two seconds, minutes or hours.
    if (m_piece == 0)
      m_code = SplitFrames(ToFrames(std::round(std::max(time, 0.0) * kFramesPerSecond)));
    m_event.GetWritableData()[0] = 0xF1;
    m_event.GetWritableData()[1] = static_cast<uint8_t>((m_piece << 4) | QuarterFrameValue(m_code, m_piece));
    m_event.SetSize(2);
    m_event.SetTime(position);
    target.AddEvent(m_event);
    m_piece = (m_piece + 1) & 7;
  }
  // Carries the remainder into the next block. With a period of 400 and blocks of 512, messages at
  // 0 and 400 leave 288 for the next block. A start further ahead just comes one block nearer.
  m_nextQuarterFrame = position - blockLength;
}

void CMTCGenerator::Process(IMIDITarget* target, const ITransportInfo* transport, int sampleCount,
                            double sampleRate, double offsetSeconds)
{
  if (target == nullptr || transport == nullptr || !IsSyncSampleRate(sampleRate))
    return;
  const double n = std::max(sampleCount, 0);
  const double d = FiniteOr(offsetSeconds, 0.0);
  const bool wasPlaying = m_playing;
  m_playing = transport->IsPlaying();
  const double period = sampleRate / kQuarterFramesPerSecond;
  if (m_nextQuarterFrame < 0.0)
  {
    // Brings a negative position into the range from 0 to one period while keeping the rhythm:
    // -500 with a period of 400 becomes -100 and then 300.
    m_nextQuarterFrame = std::fmod(m_nextQuarterFrame, period);
    if (m_nextQuarterFrame < 0.0)
      m_nextQuarterFrame += period;
  }

  const int64_t samplePosition = transport->GetSamplePosition();
  const bool started = m_playing && !wasPlaying;
  // A difference of up to one block from the expected position is not taken as a jump. The test
  // also runs while stopped, so moving the stopped transport further than that sends a full frame.
  const bool located =
      started || std::abs(static_cast<double>(samplePosition) - static_cast<double>(m_expectedSamplePosition)) > n ||
      d != m_lastOffset;

  const double tempo = transport->GetTempo();
  if ((located || tempo != m_lastTempo) && tempo > 0.0 && tempo < kHighestAnnouncedTempo &&
      m_announcements == ETempoAnnouncements::kOn)
  {
    m_lastTempo = tempo;
    AnnounceTempo(*target, tempo);
  }

  const double blockStartTime = FiniteOr(transport->GetTimeInSeconds(), 0.0) + d;
  if (located)
  {
    // Time 0 is still ahead, so its frame is announced now and the quarter frames wait for it. At
    // -0.01 seconds and 48000 Hz they start 480 samples into the future.
    if (blockStartTime < 0.0)
      SendFullFrame(*target, 0.0, -blockStartTime * sampleRate, sampleRate);
    else
    {
      // After a jump during playback the quarter frames keep their spacing, so the full frame is
      // worked out for the moment the next one is due. After a start they begin with the block.
      const double startOffset = wasPlaying ? m_nextQuarterFrame : 0.0;
      SendFullFrame(*target, blockStartTime + startOffset / sampleRate, startOffset, sampleRate);
    }
  }
  if (m_playing)
    SendQuarterFrames(*target, blockStartTime, n, sampleRate);

  const int64_t advance = m_playing ? static_cast<int64_t>(n) : 0;
  // Stops at the largest value, since signed overflow would be undefined. A stopped transport is
  // expected to stay where it is.
  m_expectedSamplePosition = samplePosition <= INT64_MAX - advance ? samplePosition + advance : INT64_MAX;
  m_lastOffset = d;
}

} // namespace Korva::Audio::MIDI
