/*
 * Holds, edits and stores the mappings from macros to hosted parameters, as one list of entries
 * per macro. An entry converts positions both ways through its range and curve; a list adds and
 * removes entries and keeps refIndex on the entry it refers to. Storage follows the same nesting:
 * the table writes its lists, each list its entries, and reading goes down the same path. Full
 * reads put defaults in place of missing optional values, while incremental reads leave what is
 * absent unchanged. Stored counts are capped and stored range ends checked on the way in.
 */
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"

#include "Korva/Audio/PluginHost/Macros/MappingCurves.h"
#include "Korva/Runtime/TObjectFactory.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/Serialization/Streams/StreamElementAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Korva::Audio::PluginHost {

namespace {

namespace Access = Serialization::StreamElementAccess;

// The keys nest: "map" holds "mCount", "m0", "m1" and so on, and each of those holds "pCount",
// "p0" and so on, with "refIndex" beside them. Stored tables are found again only under these
// names.
constexpr const char* kMapKey = "map";
constexpr const char* kListPrefix = "m";
constexpr const char* kEntryPrefix = "p";

// Static initialisation runs the registration; the variable only gives the call a place to stand.
[[maybe_unused]] const bool s_registered =
    Runtime::RegisterStaticObjectFactory<CParamsMappingTable, DataModel::Objects::IDynamicPropertyValue>();

bool IsOwnClassId(const char* interfaceId)
{
  return interfaceId != nullptr && std::strcmp(interfaceId, CParamsMappingTable::GetClassId()) == 0;
}

// A stored range end: finite positions are kept to [0, 1], anything else
// takes the default.
double StoredPosition(double stored, double fallback)
{
  // The finite test comes first because NaN would pass through clamp unchanged. A stored 1.7
  // becomes 1.0, an infinity the fallback.
  return std::isfinite(stored) ? std::clamp(stored, 0.0, 1.0) : fallback;
}

// A stored count: false for a negative one; capped to limit.
bool ReadCount(const Serialization::IReadDataStream& stream, const char* key, int limit, int& count, bool& capped)
{
  int stored = 0;
  // On failure count and capped are left as the caller set them.
  if (!stream.ReadInt(key, stored) || stored < 0)
    return false;
  capped = stored > limit;
  count = std::min(stored, limit);
  return true;
}

// Writes "<prefix>Count" and one object per element.
template <class Elements>
bool WriteElements(Serialization::IWriteDataStream& stream, const char* prefix, const Elements& elements)
{
  const std::string base = Access::MakePrefix(prefix);
  bool written = stream.WriteInt(Access::MakeKey(base, -1).c_str(), static_cast<int>(elements.size()));
  // Later elements are still written after one has failed; the result only remembers the failure.
  for (size_t index = 0; index < elements.size(); ++index)
    written = stream.WriteObject(Access::MakeKey(base, static_cast<int>(index)).c_str(), elements[index]) && written;
  return written;
}

} // namespace

// ---------------------------------------------------------------------------
// One mapping

bool CParamsMappingTable::PluginParamIndex::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  bool written = stream.WriteInt("pluginPropIndex", pluginPropIndex);
  written = stream.WriteInt("paramIndex", paramIndex) && written;
  written = stream.WriteDouble("min", min) && written;
  written = stream.WriteDouble("max", max) && written;
  written = stream.WriteInt("curve", curve) && written;
  return written;
}

bool CParamsMappingTable::PluginParamIndex::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool incremental = stream.IsIncremental();
  // Only the two indexes decide whether a full read succeeds; range and curve have defaults.
  bool read = stream.ReadInt("pluginPropIndex", pluginPropIndex);
  read = stream.ReadInt("paramIndex", paramIndex) && read;
  double position = 0.0;
  if (stream.ReadDouble("min", position))
    min = StoredPosition(position, 0.0);
  else if (!incremental)
    min = 0.0;
  if (stream.ReadDouble("max", position))
    max = StoredPosition(position, 1.0);
  else if (!incremental)
    max = 1.0;
  int stored = 0;
  if (stream.ReadInt("curve", stored))
  {
    // A curve number out of range leaves the present curve in place; only a missing one is reset
    // to 0, and only in a full stream.
    if (stored >= 0 && stored < kMappingCurvesCount)
      curve = stored;
  }
  else if (!incremental)
    curve = 0;
  return read || incremental;
}

bool CParamsMappingTable::PluginParamIndex::operator==(const PluginParamIndex& other) const
{
  return pluginPropIndex == other.pluginPropIndex && paramIndex == other.paramIndex && min == other.min &&
         max == other.max && curve == other.curve;
}

double CParamsMappingTable::PluginParamIndex::MacroToHostedPosition(double macroValue) const
{
  // The macro value is a percentage: 25 enters the curve as 0.25, and the curve's result is then
  // placed along the range.
  return HostedPositionAlong(min, max, ApplyMappingCurve(curve, macroValue * 0.01));
}

double CParamsMappingTable::PluginParamIndex::HostedToMacroPosition(double hostedPosition, double current) const
{
  return MacroPositionFromHosted(min, max, curve, hostedPosition, current);
}

// ---------------------------------------------------------------------------
// One macro's list

bool CParamsMappingTable::PluginParamIndexes::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  const bool written = WriteElements(stream, kEntryPrefix, entries);
  (void)stream.WriteInt("refIndex", refIndex);
  // A failed write of refIndex does not show in the result; a full read that lacks it derives one
  // from the entry count.
  return written;
}

bool CParamsMappingTable::PluginParamIndexes::ReadOldestForm(const Serialization::IReadDataStream& stream)
{
  PluginParamIndex mapping;
  if (!mapping.DeSerializeFrom(stream))
    return false;
  entries.clear();
  // An index of -1 marks an unmapped macro, which becomes an empty list.
  if (mapping.pluginPropIndex != -1 && mapping.paramIndex != -1)
    entries.push_back(mapping);
  refIndex = -1;
  return true;
}

bool CParamsMappingTable::PluginParamIndexes::ReadEntries(const Serialization::IReadDataStream& stream)
{
  const bool incremental = stream.IsIncremental();
  const std::string base = Access::MakePrefix(kEntryPrefix);
  int count = GetCount();
  bool capped = false;
  bool complete = ReadCount(stream, Access::MakeKey(base, -1).c_str(), kMaxStoredEntries, count, capped);
  if (!complete && !incremental)
    return false;
  if (!complete)
    count = GetCount();
  complete = complete && !capped;
  // Surplus entries go first; those that stay are read in place below.
  if (count < GetCount())
    entries.resize(count);
  for (int index = 0; index < count; ++index)
  {
    const std::string key = Access::MakeKey(base, index);
    if (index < GetCount())
    {
      // In an incremental stream an absent entry is unchanged.
      if (!stream.ReadObject(key.c_str(), entries[index]) && !incremental)
        complete = false;
      continue;
    }
    // New entries are appended only as they are found, so a stored count
    // never sizes the list by itself.
    PluginParamIndex added;
    if (!stream.ReadObject(key.c_str(), added))
    {
      // A gap ends the list in either kind of stream, but counts as a failure only in a full one.
      complete = complete && incremental;
      break;
    }
    entries.push_back(added);
  }
  return complete;
}

bool CParamsMappingTable::PluginParamIndexes::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool incremental = stream.IsIncremental();
  int probe = 0;
  // The oldest form has the two indexes directly at list level, without a count, so it must be
  // recognised before ReadEntries fails for want of one. The probed value is dropped, as
  // ReadOldestForm reads the mapping again.
  if (!incremental && stream.ReadInt("pluginPropIndex", probe) && stream.ReadInt("paramIndex", probe))
    return ReadOldestForm(stream);

  bool complete = ReadEntries(stream);
  // Without a stored reference a single entry becomes it; with none or several there is no
  // reference.
  if (!stream.ReadInt("refIndex", refIndex) && !incremental)
    refIndex = GetCount() == 1 ? 0 : -1;
  // A lone entry with an index of -1 stands for "not mapped". This runs after refIndex is read, so
  // that the reference is cleared along with the entry.
  if (GetCount() == 1 && (entries[0].pluginPropIndex == -1 || entries[0].paramIndex == -1))
  {
    entries.clear();
    refIndex = -1;
  }
  return complete || incremental;
}

bool CParamsMappingTable::PluginParamIndexes::operator==(const PluginParamIndexes& other) const
{
  return refIndex == other.refIndex && entries == other.entries;
}

void CParamsMappingTable::PluginParamIndexes::AddMapping(int pluginPropIndex, int paramIndex)
{
  // Cell and parameter alone identify a mapping, so adding a pair again keeps the range and curve
  // already set. New entries go last, which leaves refIndex valid.
  const auto same = [&](const PluginParamIndex& entry) {
    return entry.pluginPropIndex == pluginPropIndex && entry.paramIndex == paramIndex;
  };
  if (std::none_of(entries.begin(), entries.end(), same))
    entries.emplace_back(pluginPropIndex, paramIndex);
}

template <class Match>
bool CParamsMappingTable::PluginParamIndexes::RemoveWhere(Match match)
{
  bool removed = false;
  for (auto entry = entries.begin(); entry != entries.end();)
  {
    if (!match(*entry))
    {
      ++entry;
      continue;
    }
    // The reference follows its entry as the later ones move down.
    const int current = static_cast<int>(entry - entries.begin());
    // With refIndex 2 and entries 0 and 2 matching, removing the first lowers refIndex to 1, where
    // the old entry 2 now stands; removing that one sets it to -1.
    if (current == refIndex)
      refIndex = -1;
    else if (current < refIndex)
      --refIndex;
    // The erase invalidates the iterator and returns the next entry, so this path does not
    // advance.
    entry = entries.erase(entry);
    removed = true;
  }
  return removed;
}

bool CParamsMappingTable::PluginParamIndexes::RemovePlugin(int pluginPropIndex)
{
  return RemoveWhere([&](const PluginParamIndex& entry) { return entry.pluginPropIndex == pluginPropIndex; });
}

bool CParamsMappingTable::PluginParamIndexes::RemoveMapping(int pluginPropIndex, int paramIndex)
{
  return RemoveWhere([&](const PluginParamIndex& entry) {
    return entry.pluginPropIndex == pluginPropIndex && entry.paramIndex == paramIndex;
  });
}

const CParamsMappingTable::PluginParamIndex* CParamsMappingTable::PluginParamIndexes::GetReference() const
{
  // refIndex is taken from the stream unchecked, so the range is tested at each use.
  return refIndex >= 0 && refIndex < GetCount() ? &entries[refIndex] : nullptr;
}

// ---------------------------------------------------------------------------
// The table

// Reads the "map" level into the table's lists.
class CParamsMappingTable::CListsReader : public Serialization::IDeSerialize
{
public:
  explicit CListsReader(std::vector<PluginParamIndexes>& lists) : m_lists(lists) {}

  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    const bool incremental = stream.IsIncremental();
    const std::string base = Access::MakePrefix(kListPrefix);
    int count = static_cast<int>(m_lists.size());
    bool capped = false;
    bool complete = ReadCount(stream, Access::MakeKey(base, -1).c_str(), kMaxStoredLists, count, capped);
    if (!complete && !incremental)
      return false;
    // Lists are sized at once, unlike entries, so kMaxStoredLists bounds what a stored count can
    // allocate.
    if (complete)
      m_lists.resize(count);
    complete = complete && !capped;
    // Runs over the lists held, so an incremental stream without a count can still update them.
    for (int index = 0; index < static_cast<int>(m_lists.size()); ++index)
      if (!stream.ReadObject(Access::MakeKey(base, index).c_str(), m_lists[index]) && !incremental)
        complete = false;
    return complete || incremental;
  }

private:
  std::vector<PluginParamIndexes>& m_lists;
};

const void* CParamsMappingTable::GetInterface(const char* interfaceId) const
{
  return IsOwnClassId(interfaceId) ? this : nullptr;
}

void* CParamsMappingTable::GetInterface(const char* interfaceId)
{
  return IsOwnClassId(interfaceId) ? this : nullptr;
}

bool CParamsMappingTable::IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const
{
  const CParamsMappingTable* table = From(&other);
  return table != nullptr && m_lists.empty() && table->m_lists.empty();
}

bool CParamsMappingTable::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  // Gives the lists a stream level of their own under "map", the one CListsReader reads.
  class CListsWriter : public Serialization::ISerialize
  {
  public:
    explicit CListsWriter(const std::vector<PluginParamIndexes>& lists) : m_lists(lists) {}
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
      return WriteElements(stream, kListPrefix, m_lists);
    }

  private:
    const std::vector<PluginParamIndexes>& m_lists;
  };
  (void)stream.WriteObject(kMapKey, CListsWriter(m_lists));
  return true;
}

bool CParamsMappingTable::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  CListsReader reader(m_lists);
  // Without the "map" level an incremental read succeeds and the lists stay as they are.
  return stream.ReadObject(kMapKey, reader) || stream.IsIncremental();
}

void CParamsMappingTable::SetCount(int count)
{
  // A negative count empties the table; lists below the new count keep their entries.
  m_lists.resize(std::max(count, 0));
}

const CParamsMappingTable* CParamsMappingTable::From(const DataModel::Objects::IDynamicPropertyValue* value)
{
  // GetInterface hands out a CParamsMappingTable pointer as void, so the cast must go back to
  // exactly that type. A value of another class that answers null gives null here.
  return value != nullptr ? static_cast<const CParamsMappingTable*>(value->GetInterface(GetClassId())) : nullptr;
}

} // namespace Korva::Audio::PluginHost
