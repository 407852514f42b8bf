/*
 * Holds the named values of one level in either of two forms: a hash table while it is written, or
 * groups sorted by name once Compact has run. A write looks the name up in the reference and
 * reuses its entry when the value is equal; Compact then does the same for whole groups.
 * ComputeDelta profits from both, since equal pointers let it skip a value or a group without
 * looking inside. Each write thaws a frozen level first. The reference is a plain pointer that is
 * not owned, so it must stay alive while writes, Compact or IsUnchanged may use it.
 */
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"

#include "Korva/Serialization/Streams/CIncrementalDataBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Korva::Serialization {
namespace {
// Levels smaller than this stay one table: groups only pay off for many names.
constexpr size_t kMinFrozenEntries = 64;
// About this many names per group: a changed value costs a copy of its group
// and one pointer per group.
constexpr size_t kGroupSize = 32;
} // namespace

// m_unchanged starts true only with a reference, and writes can only lower it, so one changed
// value is enough to settle the answer for the whole snapshot.
CIncrementalMemDataObject::CIncrementalMemDataObject(const CIncrementalMemDataObject* reference, bool incremental,
                                                     const void* context)
    : m_reference(reference), m_unchanged(reference != nullptr), m_incremental(incremental), m_context(context)
{
  m_entries.max_load_factor(1.0f);
  // A snapshot mostly holds the names of the one before it.
  if (reference != nullptr)
    m_entries.reserve(static_cast<size_t>(reference->GetCount()));
}

CIncrementalMemDataObject::CIncrementalMemDataObject(const void* context)
    : CIncrementalMemDataObject(nullptr, false, context)
{}

CIncrementalMemDataObject::~CIncrementalMemDataObject() = default;

bool CIncrementalMemDataObject::IsIncremental() const
{
  return m_incremental;
}
const void* CIncrementalMemDataObject::GetContext() const
{
  return m_context;
}

const CIncrementalMemDataObject::CEntry* CIncrementalMemDataObject::FindEntry(const char* name) const
{
  if (name == nullptr)
    return nullptr;
  if (IsFrozen())
  {
    // A frozen level has at least one group, so the masked index is valid. The search compares
    // bytes in the same order as the sort in Compact; a different order in either place would make
    // it miss names.
    const CGroup& group = *m_groups[GroupOf(name, m_groups.size())];
    const auto found = std::lower_bound(group.begin(), group.end(), name,
                                        [](const auto& item, const char* key) { return item.first.compare(key) < 0; });
    return found != group.end() && found->first == name ? &found->second : nullptr;
  }
  const auto found = m_entries.find(name);
  return found != m_entries.end() ? &found->second : nullptr;
}

// groupCount must be a power of two, as the mask keeps only the low bits: with 4 groups the mask
// is 3, and an upper hash half ending in binary 0110 gives group 2. The index depends on the name
// and the count alone, so levels with equal counts keep a name at the same index, which Compact
// and ComputeDelta rely on.
size_t CIncrementalMemDataObject::GroupOf(const char* name, size_t groupCount)
{
  return static_cast<size_t>(CoreUtilities::HashFnv1a64(name) >> 32) & (groupCount - 1);
}

int CIncrementalMemDataObject::GetCount() const
{
  return IsFrozen() ? m_frozenCount : static_cast<int>(m_entries.size());
}

void CIncrementalMemDataObject::ForEachValue(const std::function<void(const std::string&, int)>& visit) const
{
  ForEachEntry([&visit](const std::string& name, const CEntry& entry) {
    if (entry != nullptr)
      visit(name, entry->GetType());
  });
}

void CIncrementalMemDataObject::ForEachEntry(const std::function<void(const std::string&, const CEntry&)>& visit) const
{
  if (!IsFrozen())
  {
    for (const auto& [name, entry] : m_entries)
      visit(name, entry);
    return;
  }
  for (const auto& group : m_groups)
    for (const auto& [name, entry] : *group)
      visit(name, entry);
}

void CIncrementalMemDataObject::Compact()
{
  // A second call changes nothing. An empty level is never frozen, which lets IsFrozen take a
  // non-empty group list as its sign.
  if (IsFrozen() || m_entries.size() < kMinFrozenEntries)
    return;
  // Rounded up twice: 200 names give 231 / 32 = 7, then 8 groups of about 25 names; 64 names give
  // 2 groups.
  const size_t groupCount = std::bit_ceil((m_entries.size() + kGroupSize - 1) / kGroupSize);
  // Exact sizes first: a group is kept for as long as snapshots share it.
  // Taking nodes from the front keeps the walk's order, so the group of
  // each entry is computed once.
  std::vector<size_t> sizes(groupCount, 0);
  std::vector<uint32_t> groupOfEntry;
  groupOfEntry.reserve(m_entries.size());
  for (const auto& item : m_entries)
  {
    groupOfEntry.push_back(static_cast<uint32_t>(GroupOf(item.first.c_str(), groupCount)));
    ++sizes[groupOfEntry.back()];
  }
  std::vector<CGroup> groups(groupCount);
  for (size_t index = 0; index < groupCount; ++index)
    groups[index].reserve(sizes[index]);
  // Counted now because the loop below empties the table.
  m_frozenCount = static_cast<int>(m_entries.size());
  for (const uint32_t index : groupOfEntry)
  {
    // An extracted node gives up its key as well as its value, so the name is moved into the group
    // instead of copied.
    auto node = m_entries.extract(m_entries.begin());
    groups[index].emplace_back(std::move(node.key()), std::move(node.mapped()));
  }
  CEntries().swap(m_entries); // frees the buckets too

  // Groups can be matched by index only when both levels have the same number of them. A reference
  // that is not frozen has none and so never matches.
  const bool canShare = m_reference != nullptr && m_reference->m_groups.size() == groupCount;
  m_groups.reserve(groupCount);
  for (size_t index = 0; index < groupCount; ++index)
  {
    CGroup& group = groups[index];
    // The table's walk order can differ between two snapshots of the same names, so sorting is
    // needed for the comparison below as well as for FindEntry.
    std::sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // This compares names and entry pointers, not the values behind them. It succeeds for
    // unchanged values because the writes stored the reference's own entry; an equal value in a
    // separate entry makes the group count as different.
    if (canShare && *m_reference->m_groups[index] == group)
      m_groups.push_back(m_reference->m_groups[index]);
    else
      m_groups.push_back(std::make_shared<const CGroup>(std::move(group)));
  }
}

// Groups are const and may belong to other snapshots too, so their names are copied into a new
// table while the values stay shared. Pointers got from FindEntry before a thaw must not be used
// after it, as the group they point into may be gone.
void CIncrementalMemDataObject::Thaw()
{
  if (!IsFrozen())
    return;
  CEntries entries;
  entries.max_load_factor(1.0f);
  ForEachEntry([&entries](const std::string& name, const CEntry& entry) { entries.emplace(name, entry); });
  m_groups.clear();
  m_frozenCount = 0;
  m_entries.swap(entries);
}

const CIncrementalDataBuffer* CIncrementalMemDataObject::FindBuffer(const char* name) const
{
  const CEntry* entry = FindEntry(name);
  return entry != nullptr ? entry->get() : nullptr;
}

const CIncrementalMemDataObject::CEntry* CIncrementalMemDataObject::FindReferenceEntry(const char* name) const
{
  return m_reference != nullptr ? m_reference->FindEntry(name) : nullptr;
}

bool CIncrementalMemDataObject::HasValue(const char* name) const
{
  return FindEntry(name) != nullptr;
}

bool CIncrementalMemDataObject::StoreShared(const char* name, const CEntry& entry)
{
  Thaw();
  m_entries.insert_or_assign(std::string(name), entry);
  return true;
}

// A plain value equal to the reference's value of the same name shares the
// reference's entry; anything else makes a new entry and marks the snapshot
// changed.
template <class Equal, class Write>
bool CIncrementalMemDataObject::WriteValue(const char* name, Equal isEqual, Write write)
{
  if (name == nullptr)
    return false;
  // The old value goes before the new one is tried, so a failed write leaves the name absent.
  RemoveValue(name);
  if (const CEntry* previous = FindReferenceEntry(name); previous != nullptr && isEqual(**previous))
    return StoreShared(name, *previous);
  // Set before the write, so a failed one also counts as a change.
  m_unchanged = false;
  auto entry = std::make_shared<CIncrementalDataBuffer>(0, m_context);
  if (!write(*entry))
    return false;
  return StoreShared(name, entry);
}

bool CIncrementalMemDataObject::WriteBool(const char* name, const bool& value)
{
  return WriteValue(
      name, [&](const CIncrementalDataBuffer& b) { return b.IsEqual(value); },
      [&](CIncrementalDataBuffer& b) { return b.WriteBool(value); });
}

bool CIncrementalMemDataObject::WriteInt(const char* name, const int& value)
{
  return WriteValue(
      name, [&](const CIncrementalDataBuffer& b) { return b.IsEqual(value); },
      [&](CIncrementalDataBuffer& b) { return b.WriteInt(value); });
}

bool CIncrementalMemDataObject::WriteInt64(const char* name, const int64_t& value)
{
  return WriteValue(
      name, [&](const CIncrementalDataBuffer& b) { return b.IsEqual(value); },
      [&](CIncrementalDataBuffer& b) { return b.WriteInt64(value); });
}

bool CIncrementalMemDataObject::WriteFloat(const char* name, const float& value)
{
  return WriteValue(
      name, [&](const CIncrementalDataBuffer& b) { return b.IsEqual(value); },
      [&](CIncrementalDataBuffer& b) { return b.WriteFloat(value); });
}

bool CIncrementalMemDataObject::WriteDouble(const char* name, const double& value)
{
  return WriteValue(
      name, [&](const CIncrementalDataBuffer& b) { return b.IsEqual(value); },
      [&](CIncrementalDataBuffer& b) { return b.WriteDouble(value); });
}

bool CIncrementalMemDataObject::WriteString(const char* name, const char* value)
{
  return WriteValue(
      name, [&](const CIncrementalDataBuffer& b) { return b.IsEqual(value); },
      [&](CIncrementalDataBuffer& b) { return b.WriteString(value); });
}

bool CIncrementalMemDataObject::WriteData(const char* name, const void* data, uint64_t size)
{
  return WriteValue(
      name, [&](const CIncrementalDataBuffer& b) { return b.IsEqual(data, size); },
      [&](CIncrementalDataBuffer& b) { return b.WriteData(data, size); });
}

bool CIncrementalMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
  if (name == nullptr)
    return false;
  RemoveValue(name);
  const CEntry* previous = FindReferenceEntry(name);
  // Unlike a plain value, an object cannot be compared before it is serialized. It is written into
  // a new entry first, and that entry is dropped for the reference's when nothing in it changed.
  auto entry = std::make_shared<CIncrementalDataBuffer>(0, m_context);
  bool nestedUnchanged = false;
  const bool written = entry->WriteObject(object, previous != nullptr ? previous->get() : nullptr, nestedUnchanged);
  m_unchanged = m_unchanged && nestedUnchanged;
  // The level is kept even when its serializer reports a failure: what it
  // wrote is part of the state, and a restore must find it.
  StoreShared(name, nestedUnchanged && previous != nullptr ? *previous : entry);
  return written;
}

// True for a null or unknown name too. m_unchanged is left alone: a name that is removed and not
// written again shows in IsUnchanged as a count below the reference's.
bool CIncrementalMemDataObject::RemoveValue(const char* name)
{
  if (name != nullptr)
  {
    Thaw();
    m_entries.erase(name);
  }
  return true;
}

void CIncrementalMemDataObject::Clear()
{
  CEntries().swap(m_entries);
  m_groups.clear();
  m_frozenCount = 0;
  m_unchanged = false;
}

// Values already stored were not compared with the new reference, so IsUnchanged stays false until
// ResetUnchanged is called, which belongs before the next full write.
void CIncrementalMemDataObject::SetReference(const CIncrementalMemDataObject* reference)
{
  m_reference = reference;
  m_unchanged = false;
}

// One value of to: left out when from holds the same, a nested delta when
// both are levels, otherwise shared into the delta. False when a nested level
// of from holds values that to's lacks.
bool CIncrementalMemDataObject::ComputeDeltaOfEntry(const std::string& name, const CEntry& toEntry,
                                                    const CIncrementalMemDataObject& from,
                                                    CIncrementalMemDataObject& into, bool& partial)
{
  const CEntry* fromEntry = from.FindEntry(name.c_str());
  // The pointer test settles shared entries at once; IsEqual is needed for equal values held in
  // separate entries.
  if (fromEntry != nullptr && (*fromEntry == toEntry || (*fromEntry)->IsEqual(*toEntry)))
  {
    partial = true;
    return true;
  }
  const CIncrementalMemDataObject* fromObject = fromEntry != nullptr ? (*fromEntry)->GetObject() : nullptr;
  const CIncrementalMemDataObject* toObject = toEntry->GetObject();
  if (fromObject == nullptr || toObject == nullptr)
  {
    // Stored directly, without a write, so the delta shares the entry. This needs into to be
    // thawed, which ComputeDelta sees to.
    into.m_entries.insert_or_assign(name, toEntry);
    return true;
  }
  auto* nested = new CIncrementalMemDataObject(into.m_context);
  const bool expressible = ComputeDelta(*fromObject, *toObject, *nested);
  // Nothing to apply at this level, for instance when from holds a=1 and b=2 and to holds only
  // a=1. The nested object is still owned here and must be deleted, and the missing b is reported
  // through expressible.
  if (nested->GetCount() == 0)
  {
    delete nested;
    partial = true;
    return expressible;
  }
  partial = partial || nested->IsIncremental();
  auto entry = std::make_shared<CIncrementalDataBuffer>(0, into.m_context);
  entry->SetObject(nested);
  into.m_entries.insert_or_assign(name, std::move(entry));
  return expressible;
}

// From a=1, b=2 to a=1, b=3, c=4 the delta holds b and c and is incremental, since a was left out.
// Were c missing from to but present in from, the result would be false, though into would still
// be filled.
bool CIncrementalMemDataObject::ComputeDelta(const CIncrementalMemDataObject& from, const CIncrementalMemDataObject& to,
                                             CIncrementalMemDataObject& into)
{
  into.Thaw();
  bool partial = false;
  bool expressible = true;
  const auto addEntry = [&](const std::string& name, const CEntry& entry) {
    // The call stands left of the && so that it runs even after an earlier entry has failed; the
    // other way round, later values would be missing from the delta.
    expressible = ComputeDeltaOfEntry(name, entry, from, into, partial) && expressible;
  };
  const auto checkKept = [&](const std::string& name, const CEntry&) {
    if (to.FindEntry(name.c_str()) == nullptr)
      expressible = false;
  };
  // Frozen levels split alike: a group both share holds the same values.
  if (from.IsFrozen() && to.IsFrozen() && from.m_groups.size() == to.m_groups.size())
  {
    for (size_t index = 0; index < to.m_groups.size(); ++index)
    {
      const CGroup& toGroup = *to.m_groups[index];
      if (from.m_groups[index] == to.m_groups[index])
      {
        // Skipping a shared group leaves its values out of the delta, so a reader must be told to
        // keep what it has. An empty group leaves nothing out.
        partial = partial || !toGroup.empty();
        continue;
      }
      for (const auto& [name, entry] : toGroup)
        addEntry(name, entry);
      // A name of from that to still holds lies in the group of the same index, but checkKept
      // searches all of to and so works for both branches.
      for (const auto& [name, entry] : *from.m_groups[index])
        checkKept(name, entry);
    }
  }
  else
  {
    to.ForEachEntry(addEntry);
    from.ForEachEntry(checkKept);
  }
  into.m_incremental = partial;
  return expressible;
}
} // namespace Korva::Serialization
