#pragma once

#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

#include <vector>

namespace Korva::Audio::PluginHost {

// Which hosted parameters each macro ("Control 01" to "Control 40") drives,
// over which part of their range and through which curve: list i serves
// macro i. The value of the "Params Map" custom property, so it is stored
// with states and presets and replaced as a whole: writers edit a clone and
// set it as the new value; a stored table is never changed in place.
//
// Stored data is outside input. Counts read from it are capped
// (kMaxStoredLists, kMaxStoredEntries) and entries are appended only as they
// are found, so a stored count sizes nothing by itself; "min" and "max" are
// kept to finite positions in [0, 1] and curves outside 0 to 7 are ignored.
// Indexes are not checked against cells or parameters here: the users skip
// entries whose cell or parameter does not exist.
class CParamsMappingTable : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
  static const char* GetClassId() { return "{D0A22DA4-83B1-4dd4-A037-7509D066EE26}"; }

  // More lists than any product has macros, and more entries than a list of
  // 65 cells' parameters needs.
  static constexpr int kMaxStoredLists = 1024;
  static constexpr int kMaxStoredEntries = 65536;

  // One mapping: the hosted parameter paramIndex of the plug-in in cell
  // pluginPropIndex, moved from min (macro at 0) to max (macro at 100);
  // min above max inverts it.
  class PluginParamIndex : public virtual Serialization::ISerializable
  {
  public:
    PluginParamIndex() = default;
    PluginParamIndex(int pluginPropIndex, int paramIndex, double min = 0.0, double max = 1.0, int curve = 0)
        : pluginPropIndex(pluginPropIndex), paramIndex(paramIndex), min(min), max(max), curve(curve)
    {}
    PluginParamIndex(const PluginParamIndex&) = default;
    PluginParamIndex& operator=(const PluginParamIndex&) = default;
    ~PluginParamIndex() override = default;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    // "pluginPropIndex" and "paramIndex" are required; a missing "min",
    // "max" or "curve" takes its default unless the stream is incremental.
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
    bool operator==(const PluginParamIndex& other) const;

    // The hosted position for a macro value (0 to 100), clamped to [0, 1];
    // NaN (nothing to send) for a NaN macro value or range.
    double MacroToHostedPosition(double macroValue) const;
    // The macro position (0 to 1) that gives the hosted position; current is
    // the macro's position now and picks the side of curves 5 to 7.
    double HostedToMacroPosition(double hostedPosition, double current) const;

    int pluginPropIndex = -1;
    int paramIndex = -1;
    double min = 0.0;
    double max = 1.0;
    int curve = 0;
  };

  // The mappings of one macro, and which of them lends the macro its text,
  // unit and positions (refIndex; -1 none).
  class PluginParamIndexes : public virtual Serialization::ISerializable
  {
  public:
    using Entries = std::vector<PluginParamIndex>;

    PluginParamIndexes() = default;
    PluginParamIndexes(const PluginParamIndexes&) = default;
    PluginParamIndexes& operator=(const PluginParamIndexes&) = default;
    ~PluginParamIndexes() override = default;

    // "pCount", "p0".., then "refIndex"; true when the count and every
    // entry were written.
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    // Reads the oldest form (one mapping's fields at this level) or the
    // current one.
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
    bool operator==(const PluginParamIndexes& other) const;

    // Appends {cell, parameter, 0, 1, linear} unless the pair is there.
    void AddMapping(int pluginPropIndex, int paramIndex);
    bool RemovePlugin(int pluginPropIndex);
    bool RemoveMapping(int pluginPropIndex, int paramIndex);
    bool IsEmpty() const { return entries.empty(); }
    int GetCount() const { return static_cast<int>(entries.size()); }
    // The reference entry, or null when refIndex points at none.
    const PluginParamIndex* GetReference() const;

    Entries entries;
    int refIndex = -1;

  private:
    template <class Match>
    bool RemoveWhere(Match match);
    bool ReadOldestForm(const Serialization::IReadDataStream& stream);
    bool ReadEntries(const Serialization::IReadDataStream& stream);
  };

  CParamsMappingTable() = default;
  CParamsMappingTable(const CParamsMappingTable&) = default;
  CParamsMappingTable& operator=(const CParamsMappingTable&) = default;
  ~CParamsMappingTable() override = default;

  // The table itself for its class id, else null.
  const void* GetInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  CParamsMappingTable* Clone() const override { return new CParamsMappingTable(*this); }
  // Equal only when both are tables and neither holds a list: every store of
  // a table with lists counts as a change, so its listeners rebuild.
  bool IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  // Object "map" with "mCount" and "m0".. Always true, as stored tables
  // have always reported.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  int GetCount() const { return static_cast<int>(m_lists.size()); }
  // Growing appends empty lists; shrinking drops lists from the end.
  void SetCount(int count);
  const PluginParamIndexes& GetAt(int index) const { return m_lists[index]; }
  PluginParamIndexes& GetAt(int index) { return m_lists[index]; }
  // Same lists, entries and references (what IsEqual does not tell).
  bool HasSameContent(const CParamsMappingTable& other) const { return m_lists == other.m_lists; }

  // The table in a property value, or null when the value is none or not a
  // table (nothing mapped).
  static const CParamsMappingTable* From(const DataModel::Objects::IDynamicPropertyValue* value);

private:
  class CListsReader;

  std::vector<PluginParamIndexes> m_lists;
};

} // namespace Korva::Audio::PluginHost
