// The MIDI payload of network messages: a binary data object read by the
// MIDI data serializer. Whatever the reader accepts holds no more events
// than whole records in its block, and writes back a payload that reads back
// to the same events and writes the same bytes again.

#include "FuzzCheck.h"

#include "Korva/Audio/MIDI/CMIDIDataSerializer.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Korva::Audio::MIDI::CBufferMIDITarget;
using Korva::Audio::MIDI::CMIDIDataSerializer;
using Korva::Audio::MIDI::IConstMIDIEvent;
using Korva::Serialization::CMemDataObject;

bool SameEvents(CBufferMIDITarget& a, CBufferMIDITarget& b)
{
  const auto& left = a.GetWritableEvents();
  const auto& right = b.GetWritableEvents();
  if (left.GetCount() != right.GetCount())
    return false;
  for (int index = 0; index < left.GetCount(); ++index)
  {
    const IConstMIDIEvent& x = *left.GetAt(index);
    const IConstMIDIEvent& y = *right.GetAt(index);
    const double tx = x.GetTime();
    const double ty = y.GetTime();
    if (x.GetSize() != y.GetSize() || x.GetPort() != y.GetPort() || std::memcmp(x.GetData(), y.GetData(), 4) != 0 ||
        std::memcmp(&tx, &ty, sizeof tx) != 0)
      return false;
  }
  return true;
}

std::vector<uint8_t> EventsBlock(const CMemDataObject& object)
{
  void* data = nullptr;
  uint64_t size = 0;
  if (!object.ReadData("events", data, size))
    return {};
  std::vector<uint8_t> block(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  delete[] static_cast<uint8_t*>(data);
  return block;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CMemDataObject input;
  uint64_t consumed = size;
  if (!input.ReadBinary(data, consumed))
    return 0;

  CBufferMIDITarget read(16);
  const bool accepted = CMIDIDataSerializer(read).DeSerializeFrom(input);
  KORVA_FUZZ_CHECK(uint64_t(read.GetStoredCount()) * CMIDIDataSerializer::kRecordSize <= size);
  if (!accepted)
  {
    KORVA_FUZZ_CHECK(read.GetStoredCount() == 0);
    return 0;
  }

  CMemDataObject written;
  KORVA_FUZZ_CHECK(CMIDIDataSerializer(read).SerializeTo(written));
  CBufferMIDITarget again(0);
  KORVA_FUZZ_CHECK(CMIDIDataSerializer(again).DeSerializeFrom(written));
  KORVA_FUZZ_CHECK(SameEvents(read, again));

  CMemDataObject rewritten;
  KORVA_FUZZ_CHECK(CMIDIDataSerializer(again).SerializeTo(rewritten));
  KORVA_FUZZ_CHECK(EventsBlock(written) == EventsBlock(rewritten));
  return 0;
}
