#pragma once

#include "Korva/Serialization/Streams/CIncrementalDataBuffer.h"
#include "Korva/Serialization/Streams/IReadWriteDataStream.h"
#include "Korva/Serialization/Serializers/TValueCellReader.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Korva/CoreUtilities/CCharHash.h"

namespace Korva::Serialization {

// An undo snapshot: a read-write stream in memory whose values are shared with
// a reference snapshot (the previous one) wherever they did not change, so many
// snapshots of a large state cost little and an unchanged one is recognised.
// Shared values are immutable: a write always makes a new value.
//
// Once written, a large level can be frozen (Compact): its names are split
// into groups by hash, and every group equal to the reference's is shared
// whole, so a step that changes one value of a large level keeps one group,
// not a new table of every name.
class CIncrementalMemDataObject : public TValueCellReader<CIncrementalDataBuffer>
{
public:
  using CEntry = std::shared_ptr<CIncrementalDataBuffer>;

  CIncrementalMemDataObject(const CIncrementalMemDataObject* reference, bool incremental, const void* context);
  explicit CIncrementalMemDataObject(const void* context);
  CIncrementalMemDataObject(const CIncrementalMemDataObject&) = delete;
  CIncrementalMemDataObject& operator=(const CIncrementalMemDataObject&) = delete;

  bool IsIncremental() const override;
  ~CIncrementalMemDataObject() override;
  virtual bool HasValue(const char* name) const;

  bool WriteBool(const char* name, const bool& value) override;
  bool WriteInt(const char* name, const int& value) override;
  bool WriteInt64(const char* name, const int64_t& value) override;
  bool WriteFloat(const char* name, const float& value) override;
  bool WriteDouble(const char* name, const double& value) override;
  bool WriteString(const char* name, const char* value) override;
  bool WriteData(const char* name, const void* data, uint64_t size) override;
  bool WriteObject(const char* name, const ISerialize& object) override;
  const void* GetContext() const override;
  virtual void Clear();
  virtual bool RemoveValue(const char* name);

  void SetReference(const CIncrementalMemDataObject* reference);
  const CIncrementalMemDataObject* GetReference() const { return m_reference; }
  void ResetUnchanged() { m_unchanged = m_reference != nullptr; }
  // True after a write in which every value equalled the reference's and
  // no value of the reference was left out (a value the writer no longer
  // has is a change too).
  bool IsUnchanged() const { return m_unchanged && m_reference != nullptr && GetCount() == m_reference->GetCount(); }
  void SetIncremental(bool incremental) { m_incremental = incremental; }
  int GetCount() const;
  // Freezes the level after a complete write (see above); any later write
  // thaws it first. Nested levels are frozen as they are written.
  void Compact();
  // The shared value stored under name, or null.
  const CEntry* FindEntry(const char* name) const;
  // Each name the level holds with its value's type (ValueBytes::EValueType),
  // in no order.
  void ForEachValue(const std::function<void(const std::string& name, int type)>& visit) const;

  // Fills into (an empty object) with what must be applied to a target that
  // holds from's values to make them to's; into is incremental when values
  // were left out. A delta cannot remove a value: the result is false when
  // from holds a value, at any level, that to lacks, and a restore must
  // then read to itself instead.
  static bool ComputeDelta(const CIncrementalMemDataObject& from, const CIncrementalMemDataObject& to,
                           CIncrementalMemDataObject& into);

private:
  using CEntries = std::unordered_map<std::string, CEntry, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>;
  // A frozen group: its values sorted by name.
  using CGroup = std::vector<std::pair<std::string, CEntry>>;
  using CGroups = std::vector<std::shared_ptr<const CGroup>>;

  static size_t GroupOf(const char* name, size_t groupCount);
  bool IsFrozen() const { return !m_groups.empty(); }
  void Thaw();
  void ForEachEntry(const std::function<void(const std::string&, const CEntry&)>& visit) const;
  static bool ComputeDeltaOfEntry(const std::string& name, const CEntry& toEntry, const CIncrementalMemDataObject& from,
                                  CIncrementalMemDataObject& into, bool& partial);

  template <class Equal, class Write>
  bool WriteValue(const char* name, Equal isEqual, Write write);
  bool StoreShared(const char* name, const CEntry& entry);
  const CIncrementalDataBuffer* FindBuffer(const char* name) const;
  const CIncrementalDataBuffer* FindCell(const char* name) const override { return FindBuffer(name); }
  const CEntry* FindReferenceEntry(const char* name) const;

  const CIncrementalMemDataObject* m_reference;
  CEntries m_entries;
  CGroups m_groups;
  int m_frozenCount = 0;
  bool m_unchanged;
  bool m_incremental;
  const void* m_context;
};
} // namespace Korva::Serialization
