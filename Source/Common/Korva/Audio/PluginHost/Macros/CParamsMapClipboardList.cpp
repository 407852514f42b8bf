/*
 * Collects the hosted parameter indexes that one cell has in a mapping table and moves them
 * through a data stream. FromTable builds the list, SerializeTo writes the count and then the
 * items under numbered keys, and DeSerializeFrom reads the same layout back. A full read succeeds
 * only if it finds every item announced, while an incremental one accepts gaps.
 */
#include "Korva/Audio/PluginHost/Macros/CParamsMapClipboardList.h"

#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/Serialization/Streams/StreamElementAccess.h"

#include <algorithm>
#include <string>

namespace Korva::Audio::PluginHost {

namespace {
namespace Access = Serialization::StreamElementAccess;
constexpr const char* kItemPrefix = "item";
} // namespace

CParamsMapClipboardList CParamsMapClipboardList::FromTable(const CParamsMappingTable& table, int cell)
{
  CParamsMapClipboardList list;
  for (int macro = 0; macro < table.GetCount(); ++macro)
    for (const CParamsMappingTable::PluginParamIndex& entry : table.GetAt(macro).entries)
      if (entry.pluginPropIndex == cell && entry.paramIndex >= 0)
        list.items.push_back(entry.paramIndex);
  return list;
}

bool CParamsMapClipboardList::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  const std::string base = Access::MakePrefix(kItemPrefix);
  bool written = stream.WriteInt(Access::MakeKey(base, -1).c_str(), static_cast<int>(items.size()));
  // The write stands before "&& written", so a failed item does not keep the later ones from being
  // written.
  for (size_t index = 0; index < items.size(); ++index)
    written = stream.WriteInt(Access::MakeKey(base, static_cast<int>(index)).c_str(), items[index]) && written;
  return written;
}

bool CParamsMapClipboardList::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool incremental = stream.IsIncremental();
  const std::string base = Access::MakePrefix(kItemPrefix);
  int stored = 0;
  if (!stream.ReadInt(Access::MakeKey(base, -1).c_str(), stored) || stored < 0)
    return incremental;
  const int count = std::min(stored, kMaxItems);
  // With 70000 stored, up to 65536 items are read and a full read still answers false.
  bool complete = stored <= kMaxItems;
  // Only shrinks the list; a larger count grows it item by item below.
  if (count < static_cast<int>(items.size()))
    items.resize(count);
  for (int index = 0; index < count; ++index)
  {
    int value = 0;
    if (!stream.ReadInt(Access::MakeKey(base, index).c_str(), value))
    {
      // An absent item keeps its old value only where the list already has one.
      if (incremental && index < static_cast<int>(items.size()))
        continue;
      complete = false;
      // The list ends before the first missing item.
      items.resize(std::min<size_t>(items.size(), index));
      break;
    }
    if (index < static_cast<int>(items.size()))
      items[index] = value;
    else
      items.push_back(value);
  }
  return complete || incremental;
}

} // namespace Korva::Audio::PluginHost
