// The stored form of the macro mapping table, as states and presets carry it:
// an XML document (input starting with '<') or a binary data object, read
// over a table that already holds lists, as a preset load does. Whatever the
// table reads keeps its limits (capped counts, no more entries than the input
// can hold, ranges inside [0, 1], curves 0 to 7), and what it writes back
// reads back into a fresh table with the same content that writes the same
// bytes again.

#include "FuzzCheck.h"
#include "StoredForms.h"

#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"

#include <cstdint>
#include <vector>

namespace {

using Korva::Audio::PluginHost::CParamsMappingTable;
using FuzzStoredForms::Blob;

bool KeepsItsLimits(const CParamsMappingTable& table, size_t inputSize)
{
  if (table.GetCount() > CParamsMappingTable::kMaxStoredLists)
    return false;
  uint64_t entries = 0;
  for (int index = 0; index < table.GetCount(); ++index)
  {
    const CParamsMappingTable::PluginParamIndexes& list = table.GetAt(index);
    if (list.GetCount() > CParamsMappingTable::kMaxStoredEntries)
      return false;
    entries += list.GetCount();
    for (const CParamsMappingTable::PluginParamIndex& entry : list.entries)
      if (!(entry.min >= 0.0 && entry.min <= 1.0 && entry.max >= 0.0 && entry.max <= 1.0) || entry.curve < 0 ||
          entry.curve > 7)
        return false;
  }
  // The three lists already there, and at least 8 bytes of input per entry.
  return entries <= 3 + inputSize / 8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CParamsMappingTable table;
  table.SetCount(2);
  table.GetAt(0).AddMapping(1, 2);
  table.GetAt(0).AddMapping(3, 4);
  table.GetAt(1).AddMapping(64, 0);
  if (!FuzzStoredForms::ReadEitherForm(data, size, table))
    return 0;
  KORVA_FUZZ_CHECK(KeepsItsLimits(table, size));
  // Every position the table sends stays a position.
  for (int index = 0; index < table.GetCount(); ++index)
    for (const CParamsMappingTable::PluginParamIndex& entry : table.GetAt(index).entries)
      for (double macro : {0.0, 37.5, 100.0})
      {
        const double position = entry.MacroToHostedPosition(macro);
        KORVA_FUZZ_CHECK(position >= 0.0 && position <= 1.0);
      }

  const std::vector<uint8_t> written = Blob(table);
  CParamsMappingTable again;
  FuzzStoredForms::ReadBlob(written, again);
  KORVA_FUZZ_CHECK(again.HasSameContent(table));
  KORVA_FUZZ_CHECK(Blob(again) == written);
  return 0;
}
