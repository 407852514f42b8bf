// The MIDI clock and time code generators driven by whatever a host reports:
// the input is a script of blocks, each with a block length, a tempo, a time
// signature denominator, the play state, an optional locate to any position
// (not-a-number and infinities included) and an optional sync offset. Every
// block's output must be well-formed MIDI that a receiver can follow: events
// inside the block in time order, a bounded number of them, clock messages
// only of the four kinds the clock sends, time code messages of the MIDI 1.0
// layout with fields in range, quarter-frame pieces in order, and codes
// assembled from eight pieces that name a valid time.

#include "FuzzCheck.h"

#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIClockGenerator.h"
#include "Korva/Audio/MIDI/CMTCGenerator.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using namespace Korva::Audio::MIDI;

// Runs the clock and time code generators side by side over a scripted transport and stops on
// output a receiver could not follow. For each block, bytes taken through CReader set the
// transport's public fields, both generators write into their own cleared target, and each target
// is then checked. CheckClock judges a block by itself, while CheckTimeCode carries an
// STimeCodeReader from block to block, because the eight pieces of a code can be spread over
// several. The reader's expected piece therefore has to be forgotten whenever the generators are
// reset.
class CScriptTransport : public Korva::Audio::MIDI::ITransportInfo
{
public:
  double GetTempo() const override { return tempo; }
  int GetTimeSignatureNumerator() const override { return 4; }
  int GetTimeSignatureDenominator() const override { return denominator; }
  bool IsPlaying() const override { return playing; }
  bool IsLooping() const override { return false; }
  bool IsRecording() const override { return false; }
  int64_t GetSamplePosition() const override { return samples; }
  double GetTimeInSeconds() const override { return seconds; }
  double GetQuarterNotePosition() const override { return quarterNotes; }
  double GetBarStartPosition() const override { return 0.0; }
  double GetLoopStart() const override { return 0.0; }
  double GetLoopEnd() const override { return 0.0; }
  int GetSMPTEFrameRate() const override { return 0; }
  double GetSMPTEOffset() const override { return 0.0; }

  double tempo = 120.0;
  int denominator = 4;
  bool playing = false;
  int64_t samples = 0;
  double seconds = 0.0;
  double quarterNotes = 0.0;
};

class CReader
{
public:
  CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool AtEnd() const { return m_offset >= m_size; }
  // Past the end this gives zeros, so a script cut off inside a block still yields a complete one;
  // AtEnd is asked only between blocks.
  uint8_t Byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }
  double Double()
  {
    uint8_t bytes[8] = {};
    for (uint8_t& byte : bytes)
      byte = Byte();
    double value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_offset = 0;
};

// The last rate lies just below the 1000 Hz limit under which both generators must stay silent.
// The modulo that picks a rate has to match the number of entries.
constexpr double kSampleRates[] = {44100.0, 48000.0, 96000.0, 22050.0, 8000.0, 192000.0, 1000.0, 999.0};

void CheckClock(const CBufferMIDITarget& out, int length)
{
  const auto& events = out.GetEvents();
  // At most one event per sample plus three, so a block of no samples may hold three.
  KORVA_FUZZ_CHECK(events.GetCount() <= length + 3);
  double last = 0.0;
  for (int index = 0; index < events.GetCount(); ++index)
  {
    const IConstMIDIEvent& event = *events.GetAt(index);
    const double time = event.GetTime();
    const uint8_t status = event.GetData()[0];
    KORVA_FUZZ_CHECK(event.GetSize() == 3);
    // Clock, Continue, Stop and Song Position; a Start (0xFA) fails.
    KORVA_FUZZ_CHECK(status == 0xF8 || status == 0xFB || status == 0xFC || status == 0xF2);
    // A block of no samples may still carry messages at its start.
    KORVA_FUZZ_CHECK(time >= last && (time < length || time == 0.0));
    if (status == 0xFC || status == 0xF2)
      KORVA_FUZZ_CHECK(time == 0.0);
    if (status == 0xFB)
    {
      // A receiver starts moving on the first clock after Continue, so that clock must follow at
      // the same time and in the same block.
      KORVA_FUZZ_CHECK(index + 1 < events.GetCount());
      KORVA_FUZZ_CHECK(events.GetAt(index + 1)->GetData()[0] == 0xF8);
      KORVA_FUZZ_CHECK(events.GetAt(index + 1)->GetTime() == time);
    }
    last = time;
  }
}

// What a time code receiver keeps between blocks.
struct STimeCodeReader
{
  // The piece expected next, 0 to 7, or -1 when any piece may come.
  int nextPiece = -1;
  int values[8] = {};

  void FullFrame(const uint8_t* bytes, int size)
  {
    KORVA_FUZZ_CHECK(size == 10);
    KORVA_FUZZ_CHECK(bytes[1] == 0x7F && bytes[2] == 0x7F && bytes[3] == 0x01 && bytes[4] == 0x01);
    KORVA_FUZZ_CHECK(bytes[9] == 0xF7);
    // The top three bits hold a zero and rate code 3, 30 frames per second non-drop: 0x61 >> 5 is
    // 3, with hour 1 in the low bits.
    KORVA_FUZZ_CHECK((bytes[5] >> 5) == 3);
    KORVA_FUZZ_CHECK(bytes[6] < 60 && bytes[7] < 60 && bytes[8] < 30);
    // A full frame sets a new position, so the next quarter frame must begin a new code.
    nextPiece = 0;
  }

  void UserBits(const uint8_t* bytes, int size, int& texts)
  {
    KORVA_FUZZ_CHECK(size == 15);
    KORVA_FUZZ_CHECK(bytes[1] == 0x7F && bytes[3] == 0x01 && bytes[4] == 0x02 && bytes[14] == 0xF7);
    char text[4];
    for (int pair = 0; pair < 4; ++pair)
    {
      KORVA_FUZZ_CHECK(bytes[5 + 2 * pair] < 16 && bytes[6 + 2 * pair] < 16);
      // Each character travels as two nibbles, high one first: 4 and 2 give 0x42, 'B'.
      text[pair] = static_cast<char>((bytes[5 + 2 * pair] << 4) | bytes[6 + 2 * pair]);
    }
    static const char kLeads[] = {'@', '=', '.'};
    // Texts come in threes: "@BPM", then '=' and three digits, then '.' and three digits.
    KORVA_FUZZ_CHECK(text[0] == kLeads[texts % 3]);
    if (texts % 3 == 0)
      KORVA_FUZZ_CHECK(std::memcmp(text, "@BPM", 4) == 0);
    else
      for (int digit = 1; digit < 4; ++digit)
        KORVA_FUZZ_CHECK(text[digit] >= '0' && text[digit] <= '9');
    ++texts;
  }

  void QuarterFrame(uint8_t byte)
  {
    const int piece = byte >> 4;
    const int value = byte & 0x0F;
    KORVA_FUZZ_CHECK(piece < 8);
    if (nextPiece >= 0)
      KORVA_FUZZ_CHECK(piece == nextPiece);
    // Odd pieces carry the high bits of a field, so fewer bits may be set: one for frames, two for
    // seconds and minutes, three for the hour and rate.
    static const int kLargest[] = {15, 1, 15, 3, 15, 3, 15, 7};
    KORVA_FUZZ_CHECK(value <= kLargest[piece]);
    if (piece == 7)
      KORVA_FUZZ_CHECK(value >= 6);
    values[piece] = value;
    if (piece == 7 && nextPiece == 7)
    {
      // Low nibble 13 and high bit 1 give 29, the last valid frame.
      KORVA_FUZZ_CHECK((values[0] | (values[1] << 4)) < 30);
      KORVA_FUZZ_CHECK((values[2] | (values[3] << 4)) < 60);
      KORVA_FUZZ_CHECK((values[4] | (values[5] << 4)) < 60);
    }
    nextPiece = (piece + 1) & 7;
  }
};

void CheckTimeCode(const CBufferMIDITarget& out, int length, double sampleRate, STimeCodeReader& reader)
{
  const auto& events = out.GetEvents();
  // A full frame takes three events of up to four bytes and three texts take four each, 15
  // together. Quarter frames run at 120 a second: 4096 samples at 48000 Hz add 10, so the limit is
  // 29.
  KORVA_FUZZ_CHECK(events.GetCount() <= 15 + 3 + static_cast<int>(length * 120.0 / sampleRate) + 1);
  uint8_t message[16];
  int messageSize = 0;
  int texts = 0;
  double last = 0.0;
  for (int index = 0; index < events.GetCount(); ++index)
  {
    const IConstMIDIEvent& event = *events.GetAt(index);
    const double time = event.GetTime();
    KORVA_FUZZ_CHECK(time >= last && (time < length || time == 0.0));
    last = time;
    const int size = event.GetSize();
    KORVA_FUZZ_CHECK(size >= 1 && size <= 4);
    const uint8_t* bytes = event.GetData();
    if (messageSize == 0 && bytes[0] == 0xF1)
    {
      KORVA_FUZZ_CHECK(size == 2);
      reader.QuarterFrame(bytes[1]);
      continue;
    }
    KORVA_FUZZ_CHECK(time == 0.0);
    KORVA_FUZZ_CHECK(messageSize > 0 || bytes[0] == 0xF0);
    KORVA_FUZZ_CHECK(messageSize + size <= 15);
    std::memcpy(message + messageSize, bytes, size_t(size));
    messageSize += size;
    if (message[messageSize - 1] != 0xF7)
    {
      // Only the last part of a split message may be shorter than four bytes.
      KORVA_FUZZ_CHECK(size == 4);
      continue;
    }
    if (message[4] == 0x01)
      reader.FullFrame(message, messageSize);
    else
      reader.UserBits(message, messageSize, texts);
    messageSize = 0;
  }
  KORVA_FUZZ_CHECK(messageSize == 0);
  KORVA_FUZZ_CHECK(texts % 3 == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CReader reader(data, size);
  const double sampleRate = kSampleRates[reader.Byte() % 8];
  CScriptTransport transport;
  CMIDIClockGenerator clock;
  CMTCGenerator timeCode;
  STimeCodeReader timeCodeReader;
  CBufferMIDITarget clockOut(4096 + 8);
  CBufferMIDITarget timeCodeOut(4096);
  double offset = 0.0;
  for (int block = 0; block < 64 && !reader.AtEnd(); ++block)
  {
    const uint8_t flags = reader.Byte();
    // Lengths run from 0 to 4096; 4097 wraps to 0.
    const int length = ((reader.Byte() << 8) | reader.Byte()) % 4097;
    transport.tempo = (flags & 0x04) != 0 ? reader.Double() : reader.Byte() * 1.5;
    // The signed cast lets zero and negative denominators through.
    transport.denominator = static_cast<int8_t>(reader.Byte());
    transport.playing = (flags & 0x01) != 0;
    if ((flags & 0x02) != 0)
    {
      const double position = reader.Double();
      transport.quarterNotes = position;
      transport.seconds = position;
      // Converting a double that does not fit int64_t is undefined, so large and infinite
      // positions go to the limits; not-a-number fails both comparisons and gives INT64_MIN.
      transport.samples = std::isfinite(position) && std::abs(position) < 1e12
                              ? static_cast<int64_t>(position * 48000.0)
                              : (position > 0 ? INT64_MAX : INT64_MIN);
    }
    if ((flags & 0x08) != 0)
      offset = static_cast<int16_t>((reader.Byte() << 8) | reader.Byte()) / 1000.0;
    if ((flags & 0x10) != 0)
    {
      clock.Reset();
      timeCode.Reset();
      timeCodeReader.nextPiece = -1;
    }

    clockOut.Clear();
    timeCodeOut.Clear();
    clock.Process(&clockOut, &transport, length, sampleRate, offset);
    timeCode.Process(&timeCodeOut, &transport, length, sampleRate, offset);
    if (sampleRate < 1000.0)
    {
      KORVA_FUZZ_CHECK(clockOut.GetStoredCount() == 0 && timeCodeOut.GetStoredCount() == 0);
      continue;
    }
    CheckClock(clockOut, length);
    CheckTimeCode(timeCodeOut, length, sampleRate, timeCodeReader);

    if (transport.playing && std::isfinite(transport.quarterNotes))
    {
      // Saturates, since a locate may have left the position at INT64_MAX.
      transport.samples = transport.samples <= INT64_MAX - length ? transport.samples + length : INT64_MAX;
      transport.seconds += length / sampleRate;
      // Advances two quarter notes a second, as at 120 BPM, whatever tempo is reported, so
      // position and tempo can disagree.
      transport.quarterNotes += 2.0 * length / sampleRate;
    }
  }
  return 0;
}
