/*
 * Keeps a snapshot of named values that shares unchanged buffers with an earlier snapshot, its
 * reference. A write looks up the same name in the reference: an equal value becomes a second
 * owner of that buffer, while a different one gets a new buffer and clears m_unchanged. Nested
 * objects do the same one level down and pass their result up. The reference is a plain pointer
 * and must stay alive while values are written. ComputeDelta compares two filled snapshots and
 * collects the entries that differ.
 */
#include "Korva/Serialization/CIncrementalMemDataObject.h"

#include "Korva/Serialization/CIncrementalDataBuffer.h"

#include <cstring>

namespace Korva::Serialization
{
// With a reference the snapshot starts as unchanged and the first differing write ends that;
// without one there is nothing to be equal to, so it starts as changed.
CIncrementalMemDataObject::CIncrementalMemDataObject(const CIncrementalMemDataObject* reference, bool incremental,
                                                     const void* context)
    : m_reference(reference), m_unchanged(reference != nullptr), m_incremental(incremental), m_context(context)
{
    m_entries.max_load_factor(1.0f);
}

CIncrementalMemDataObject::CIncrementalMemDataObject(const void* context)
    : CIncrementalMemDataObject(nullptr, false, context)
{
}

CIncrementalMemDataObject::~CIncrementalMemDataObject() = default;

bool CIncrementalMemDataObject::IsIncremental() const { return m_incremental; }
const void* CIncrementalMemDataObject::GetContext() const { return m_context; }

const CIncrementalMemDataObject::CEntry* CIncrementalMemDataObject::FindEntry(const char* name) const
{
    // Stops a null name here, before a key is made from it; the reads then return false.
    if (name == nullptr)
        return nullptr;
    const auto found = m_entries.find(name);
    return found != m_entries.end() ? &found->second : nullptr;
}

const CIncrementalDataBuffer* CIncrementalMemDataObject::FindBuffer(const char* name) const
{
    // Null for an unknown name, which makes each read return false without touching the caller's
    // variable.
    const CEntry* entry = FindEntry(name);
    return entry != nullptr ? entry->get() : nullptr;
}

const CIncrementalMemDataObject::CEntry* CIncrementalMemDataObject::FindReferenceEntry(const char* name) const
{
    // Looks only at the reference's own entries and never follows the reference's reference. That
    // is enough because shared entries are stored in each snapshot under their names.
    return m_reference != nullptr ? m_reference->FindEntry(name) : nullptr;
}

bool CIncrementalMemDataObject::HasValue(const char* name) const { return FindEntry(name) != nullptr; }

bool CIncrementalMemDataObject::ReadBool(const char* name, bool& value) const
{
    const CIncrementalDataBuffer* buffer = FindBuffer(name);
    return buffer != nullptr && buffer->ReadBool(value);
}

bool CIncrementalMemDataObject::ReadInt(const char* name, int& value) const
{
    const CIncrementalDataBuffer* buffer = FindBuffer(name);
    return buffer != nullptr && buffer->ReadInt(value);
}

bool CIncrementalMemDataObject::ReadInt64(const char* name, int64_t& value) const
{
    const CIncrementalDataBuffer* buffer = FindBuffer(name);
    return buffer != nullptr && buffer->ReadInt64(value);
}

bool CIncrementalMemDataObject::ReadFloat(const char* name, float& value) const
{
    const CIncrementalDataBuffer* buffer = FindBuffer(name);
    return buffer != nullptr && buffer->ReadFloat(value);
}

bool CIncrementalMemDataObject::ReadDouble(const char* name, double& value) const
{
    const CIncrementalDataBuffer* buffer = FindBuffer(name);
    return buffer != nullptr && buffer->ReadDouble(value);
}

bool CIncrementalMemDataObject::ReadString(const char* name, char*& value) const
{
    const CIncrementalDataBuffer* buffer = FindBuffer(name);
    return buffer != nullptr && buffer->ReadString(value);
}

bool CIncrementalMemDataObject::ReadData(const char* name, void*& data, int& size) const
{
    const CIncrementalDataBuffer* buffer = FindBuffer(name);
    return buffer != nullptr && buffer->ReadData(data, size);
}

bool CIncrementalMemDataObject::ReadData(const char* name, void*& data, uint64_t& size) const
{
    const CIncrementalDataBuffer* buffer = FindBuffer(name);
    return buffer != nullptr && buffer->ReadData(data, size);
}

bool CIncrementalMemDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
    const CIncrementalDataBuffer* buffer = FindBuffer(name);
    return buffer != nullptr && buffer->ReadObject(object);
}

bool CIncrementalMemDataObject::ReadData(const char* name, void* const& target, uint64_t& size) const
{
    const CIncrementalDataBuffer* buffer = FindBuffer(name);
    return buffer != nullptr && buffer->ReadData(target, size);
}

bool CIncrementalMemDataObject::StoreShared(const char* name, const CEntry& entry)
{
    // Copies the shared pointer, not the buffer, so the value lives until the last snapshot that
    // holds it lets go.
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
    // The old value goes first, so a failed write leaves the name absent instead of stale. The
    // reference must be another object, or this would erase the entry to compare with.
    RemoveValue(name);
    // The type has to match as well: with Int32 5 in the reference, writing Int32 5 shares the
    // entry, while Int32 6 or the float 5.0 makes a new one.
    if (const CEntry* previous = FindReferenceEntry(name); previous != nullptr && isEqual(**previous))
        return StoreShared(name, *previous);
    // Cleared before the write is tried, so a refused value also counts as a change; later equal
    // writes do not set it back.
    m_unchanged = false;
    auto entry = std::make_shared<CIncrementalDataBuffer>(0, m_context);
    // A refusal, such as null data with a non-zero size, ends with nothing stored under the name.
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
    auto entry = std::make_shared<CIncrementalDataBuffer>(0, m_context);
    bool nestedUnchanged = false;
    // The nested level has to be serialized in full before it is known whether anything in it
    // differs. An earlier value that is not an object gives no reference, so the level then counts
    // as changed.
    const bool written = entry->WriteObject(object, previous != nullptr ? previous->get() : nullptr, nestedUnchanged);
    // One changed level marks every level above it as changed, as each enclosing WriteObject takes
    // over the result.
    m_unchanged = m_unchanged && nestedUnchanged;
    if (!written)
        return false;
    // Drops the level just built and shares the earlier one, so an untouched subtree keeps one
    // copy and ComputeDelta can match it by pointer.
    if (nestedUnchanged && previous != nullptr)
        return StoreShared(name, *previous);
    return StoreShared(name, entry);
}

// Succeeds for a null or unknown name too. The writes call this before they compare with the
// reference, so it must not clear m_unchanged, or no write could leave a snapshot unchanged.
bool CIncrementalMemDataObject::RemoveValue(const char* name)
{
    if (name != nullptr)
        m_entries.erase(name);
    return true;
}

void CIncrementalMemDataObject::Clear()
{
    // Only this snapshot's shares are released; buffers also held by other snapshots live on.
    m_entries.clear();
    m_unchanged = false;
}

void CIncrementalMemDataObject::SetReference(const CIncrementalMemDataObject* reference)
{
    m_reference = reference;
    // Values already stored were not compared with the new reference, so the snapshot cannot claim
    // to equal it. Only later writes use it.
    m_unchanged = false;
}

// Puts into "into" what must be written over from to reach to, and returns false when that is not
// enough because a name has disappeared. From a=1, b=2 to a=1, b=3, c=4 gives b=3, c=4, marked
// incremental, and true; from a=1, b=2 to a=1 gives no entries and false. Entries already in
// "into" are not cleared.
bool CIncrementalMemDataObject::ComputeDelta(const CIncrementalMemDataObject& from, const CIncrementalMemDataObject& to,
                                             CIncrementalMemDataObject& into)
{
    bool partial = false;
    bool expressible = true;
    for (const auto& [name, toEntry] : to.m_entries)
    {
        const CEntry* fromEntry = from.FindEntry(name.c_str());
        // The pointer test is quick for shared entries and is the only way nested objects can
        // match, since IsEqual rejects them.
        if (fromEntry != nullptr && (*fromEntry == toEntry || (*fromEntry)->IsEqual(*toEntry)))
        {
            // Something was left out, so the result is not a full snapshot.
            partial = true;
            continue;
        }
        const CIncrementalMemDataObject* fromObject = fromEntry != nullptr ? (*fromEntry)->GetObject() : nullptr;
        const CIncrementalMemDataObject* toObject = toEntry->GetObject();
        if (fromObject != nullptr && toObject != nullptr)
        {
            auto* nested = new CIncrementalMemDataObject(into.m_context);
            // The recursive call stands first so that it still runs, and fills nested, after
            // expressible has become false.
            expressible = ComputeDelta(*fromObject, *toObject, *nested) && expressible;
            // Nothing to write at this level: either the contents match, or names were only
            // removed, which expressible has already recorded.
            if (nested->GetCount() == 0)
            {
                delete nested;
                partial = true;
                continue;
            }
            // A gap deeper down makes this level incomplete too.
            partial = partial || nested->IsIncremental();
            auto entry = std::make_shared<CIncrementalDataBuffer>(0, into.m_context);
            entry->SetObject(nested);
            into.m_entries.insert_or_assign(name, std::move(entry));
            continue;
        }
        // Covers new names, changed plain values and a switch between plain value and object; the
        // whole entry is shared with to, not copied.
        into.m_entries.insert_or_assign(name, toEntry);
    }
    into.m_incremental = partial;
    // The loop above visits only names in to, so removed names are found here; nested levels check
    // their own in the recursion.
    for (const auto& [name, fromEntry] : from.m_entries)
        if (!to.m_entries.contains(name))
            expressible = false;
    return expressible;
}
} // namespace Korva::Serialization
