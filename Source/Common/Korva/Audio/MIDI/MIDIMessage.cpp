/*
 * Decodes and edits short MIDI messages directly in the bytes an event exposes, keeping no state
 * between calls. The data-byte accessors go through ReadByte or WritableByte, which test the
 * pointer, the size and the store limit in one place; the 14-bit values are built from two such
 * bytes. Functions that walk a whole message limit their count with ReadableCount instead.
 * Data-byte setters depend on the stored size, so SetSize has to come before them.
 */
#include "Korva/Audio/MIDI/MIDIMessage.h"

#include <algorithm>
#include <cstring>

namespace Korva::Audio::MIDI {

namespace {

constexpr int kStoreSize = 4;

// The size as a count of bytes that may be read: SetSize stores any value,
// and no function reads past the four bytes of the store.
int ReadableCount(int size)
{
  return std::clamp(size, 0, kStoreSize);
}

// Byte `index` when the event holds data that far, else -1.
int ReadByte(const IConstMIDIEvent& event, int index)
{
  const uint8_t* data = event.GetData();
  if (data == nullptr || event.GetSize() <= index || index >= kStoreSize)
    return -1;
  return data[index];
}

int ReadDataByte(const IConstMIDIEvent& event, int index)
{
  const int value = ReadByte(event, index);
  // The -1 is passed on before masking, since -1 & 0x7F would be 127, a valid data value.
  return value < 0 ? -1 : value & 0x7F;
}

// The writable byte `index` when the event holds data that far, else null.
uint8_t* WritableByte(IMIDIEvent& event, int index)
{
  uint8_t* data = event.GetWritableData();
  if (data == nullptr || event.GetSize() <= index || index >= kStoreSize)
    return nullptr;
  return data + index;
}

// Drops the write silently when the size does not cover the byte, and keeps only seven bits: 200
// is stored as 72.
void WriteDataByte(IMIDIEvent& event, int index, int value)
{
  if (uint8_t* byte = WritableByte(event, index))
    *byte = static_cast<uint8_t>(value & 0x7F);
}

bool HasData(const IConstMIDIEvent& event)
{
  return event.GetData() != nullptr && event.GetSize() > 0;
}

// Expects a status from 0x80 to 0xEF, as GetMessageType ensures, so the default case is reached
// only by 0xE.
int ChannelKind(uint8_t status)
{
  switch (status >> 4)
  {
  case 0x8: return kNoteOff;
  case 0x9: return kNoteOn;
  case 0xA: return kPolyPressure;
  case 0xB: return kControlChange;
  case 0xC: return kProgramChange;
  case 0xD: return kChannelPressure;
  default: return kPitchBend;
  }
}

int SystemKind(uint8_t status)
{
  switch (status)
  {
  case 0xF0: return kSysExStart;
  case 0xF1: return kQuarterFrame;
  case 0xF2: return kSongPosition;
  case 0xF7: return kSysExEnd;
  case 0xF8: return kClock;
  case 0xFA: return kStart;
  case 0xFB: return kContinue;
  case 0xFC: return kStop;
  // Tells GetMessageType to go on and look for a closing 0xF7.
  default: return kUnknown;
  }
}

// Status bytes written for kinds 0 to 14: the high nibble for channel kinds,
// the whole byte for system kinds.
constexpr uint8_t kStatusOfKind[] = {0x80, 0x90, 0xB0, 0xC0, 0xE0, 0xA0, 0xD0, 0xF0,
                                     0xF7, 0xF8, 0xFA, 0xF2, 0xFB, 0xFC, 0xF1};

} // namespace

int GetMessageType(const IConstMIDIEvent& event)
{
  if (!HasData(event))
    return kUnknown;
  const uint8_t* data = event.GetData();
  const uint8_t status = data[0];
  if (status >= 0x80 && status <= 0xEF)
    return ChannelKind(status);
  const int system = SystemKind(status);
  if (system != kUnknown)
    return system;
  // The last piece of a split System Exclusive message starts with a data
  // byte and holds the closing 0xF7 further on.
  const int count = ReadableCount(event.GetSize());
  // Starts at 1 because SystemKind has already tested byte 0: 12 34 F7 ends a System Exclusive
  // message, 12 34 56 stays unknown.
  for (int index = 1; index < count; ++index)
    if (data[index] == 0xF7)
      return kSysExEnd;
  return kUnknown;
}

void SetMessageType(IMIDIEvent& event, int kind)
{
  uint8_t* data = event.GetWritableData();
  // Keeps the table index within 0 to 14; kUnknown has no status byte to write.
  if (data == nullptr || kind < 0 || kind > kQuarterFrame)
    return;
  const uint8_t status = kStatusOfKind[kind];
  // Setting kNoteOn on 0x83 gives 0x93, still channel 4.
  if (kind <= kChannelPressure)
    data[0] = static_cast<uint8_t>(status | (data[0] & 0x0F));
  else
    data[0] = status;
}

int GetChannel(const IConstMIDIEvent& event)
{
  // Without the System Exclusive test, a continuation piece starting with data byte 0x12 would
  // read as channel 3.
  if (!HasData(event) || IsSysExData(event))
    return 0;
  const uint8_t status = event.GetData()[0];
  if (status == 0xF8 || status >= 0xFA)
    return 0;
  return (status & 0x0F) + 1;
}

void SetChannel(IMIDIEvent& event, int channel)
{
  uint8_t* data = event.GetWritableData();
  if (data == nullptr || channel <= 0)
    return;
  data[0] = static_cast<uint8_t>((data[0] & 0xF0) | ((channel - 1) & 0x0F));
}

bool IsSysExData(const IConstMIDIEvent& event)
{
  if (!HasData(event))
    return false;
  const uint8_t* data = event.GetData();
  const int count = ReadableCount(event.GetSize());
  // One other status byte is enough to refuse: 90 3C 40 fails at 0x90, while 3C 40 F7 passes.
  for (int index = 0; index < count; ++index)
    if (data[index] >= 0x80 && data[index] != 0xF0 && data[index] != 0xF7)
      return false;
  return true;
}

// Velocity, pressure of a key and controller value sit in data byte 2 and need a size of at least
// 3; the other accessors here use data byte 1 and need 2.
int GetNoteNumber(const IConstMIDIEvent& event) { return ReadDataByte(event, 1); }
void SetNoteNumber(IMIDIEvent& event, int note) { WriteDataByte(event, 1, note); }
int GetNoteVelocity(const IConstMIDIEvent& event) { return ReadDataByte(event, 2); }
void SetNoteVelocity(IMIDIEvent& event, int velocity) { WriteDataByte(event, 2, velocity); }
int GetPolyPressure(const IConstMIDIEvent& event) { return ReadDataByte(event, 2); }
void SetPolyPressure(IMIDIEvent& event, int pressure) { WriteDataByte(event, 2, pressure); }
int GetControllerNumber(const IConstMIDIEvent& event) { return ReadDataByte(event, 1); }
void SetControllerNumber(IMIDIEvent& event, int controller) { WriteDataByte(event, 1, controller); }
int GetControllerValue(const IConstMIDIEvent& event) { return ReadDataByte(event, 2); }
void SetControllerValue(IMIDIEvent& event, int value) { WriteDataByte(event, 2, value); }
int GetProgramNumber(const IConstMIDIEvent& event) { return ReadDataByte(event, 1); }
void SetProgramNumber(IMIDIEvent& event, int program) { WriteDataByte(event, 1, program); }
int GetChannelPressure(const IConstMIDIEvent& event) { return ReadDataByte(event, 1); }
void SetChannelPressure(IMIDIEvent& event, int pressure) { WriteDataByte(event, 1, pressure); }

int GetPitchBend(const IConstMIDIEvent& event)
{
  const int low = ReadDataByte(event, 1);
  const int high = ReadDataByte(event, 2);
  // A short event reads as the centre because -1 is itself a valid bend.
  if (low < 0 || high < 0)
    return 0;
  return high * 128 + low - 8192;
}

void SetPitchBend(IMIDIEvent& event, int value)
{
  // Testing the last byte first means that a short event is left alone rather than half written.
  if (WritableByte(event, 2) == nullptr)
    return;
  // The low bits need no offset, as 8192 is a multiple of 128. For 1000 the bytes are 104 and 9192
  // / 128 = 71, which read back as 71 * 128 + 104 - 8192 = 1000.
  WriteDataByte(event, 1, value);
  WriteDataByte(event, 2, (value + 8192) / 128);
}

int GetSongPosition(const IConstMIDIEvent& event)
{
  const int low = ReadDataByte(event, 1);
  const int high = ReadDataByte(event, 2);
  if (low < 0 || high < 0)
    return -1;
  return high * 128 + low;
}

void SetSongPosition(IMIDIEvent& event, int position)
{
  if (WritableByte(event, 2) == nullptr)
    return;
  WriteDataByte(event, 1, position);
  // Position 300 is stored as 44 and 2. Bits above the fourteenth are lost, so 16384 wraps to 0.
  WriteDataByte(event, 2, position >> 7);
}

void ClearData(IMIDIEvent& event)
{
  uint8_t* data = event.GetWritableData();
  const int count = ReadableCount(event.GetSize());
  // The size stays as it was, so a cleared event still has data and reads as kUnknown.
  if (data != nullptr && count > 0)
    std::memset(data, 0, std::size_t(count));
}

bool IsSameMessage(const IConstMIDIEvent& a, const IConstMIDIEvent& b)
{
  // Compares the sizes as stored, so 5 and 6 differ although both have four readable bytes.
  if (a.GetSize() != b.GetSize())
    return false;
  const uint8_t* dataA = a.GetData();
  const uint8_t* dataB = b.GetData();
  const int count = ReadableCount(a.GetSize());
  if (count == 0 || dataA == nullptr || dataB == nullptr)
    return true;
  return std::memcmp(dataA, dataB, std::size_t(count)) == 0;
}

void CopyMIDIEvent(const IConstMIDIEvent& source, IMIDIEvent& destination)
{
  const int size = source.GetSize();
  // The size is passed on unclamped; only the byte count below is limited. If either data pointer
  // is null, size and time are still copied and the destination's bytes stay unchanged.
  destination.SetSize(size);
  destination.SetTime(source.GetTime());
  const int count = ReadableCount(size);
  const uint8_t* from = source.GetData();
  uint8_t* to = destination.GetWritableData();
  // Copying an event onto itself needs no move, and memmove allows stores that partly overlap.
  if (count > 0 && from != nullptr && to != nullptr && from != to)
    std::memmove(to, from, std::size_t(count));
}

} // namespace Korva::Audio::MIDI
