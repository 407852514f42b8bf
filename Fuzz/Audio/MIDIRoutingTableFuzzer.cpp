// The saved form of the MIDI routing table, as presets and network state
// carry it: an XML document (input starting with '<') or a binary data object,
// read by the table. Whatever the table reads
// keeps its rules (every field valid, sorted, no duplicates, no more entries
// than the input can hold), and what it writes back reads back to an equal
// table that writes the same bytes again.

#include "FuzzCheck.h"

#include "Korva/Audio/MIDI/CMIDIRoutingTable.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using Korva::Audio::MIDI::CMIDIRoutingTable;
using Korva::Serialization::CMemDataObject;
using Korva::Serialization::CXmlDataObject;

std::vector<uint8_t> Blob(const CMIDIRoutingTable& table)
{
  CMemDataObject object;
  table.SerializeTo(object);
  std::vector<uint8_t> bytes(object.GetBinarySize());
  uint64_t written = 0;
  KORVA_FUZZ_CHECK(object.WriteBinary(bytes.data(), written));
  bytes.resize(written);
  return bytes;
}

bool KeepsTheRules(const CMIDIRoutingTable& table)
{
  const auto& connections = table.GetConnections();
  for (const auto& connection : connections)
    if (!connection.IsValid())
      return false;
  return std::adjacent_find(connections.begin(), connections.end(),
                            [](const auto& a, const auto& b) { return !(a < b); }) == connections.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // Read over a table that already holds connections, as a preset load does.
  CMIDIRoutingTable table;
  for (int slot = 0; slot < 4; ++slot)
    table.AddConnection(CMIDIRoutingTable::MIDIConnection(0, 0, 1, slot));
  if (size > 0 && data[0] == '<')
  {
    CXmlDataObject input;
    if (!input.LoadFromString(reinterpret_cast<const char*>(data), size))
      return 0;
    table.DeSerializeFrom(input);
  }
  else
  {
    CMemDataObject input;
    uint64_t consumed = size;
    if (!input.ReadBinary(data, consumed))
      return 0;
    table.DeSerializeFrom(input);
  }
  KORVA_FUZZ_CHECK(KeepsTheRules(table));
  // Each stored entry takes more than 16 bytes of input.
  KORVA_FUZZ_CHECK(uint64_t(table.GetCount()) <= 4 + size / 16);

  const std::vector<uint8_t> written = Blob(table);
  CMemDataObject reread;
  uint64_t length = written.size();
  KORVA_FUZZ_CHECK(reread.ReadBinary(written.data(), length));
  CMIDIRoutingTable again;
  KORVA_FUZZ_CHECK(again.DeSerializeFrom(reread));
  KORVA_FUZZ_CHECK(again.IsEqual(table));
  KORVA_FUZZ_CHECK(Blob(again) == written);
  return 0;
}
