#include "Korva/Audio/MIDI/CMIDIClockGenerator.h"

#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Korva/Audio/MIDI/MIDISyncInput.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::MIDI {

namespace {

constexpr double kClocksPerQuarterNote = 24.0;
// A position further than this from the expected one is a jump.
constexpr double kJumpQuarterNotes = 0.05;
// An offset change smaller than this (seconds) keeps the song position.
constexpr double kOffsetTolerance = 0.001;

// Quarter notes per minute: the tempo counts beats of the denominator's note.
// Faster than one clock per sample is held there, so a block never holds
// more clocks than samples.
double GetQuarterNoteTempo(const ITransportInfo& transport, double sampleRate)
{
  double tempo = FiniteOr(transport.GetTempo(), 0.0);
  const int denominator = transport.GetTimeSignatureDenominator();
  if (denominator != 0)
    tempo = tempo * 4.0 / denominator;
  const double fastest = 60.0 * sampleRate / kClocksPerQuarterNote;
  return std::clamp(FiniteOr(tempo, 0.0), 0.0, fastest);
}

// Song position pointers count sixteenth notes in 14 bits. A position past
// their end is sent as the last one they can name: wrapping it would send
// the receiver back towards the start of the song.
int ToSongPositionBits(double sixteenths)
{
  constexpr double kLastSongPosition = 0x3FFF;
  return static_cast<int>(std::clamp(sixteenths, 0.0, kLastSongPosition));
}

} // namespace

void CMIDIClockGenerator::Reset()
{
  *this = CMIDIClockGenerator();
}

void CMIDIClockGenerator::Emit(IMIDITarget& target, int kind, double time)
{
  SetMessageType(m_event, kind);
  m_event.SetTime(time);
  target.AddEvent(m_event);
}

void CMIDIClockGenerator::Process(IMIDITarget* target, const ITransportInfo* transport, int sampleCount,
                                  double sampleRate, double offsetSeconds)
{
  if (target == nullptr || transport == nullptr || !IsSyncSampleRate(sampleRate))
    return;
  const double n = std::max(sampleCount, 0);
  const double d = FiniteOr(offsetSeconds, 0.0);
  const double tempo = GetQuarterNoteTempo(*transport, sampleRate);
  if (m_lastTempo == 0.0)
    m_lastTempo = tempo;
  const bool wasPlaying = m_playing;
  m_playing = transport->IsPlaying();
  const double samplesPerMinute = 60.0 * sampleRate;
  const double step = tempo != 0.0 ? samplesPerMinute / (kClocksPerQuarterNote * tempo) : 2.5 * sampleRate;
  const double position = FiniteOr(transport->GetQuarterNotePosition(), 0.0);

  const bool jumped = std::abs(position - m_expectedPosition) > kJumpQuarterNotes;
  if (tempo != 0.0 && tempo != m_lastTempo)
  {
    // The next clock moves to where the new tempo reaches the position the
    // old tempo would have clocked. Across a jump there is no such position:
    // carrying it would hold the clocks back for the whole jump.
    if (!jumped)
    {
      const double oldClockPosition = m_expectedPosition + m_lastTempo * m_nextClock / samplesPerMinute;
      const double newClockPosition = position + tempo * m_nextClock / samplesPerMinute;
      m_nextClock += (oldClockPosition - newClockPosition) * samplesPerMinute / tempo;
    }
    m_lastTempo = tempo;
  }
  if (m_nextClock < 0.0)
  {
    // As many whole steps as it takes, in one go (a slower tempo can carry
    // the phase back by many).
    m_nextClock = std::fmod(m_nextClock, step);
    if (m_nextClock < 0.0)
      m_nextClock += step;
  }

  const double offsetInQuarterNotes = tempo * d / 60.0;
  const bool offsetMoved =
      tempo != 0.0 && std::abs(m_lastOffsetInQuarterNotes - offsetInQuarterNotes) * 60.0 / tempo > kOffsetTolerance;
  const bool stopped = wasPlaying && !m_playing;
  const bool started = m_playing && !wasPlaying;
  const bool offsetChanged = d != m_lastOffset;

  if (jumped || stopped || offsetChanged || offsetMoved)
  {
    Emit(*target, kStop, 0.0);
    m_continueCountdown = 0;
  }
  if (offsetChanged || jumped || started || offsetMoved)
    Resynchronise(*target, position, tempo, sampleRate, d, offsetInQuarterNotes, wasPlaying);

  while (m_nextClock < n)
  {
    if (m_continueCountdown > 0 && --m_continueCountdown == 0)
      Emit(*target, kContinue, m_nextClock);
    Emit(*target, kClock, m_nextClock);
    m_nextClock += step;
  }
  m_nextClock -= n;
  // A stopped transport stays where it is; expecting it to move would take
  // every long enough stopped block for a jump.
  m_expectedPosition = m_playing ? position + tempo * n / samplesPerMinute : position;
}

void CMIDIClockGenerator::Resynchronise(IMIDITarget& target, double position, double tempo, double sampleRate,
                                        double offsetSeconds, double offsetInQuarterNotes, bool wasPlaying)
{
  if (!wasPlaying)
    m_nextClock = 0.0;
  double songPosition = position + offsetInQuarterNotes;
  if (m_playing)
    songPosition += tempo * m_nextClock / (60.0 * sampleRate);
  double sixteenths = std::ceil(4.0 * songPosition - 0.01);
  if (!(sixteenths >= 1.0))
    sixteenths = 0.0;
  SetMessageType(m_event, kSongPosition);
  SetSongPosition(m_event, ToSongPositionBits(sixteenths));
  m_event.SetTime(0.0);
  target.AddEvent(m_event);
  if (m_playing)
  {
    m_continueCountdown = 1;
    // Clocks of the song position still ahead of the transport wait for it.
    if (tempo != 0.0)
      m_nextClock += std::max(6.0 * sixteenths - kClocksPerQuarterNote * songPosition, 0.0) * 2.5 * sampleRate / tempo;
  }
  m_lastOffset = offsetSeconds;
  m_lastOffsetInQuarterNotes = offsetInQuarterNotes;
}

} // namespace Korva::Audio::MIDI
