#pragma once

#include "Korva/Audio/MIDI/CMIDISlotRoutes.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

#include <list>

namespace Korva::Audio::MIDI {

// The MIDI connections of the product: which node (bus) feeds which
// processing slot's MIDI input, on which channel, and which slot's MIDI output
// feeds which node. Kept sorted and free of duplicates, so two tables with the
// same connections compare equal. The model owns a table as the value of a
// custom property; the editor changes a clone and sets it as the new value,
// so the router never sees a table change while a block is processed. The
// object factory registry creates empty tables by class id for the dynamic
// property value interface.
class CMIDIRoutingTable : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
  static const char* GetClassId() { return "{8AEA2701-2745-4DF5-A676-A38410DC2723}"; }

  // One connection. Types: 0 a node, 1 a slot; channel 0 means all channels,
  // 1 to 16 one channel. In a pattern, -1 in a type or index and 0 in the
  // channel match anything.
  class MIDIConnection : public virtual Serialization::ISerializable
  {
  public:
    MIDIConnection() = default;
    MIDIConnection(int sourceType, int sourceIndex, int destinationType, int destinationIndex, int channel = 0)
        : sourceType(sourceType), sourceIndex(sourceIndex), destinationType(destinationType),
          destinationIndex(destinationIndex), channel(channel)
    {}
    MIDIConnection(const MIDIConnection&) = default;
    MIDIConnection& operator=(const MIDIConnection&) = default;

    // The five integers "sourceType", "sourceIndex", "destinationType",
    // "destinationIndex", "channel"; true when all five were written.
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    ~MIDIConnection() override = default;
    // A missing key leaves its field as it was. True when all five were
    // read, else whether the stream is incremental.
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    bool operator==(const MIDIConnection& other) const;
    // Lexicographic by source type, source index, destination type,
    // destination index, channel.
    bool operator<(const MIDIConnection& other) const;
    bool Matches(const MIDIConnection& pattern) const;
    bool HasSameEnds(const MIDIConnection& other) const;
    // No field is negative: what a table may hold.
    bool IsValid() const;

    int sourceType = -1;
    int sourceIndex = -1;
    int destinationType = -1;
    int destinationIndex = -1;
    int channel = 0;
  };

  using Connections = std::list<MIDIConnection>;

  CMIDIRoutingTable() = default;
  CMIDIRoutingTable(const CMIDIRoutingTable&) = default;
  CMIDIRoutingTable& operator=(const CMIDIRoutingTable&) = default;
  // The table itself for its class id, else null.
  const void* GetInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  ~CMIDIRoutingTable() override = default;
  // A new table with copies of the connections; the caller owns it.
  CMIDIRoutingTable* Clone() const override;
  // True for another routing table with the same connections.
  bool IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  // One object "connections": "cCount" and one object "c<index>" per
  // connection. False when the stream failed a write, so that a save that
  // lost the table says so.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Reads the stored connections entry by entry and stops at the first that
  // cannot be read, so a stored count sizes nothing. Afterwards the table
  // keeps its rules: connections with a negative field are dropped, the rest
  // sorted and duplicates removed. True when everything was there, else
  // whether the stream is incremental.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // Refused (false) when a field is negative or an equal connection exists.
  // A connection on one channel replaces the all-channels connection with the
  // same ends; one on all channels replaces every connection with the same
  // ends.
  bool AddConnection(const MIDIConnection& connection);
  // Removes every connection matching the pattern; true when one was
  // removed.
  bool RemoveConnections(const MIDIConnection& pattern);
  // The first connection matching the pattern, or GetConnections().end().
  Connections::const_iterator FindConnection(const MIDIConnection& pattern) const;

  const Connections& GetConnections() const { return m_connections; }
  int GetCount() const { return static_cast<int>(m_connections.size()); }
  // The connections from nodes into slots and from slots into nodes, grouped
  // by slot and kept up to date with every change of the table.
  const CMIDISlotRoutes& GetSlotRoutes() const { return m_slotRoutes; }

private:
  void RebuildSlotRoutes();

  Connections m_connections;
  CMIDISlotRoutes m_slotRoutes;
};

} // namespace Korva::Audio::MIDI
