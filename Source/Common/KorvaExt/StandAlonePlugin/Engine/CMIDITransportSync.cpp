/*
 * Lets incoming MIDI drive the transport, one audio block at a time, and sends the transport out
 * again as MIDI clock and time code. ProcessInput gathers the block's transport, settings and
 * change flags in an SBlock, applies tap tempo, play, record and rewind, then the time code
 * follower and last the clock follower. What must outlast a block (last tap, half-read SysEx,
 * clock count, previous block length) lives in members. Event times are samples within the block;
 * adding the block start makes them comparable across blocks. When both followers are on, time
 * code owns the sample position and the clock owns the beat position.
 */
#include "KorvaExt/StandAlonePlugin/Engine/CMIDITransportSync.h"

#include <cmath>

#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIActionTriggerSetting.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"
#include "Korva/Audio/Plugin/MIDI/MIDIParamMapping.h"
#include "KorvaExt/StandAlonePlugin/Engine/CTransportInfo.h"

namespace KorvaExt::StandAlonePlugin {
using Korva::Audio::MIDI::IConstMIDIEvent;
namespace MIDI = Korva::Audio::MIDI;

namespace {
// A setting's channel of 0 accepts every channel.
bool Matches(const IConstMIDIEvent& event, int channel, int number)
{
  return MIDI::GetMessageType(event) == MIDI::kControlChange &&
         (channel == 0 || MIDI::GetChannel(event) == channel) && MIDI::GetControllerNumber(event) == number;
}

// Where a play or record setting puts its switch for the event (0 to 1),
// read as the plug-in's MIDI input reads the same kinds, so that a note
// learnt for the control moves it; false when the event is not the
// setting's. The 14-bit and NRPN kinds read as their first controller.
bool ControlPosition(const IConstMIDIEvent& event, const Korva::Audio::Plugin::CMIDICCSetting* setting,
                     double& position)
{
  using Setting = Korva::Audio::Plugin::IMIDICCSetting;
  if (setting == nullptr || !setting->IsMIDIEnabled())
    return false;
  if (setting->GetChannel() != 0 && MIDI::GetChannel(event) != setting->GetChannel())
    return false;
  const int type = MIDI::GetMessageType(event);
  const int number = setting->GetNumber();
  // A note-on of velocity 0 is a note end by MIDI convention, so it counts as one here too.
  const bool noteOn = type == MIDI::kNoteOn && MIDI::GetNoteVelocity(event) > 0;
  const bool noteEnd = type == MIDI::kNoteOff || (type == MIDI::kNoteOn && !noteOn);
  const bool ourNote = (noteOn || noteEnd) && MIDI::GetNoteNumber(event) == number;
  switch (setting->GetType())
  {
  // Reacts to the strike alone; the note's end is not a match and leaves the switch where it was.
  // In kNote below, the end does match and moves it to 0.
  case Setting::kVelocity:
    position = MIDI::GetNoteVelocity(event) / 127.0;
    return noteOn && ourNote;
  case Setting::kNoteOnOff:
    position = noteOn ? 1.0 : 0.0;
    return ourNote;
  case Setting::kNote:
    position = noteOn ? MIDI::GetNoteVelocity(event) / 127.0 : 0.0;
    return ourNote;
  case Setting::kPolyTouch:
    position = MIDI::GetPolyPressure(event) / 127.0;
    return type == MIDI::kPolyPressure && event.GetSize() >= 2 && event.GetData()[1] == number;
  case Setting::kChannelTouch:
    position = MIDI::GetChannelPressure(event) / 127.0;
    return type == MIDI::kChannelPressure;
  case Setting::kPitchBend:
    // Shifts the signed bend to 0 to 1: -8192 gives 0 and 8191 gives 1, while the centre, 8192 /
    // 16383, lands just above 0.5.
    position = (MIDI::GetPitchBend(event) + 8192) / 16383.0;
    return type == MIDI::kPitchBend;
  default:
    position = MIDI::GetControllerValue(event) / 127.0;
    return type == MIDI::kControlChange && MIDI::GetControllerNumber(event) == number;
  }
}

// A trigger fires on the kind of message it was set (or learnt) for: a
// controller of its number, or a note-on of its note. A note-on of
// velocity 0 ends the note and must not fire a second time.
bool MatchesSetting(const IConstMIDIEvent& event, const Korva::Audio::Plugin::CMIDIActionTriggerSetting* trigger)
{
  if (trigger == nullptr || !trigger->IsMIDIEnabled())
    return false;
  if (trigger->GetType() != Korva::Audio::Plugin::IMIDIActionTriggerSetting::kNoteOn)
    return Matches(event, trigger->GetChannel(), trigger->GetNumber());
  return MIDI::GetMessageType(event) == MIDI::kNoteOn &&
         (trigger->GetChannel() == 0 || MIDI::GetChannel(event) == trigger->GetChannel()) &&
         MIDI::GetNoteNumber(event) == trigger->GetNumber() && MIDI::GetNoteVelocity(event) > 0;
}

// Three ASCII digits as a number, or -1.
int ThreeDigits(const uint8_t* digits)
{
  // "120" builds up as 1, 12, 120. The first character that is no digit ends it, so the result is
  // -1 or 0 to 999.
  int value = 0;
  for (int at = 0; at < 3; ++at)
  {
    if (digits[at] < '0' || digits[at] > '9')
      return -1;
    value = value * 10 + (digits[at] - '0');
  }
  return value;
}

// A piece of a split SysEx message made only of data bytes.
bool IsSysExDataPiece(const IConstMIDIEvent& event)
{
  return MIDI::GetMessageType(event) == MIDI::kUnknown && event.GetSize() > 0 && MIDI::IsSysExData(event);
}

// The two rate bits of a time code hour byte; the mask keeps the index inside the table.
double FrameRateOfBits(int bits)
{
  constexpr double kRates[] = {24.0, 25.0, 29.97, 30.0};
  return kRates[bits & 3];
}
} // namespace

CMIDITransportSync::CMIDITransportSync()
    : m_switchInfo(Korva::DataModel::Objects::kBoolean, "Switch", nullptr, nullptr, nullptr, 0.0, 1.0, 0.0)
{}

// The estimate may stay: with no last tap, the next tap clears it and just starts a new series.
void CMIDITransportSync::ResetTapTempo()
{
  m_tap.lastTap = 0.0;
  m_tap.hasLastTap = false;
}

void CMIDITransportSync::ResetMTCFollower(bool clearBlockLength)
{
  // Not a real frame rate, but a non-zero one, as the rate is a divisor; a full-frame message
  // brings the real one.
  m_mtc.frameRate = 1.0;
  m_mtc.position = 0.0;
  m_mtc.parseState = 0;
  m_mtc.armed = false;
  m_mtc.running = false;
  m_mtc.lastQuarterFrame = 0.0;
  m_mtc.offset = 0;
  // Optional because the length is shared: CarriedOffset uses it for the clock follower as well.
  if (clearBlockLength)
    m_previousBlockLength = 0;
}

void CMIDITransportSync::ResetClockFollower()
{
  m_clock.hasLastClock = false;
  m_clock.lastClock = 0.0;
  m_clock.intervalCount = 0;
  m_clock.startPending = false;
  m_clock.running = false;
  m_clock.recountPending = false;
  // -1 means the place in the song is unknown, and PlaceFromClock then leaves the transport alone.
  // Start, a song position or a recount sets it.
  m_clock.count = -1;
  m_clock.offset = 0;
}

void CMIDITransportSync::ResetSenders()
{
  m_clockSender.Reset();
  m_mtcSender.Reset();
}

void CMIDITransportSync::SetPlaying(SBlock& block, bool playing) const
{
  // Followers may ask for the state that already holds; leaving here keeps the change flags for
  // real changes and keeps recordOnPlay from overriding a recording that was switched separately.
  if (block.transport.playing == playing)
    return;
  block.transport.playing = playing;
  block.changes.playing = true;
  if (block.settings.recordOnPlay && block.transport.recording != playing)
  {
    block.transport.recording = playing;
    block.changes.recording = true;
  }
}

// Unlike SetPlaying, this flags a change even when the tempo is the same.
void CMIDITransportSync::SetTempo(SBlock& block, double tempo) const
{
  block.transport.tempo = tempo;
  block.changes.tempo = true;
}

int CMIDITransportSync::CarriedOffset(const IConstMIDIEvent& event) const
{
  // An event on port -2 is counted from the start of the previous block, so positions worked out
  // from it must be moved on by that block's length.
  return event.GetPort() == -2 ? m_previousBlockLength : 0;
}

SMIDISyncChanges CMIDITransportSync::ProcessInput(CTransportInfo& transport, const SMIDISyncSettings& settings,
                                                  double blockTime,
                                                  const Korva::Containers::IConstVector<IConstMIDIEvent>& events,
                                                  int frames)
{
  // The block time comes in seconds and is kept in samples, the unit of the event times.
  SBlock block{transport, settings, blockTime * settings.sampleRate, {}};
  const int count = events.GetCount();
  // Each control gets a pass of its own over the events, so the order between controls is fixed: a
  // rewind takes effect after play and record, wherever it stands in the block.
  for (int index = 0; index < count; ++index)
    if (MatchesSetting(*events.GetAt(index), settings.tapTempo))
      TapTempo(block, *events.GetAt(index));
  double position = 0.0;
  for (int index = 0; index < count; ++index)
    if (ControlPosition(*events.GetAt(index), settings.playControl, position))
      PlayControl(block, position);
  for (int index = 0; index < count; ++index)
    if (ControlPosition(*events.GetAt(index), settings.recordControl, position))
      RecordControl(block, position);
  for (int index = 0; index < count; ++index)
    if (MatchesSetting(*events.GetAt(index), settings.rewind))
    {
      // Moves the position alone: playing goes on, and no change flag is set.
      transport.samplePosition = 0;
      transport.beatPosition = 0.0;
    }
  if (settings.mtcFollow)
  {
    // Two quarter-frame periods of silence: the time code stopped.
    if (m_mtc.running && block.blockStart - m_mtc.lastQuarterFrame >= settings.sampleRate / (2.0 * m_mtc.frameRate))
    {
      m_mtc.running = false;
      SetPlaying(block, false);
    }
    for (int index = 0; index < count; ++index)
      FollowMTC(block, *events.GetAt(index));
  }
  if (settings.clockFollow)
    for (int index = 0; index < count; ++index)
      FollowClock(block, *events.GetAt(index));
  // Comes last, since CarriedOffset needs the length of the block before this one while the events
  // are handled.
  m_previousBlockLength = frames;
  return block.changes;
}

void CMIDITransportSync::TapTempo(SBlock& block, const IConstMIDIEvent& event)
{
  const double rate = block.settings.sampleRate;
  const double tap = event.GetTime() + block.blockStart;
  const double gap = tap - m_tap.lastTap;
  // Gaps between 0.1 and 4 seconds count, which is 15 to 600 BPM. A gap outside them clears the
  // estimate and makes this tap the first of a new series.
  if (m_tap.hasLastTap && gap > 0.1 * rate && gap < 4.0 * rate)
  {
    double bpm = rate * 60.0 / gap;
    // A tap within 10% of the estimate moves it halfway, a larger jump replaces it. At 48000 Hz a
    // gap of 24000 samples gives 120; a next gap of 23000 reads as 125.22, so the estimate becomes
    // 122.61 and the tempo 122.6. The estimate itself stays unrounded, so rounding does not add
    // up.
    if (m_tap.estimate != 0.0 && std::fabs(bpm - m_tap.estimate) / m_tap.estimate < 0.1)
      bpm = m_tap.estimate + (bpm - m_tap.estimate) * 0.5;
    m_tap.estimate = bpm;
    SetTempo(block, std::round(bpm * 10.0) * 0.1);
  }
  else
  {
    m_tap.estimate = 0.0;
  }
  m_tap.lastTap = tap;
  m_tap.hasLastTap = true;
}

void CMIDITransportSync::PlayControl(SBlock& block, double normalized) const
{
  // The setting's own mapping is applied before the switch point, so the raw controller value does
  // not decide alone. Exactly 0.5 is off.
  const double mapped = Korva::Audio::Plugin::NormalizedToParamValue(m_switchInfo, *block.settings.playControl, normalized);
  SetPlaying(block, mapped > 0.5);
}

void CMIDITransportSync::RecordControl(SBlock& block, double normalized) const
{
  const double mapped =
      Korva::Audio::Plugin::NormalizedToParamValue(m_switchInfo, *block.settings.recordControl, normalized);
  const bool recording = mapped > 0.5;
  if (block.transport.recording != recording)
  {
    block.transport.recording = recording;
    block.changes.recording = true;
  }
}

// SysEx arrives in pieces, and parseState tells which piece is due. A full-frame message comes as
// F0 7F 7F 01, then 01 hh mm ss, then ff F7: the start sets state 1, the data piece state 2, and
// the end acts on it. Data pieces shorter than four bytes are passed over, as MTCSysExData reads
// up to four.
void CMIDITransportSync::FollowMTC(SBlock& block, const IConstMIDIEvent& event)
{
  const uint8_t* data = event.GetData();
  const int kind = MIDI::GetMessageType(event);
  if (kind == MIDI::kSysExStart)
  {
    if (event.GetSize() >= 4 && data[0] == 0xF0 && data[1] == 0x7F && data[2] == 0x7F && data[3] == 0x01)
      m_mtc.parseState = 1;
  }
  else if (IsSysExDataPiece(event))
  {
    if (event.GetSize() >= 4 && m_mtc.parseState > 0)
      MTCSysExData(event, block.settings.sampleRate);
  }
  else if (kind == MIDI::kSysExEnd)
  {
    MTCSysExEnd(block, event);
  }
  else if (kind == MIDI::kQuarterFrame)
  {
    MTCQuarterFrame(block, event);
  }
}

void CMIDITransportSync::MTCSysExData(const IConstMIDIEvent& event, double sampleRate)
{
  const uint8_t* data = event.GetData();
  if (m_mtc.parseState == 1)
  {
    m_mtc.kind = data[0];
    if (m_mtc.kind == 1)
    {
      // The hour byte carries the rate in bits 5 and 6 and the hour below them: 0x61 is 30 frames
      // a second and hour 1. The position is in samples and still lacks the frames, which come
      // with the end piece.
      m_mtc.frameRate = FrameRateOfBits(data[1] >> 5);
      m_mtc.position = ((data[1] & 0x1F) * 3600.0 + data[2] * 60.0 + data[3]) * sampleRate;
      m_mtc.parseState = 2;
    }
    else if (m_mtc.kind == 2)
    {
      // User bits travel as one nibble per byte, high nibble first, so 4 and 0 make '@' (0x40).
      // Characters straddle the pieces: the low half of user[1] opens the next piece, and that of
      // user[3] the end piece.
      m_mtc.user[0] = static_cast<uint8_t>((data[1] << 4) | (data[2] & 0x0F));
      m_mtc.user[1] = static_cast<uint8_t>(data[3] << 4);
      m_mtc.parseState = 2;
    }
  }
  else if (m_mtc.parseState == 2 && m_mtc.kind == 2)
  {
    m_mtc.user[1] = static_cast<uint8_t>(m_mtc.user[1] | (data[0] & 0x0F));
    m_mtc.user[2] = static_cast<uint8_t>((data[1] << 4) | (data[2] & 0x0F));
    m_mtc.user[3] = static_cast<uint8_t>(data[3] << 4);
    m_mtc.parseState = 3;
  }
  else
  {
    // A piece that fits no expected step drops the message; the end piece then finds no matching
    // state.
    m_mtc.parseState = 0;
  }
}

void CMIDITransportSync::MTCSysExEnd(SBlock& block, const IConstMIDIEvent& event)
{
  const uint8_t* data = event.GetData();
  if (m_mtc.kind == 2 && m_mtc.parseState == 3)
  {
    m_mtc.user[3] = static_cast<uint8_t>(m_mtc.user[3] | (data[0] & 0x0F));
    MTCUserBitsEnd(block);
  }
  else if (m_mtc.kind == 1 && m_mtc.parseState == 2 && event.GetSize() >= 2)
  {
    // A full frame is a jump, not a running clock: playback stops, the transport is placed, and
    // the next quarter frame starts it. The frames complete the position, so frame 12 at 24 frames
    // a second and 48000 Hz adds 24000 samples.
    SetPlaying(block, false);
    m_mtc.position += data[0] * block.settings.sampleRate / m_mtc.frameRate;
    m_mtc.running = false;
    m_mtc.armed = true;
    // The run of quarter frames starts afresh, with piece 0 as the one expected next.
    m_mtc.lastPiece = -1;
    m_mtc.offset = CarriedOffset(event);
    LocateFromMTC(block, static_cast<int64_t>(std::llround(m_mtc.position)) + m_mtc.offset);
  }
  // The end closes the message whether or not it was used, so no state leaks into the next one.
  m_mtc.parseState = 0;
}

// A tempo is spread over three messages of four characters: "@BPM", "=120", ".500" make 120.5.
// tempoState counts them, and text out of turn starts the sequence over.
void CMIDITransportSync::MTCUserBitsEnd(SBlock& block)
{
  const uint8_t* user = m_mtc.user;
  if (user[0] == '@' && user[1] == 'B' && user[2] == 'P' && user[3] == 'M')
  {
    m_mtc.tempoState = 1;
    return;
  }
  const int digits = ThreeDigits(user + 1);
  if (m_mtc.tempoState == 1 && user[0] == '=' && digits >= 0)
  {
    m_mtc.tempoInteger = digits;
    m_mtc.tempoState = 2;
  }
  else if (m_mtc.tempoState == 2 && user[0] == '.' && digits >= 0)
  {
    const double tempo = m_mtc.tempoInteger + digits * 0.001;
    m_mtc.tempoState = 0;
    // A tempo of 0 would stop the beats without stopping the transport.
    if (tempo <= 0.0)
      return;
    m_mtc.tempoInteger = tempo;
    // The clock follower goes on from this tempo, so its smoothing starts here, and intervals
    // collected at the old tempo are thrown away.
    if (block.settings.clockFollow)
    {
      m_clock.estimate = tempo;
      m_clock.intervalCount = 0;
    }
    SetTempo(block, tempo);
  }
  else
  {
    m_mtc.tempoState = 0;
  }
}

void CMIDITransportSync::LocateFromMTC(SBlock& block, int64_t position) const
{
  CTransportInfo& transport = block.transport;
  transport.samplePosition = position;
  // With the clock followed too, the beat position is the clock's to set, and writing it here
  // would pull the two apart.
  if (block.settings.clockFollow)
    return;
  // Without a sample rate frames cannot be turned into beats; only position 0 has a known answer.
  if (transport.sampleRate != 0.0)
    transport.beatPosition = transport.BeatsOfFrames(static_cast<double>(position));
  else if (position == 0)
    transport.beatPosition = 0.0;
}

void CMIDITransportSync::MTCQuarterFrame(SBlock& block, const IConstMIDIEvent& event)
{
  const int piece = event.GetSize() >= 2 ? (event.GetData()[1] >> 4) & 7 : 0;
  const double time = event.GetTime();
  // Piece 7 is stored as -1, so that piece 0 after it passes the same "last plus one" test as the
  // others.
  const int recorded = piece == 7 ? -1 : piece;
  if (!m_mtc.armed)
  {
    if (m_mtc.lastPiece + 1 == piece)
    {
      // Pieces in sequence advance the position by a quarter frame, 480 samples at 48000 Hz and 25
      // frames a second. The transport is not touched, as it runs on its own once started.
      m_mtc.position += block.settings.sampleRate / (4.0 * m_mtc.frameRate);
    }
    else
    {
      // A gap in the sequence makes the count worthless, so it is taken again from the transport
      // at this event's time, and the clock follower is told to recount as well.
      m_mtc.position = static_cast<double>(block.transport.samplePosition) + time - m_mtc.offset;
      if (block.settings.clockFollow)
        m_clock.recountPending = true;
    }
    m_mtc.lastPiece = recorded;
    m_mtc.lastQuarterFrame = time + block.blockStart;
    return;
  }
  m_mtc.lastPiece = recorded;
  m_mtc.armed = false;
  m_mtc.running = true;
  m_mtc.offset = CarriedOffset(event);
  // The transport's position belongs to the block start, not to the event. With time code at 96000
  // and the event 100 samples into the block, it is set to 95900 and reaches 96000 right on the
  // event.
  LocateFromMTC(block, static_cast<int64_t>(std::llround(m_mtc.position - time)) + m_mtc.offset);
  SetPlaying(block, true);
  m_mtc.lastQuarterFrame = time + block.blockStart;
}

void CMIDITransportSync::FollowClock(SBlock& block, const IConstMIDIEvent& event)
{
  switch (MIDI::GetMessageType(event))
  {
  case MIDI::kStart:
    // Start does not play yet: the next clock is the first beat, and ClockTick starts the
    // transport there. Continue below does the same but keeps the count.
    m_clock.startPending = true;
    m_clock.count = 0;
    m_clock.recountPending = false;
    break;
  case MIDI::kContinue:
    m_clock.startPending = true;
    break;
  case MIDI::kStop:
    m_clock.startPending = false;
    m_clock.running = false;
    SetPlaying(block, false);
    break;
  case MIDI::kSongPosition:
    // A new place is taken only while the clock is stopped; during a run the count leads.
    if (m_clock.running)
      break;
    {
      const int position = MIDI::GetSongPosition(event);
      // Song position counts sixteenths, six clocks each: 16 gives 96 clocks, or four quarter
      // notes.
      m_clock.count = position >= 0 ? static_cast<int64_t>(position) * 6 : -1;
    }
    m_clock.recountPending = false;
    m_clock.offset = CarriedOffset(event);
    PlaceFromClock(block, event.GetTime(), true);
    break;
  case MIDI::kClock:
    ClockTick(block, event);
    break;
  default:
    break;
  }
}

void CMIDITransportSync::ClockTick(SBlock& block, const IConstMIDIEvent& event)
{
  CTransportInfo& transport = block.transport;
  const double eventTime = event.GetTime();
  if (m_clock.recountPending)
  {
    // The beat position is at the block start; the clock's time and the
    // carried-over offset are samples, so both become beats first.
    const int denominator = transport.denominator;
    // 24 clocks make a quarter note, so a beat has 24 clocks in x/4 and 12 in x/8.
    const double clocksPerBeat = denominator != 0 ? 96.0 / denominator : 24.0;
    const double beat = transport.beatPosition + transport.BeatsOfFrames(eventTime - m_clock.offset);
    // Makes the branch below start the tempo measurement over, too.
    m_clock.hasLastClock = false;
    m_clock.count = static_cast<int64_t>(std::llround(beat * clocksPerBeat));
    m_clock.recountPending = false;
  }
  const double tick = eventTime + block.blockStart;
  if (m_clock.hasLastClock)
  {
    // Two clocks at the same time give no interval; a zero length would distort the mean.
    if (tick != m_clock.lastClock && m_clock.intervalCount < kClockIntervals)
      m_clock.intervals[m_clock.intervalCount++] = tick - m_clock.lastClock;
    if (m_clock.intervalCount >= kClockIntervals)
      MeasureClockTempo(block);
  }
  else
  {
    m_clock.estimate = 0.0;
    m_clock.intervalCount = 0;
  }
  m_clock.lastClock = tick;
  m_clock.hasLastClock = true;
  if (m_clock.startPending)
  {
    // Start or Continue takes effect at this clock. The transport is placed before SetPlaying, so
    // playback begins at the right spot.
    m_clock.startPending = false;
    m_clock.running = true;
    m_clock.offset = CarriedOffset(event);
    PlaceFromClock(block, eventTime, true);
    if (block.settings.mtcFollow)
    {
      // With time code followed as well, the clock may start playback only when time code is
      // running and the transport stands still. The sample position is then the last quarter
      // frame's plus the time since: 96000 and 1000 samples ago give 97000.
      if (!m_mtc.armed && !transport.playing && m_mtc.running)
      {
        transport.samplePosition =
            static_cast<int64_t>(std::llround(block.blockStart - m_mtc.lastQuarterFrame + m_mtc.position)) +
            m_mtc.offset;
        SetPlaying(block, true);
      }
    }
    else
    {
      SetPlaying(block, true);
    }
  }
  if (m_clock.running)
  {
    // Placed before counting, because the count is this clock's own number: the first one after
    // Start is 0 and lands on beat 0. The sample position is left alone so that it does not jump
    // with the jitter of the clocks.
    PlaceFromClock(block, eventTime, false);
    ++m_clock.count;
  }
}

void CMIDITransportSync::MeasureClockTempo(SBlock& block)
{
  double sum = 0.0;
  for (double interval : m_clock.intervals)
    sum += interval;
  const double mean = sum / kClockIntervals;
  double spread = 0.0;
  for (double interval : m_clock.intervals)
    spread += (interval - mean) * (interval - mean);
  const double deviation = std::sqrt(spread / kClockIntervals);
  double kept = 0.0;
  int keptCount = 0;
  // Stragglers beyond four deviations are left out of the mean. The comparison includes equality,
  // since perfectly even clocks have a deviation of 0 and must still count.
  for (double interval : m_clock.intervals)
    if (std::fabs(interval - mean) <= 4.0 * deviation)
    {
      kept += interval;
      ++keptCount;
    }
  // Emptied before the early return, so each measurement works on a fresh set of intervals.
  m_clock.intervalCount = 0;
  if (keptCount == 0 || kept <= 0.0)
    return;
  const double clockLength = kept / keptCount;
  // Beats are notes of the denominator: 1000 samples per clock at 48000 Hz is 120 in x/4 and 240
  // in x/8.
  double bpm = block.transport.denominator * block.settings.sampleRate * 60.0 * 0.25 / (clockLength * 24.0);
  // Within 8% the estimate moves just 5% of the way, which evens out jitter: 120 and a measured
  // 122 give 120.1. A larger step is taken as a new tempo at once.
  if (m_clock.estimate != 0.0 && std::fabs(bpm - m_clock.estimate) / m_clock.estimate < 0.08)
    bpm = m_clock.estimate + (bpm - m_clock.estimate) * 0.05;
  m_clock.estimate = bpm;
  SetTempo(block, std::round(bpm * 100.0) * 0.01);
}

void CMIDITransportSync::PlaceFromClock(SBlock& block, double eventTime, bool withSamplePosition) const
{
  CTransportInfo& transport = block.transport;
  if (m_clock.count < 0 || transport.sampleRate <= 0.0)
    return;
  // The clock counts quarter notes (24 each); the stretch from the block
  // start to the clock is already in beats.
  const double beatsPerQuarter = transport.denominator != 0 ? transport.denominator / 4.0 : 1.0;
  // Gives the beat at the block start by going back from the clock to it. Clock 48 is beat 2 in
  // 4/4 and beat 4 in 6/8, less the beats of the samples before the event.
  transport.beatPosition = static_cast<double>(m_clock.count) / 24.0 * beatsPerQuarter +
                           transport.BeatsOfFrames(m_clock.offset - eventTime);
  // Time code owns the sample position while it is followed, and a tempo of 0 could not be divided
  // by. Beat 2 at 120 BPM and 48000 Hz is sample 48000.
  if (withSamplePosition && transport.tempo != 0.0 && !block.settings.mtcFollow)
    transport.samplePosition =
        static_cast<int64_t>(std::llround(transport.sampleRate * 60.0 * transport.beatPosition / transport.tempo));
}

void CMIDITransportSync::ProcessOutput(const CTransportInfo& transport, Korva::Audio::MIDI::IMIDITarget& output,
                                       int frames, bool sendClock, bool sendMTC)
{
  // The senders keep their own state from block to block; ResetSenders clears it. They read the
  // transport and do not change it.
  if (sendClock)
    m_clockSender.Process(&output, &transport, frames, transport.sampleRate);
  if (sendMTC)
    m_mtcSender.Process(&output, &transport, frames, transport.sampleRate);
}
} // namespace KorvaExt::StandAlonePlugin
