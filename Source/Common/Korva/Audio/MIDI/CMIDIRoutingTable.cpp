/*
 * Keeps a sorted list of connections and a second, slot-grouped view of it that is derived and
 * never edited on its own. Adding, removing and reading each change the list first and then
 * rebuild the grouped view. Reading goes through a helper that alters the list in place, and the
 * table then restores its own rules before the view is built. Equality, ordering and duplicate
 * removal share one five-field key, while pattern matching has its own wildcard rules.
 */
#include "Korva/Audio/MIDI/CMIDIRoutingTable.h"

#include "Korva/Runtime/TObjectFactory.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/Serialization/Streams/StreamElementAccess.h"
#include "Korva/Serialization/Serializers/TStdContainerSerializer.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace Korva::Audio::MIDI {

namespace {

constexpr const char* kConnectionsKey = "connections";
// Compared with the type integers that are stored in streams, so changing either number changes
// what saved tables mean.
constexpr int kNodeType = 0;
constexpr int kSlotType = 1;
constexpr const char* kItemPrefix = "c";

using Connection = CMIDIRoutingTable::MIDIConnection;

// Initialising this constant performs the registration. Its value is not read afterwards.
[[maybe_unused]] const bool s_registered =
    Runtime::RegisterStaticObjectFactory<CMIDIRoutingTable, DataModel::Objects::IDynamicPropertyValue>();

bool IsOwnClassId(const char* interfaceId)
{
  return interfaceId != nullptr && std::strcmp(interfaceId, CMIDIRoutingTable::GetClassId()) == 0;
}

// A tuple of references, so comparing copies nothing. Both == and < use it, which lets sort
// followed by unique find every duplicate. Channel comes last, so connections with the same ends
// lie side by side, the all-channels one first.
auto Key(const Connection& c)
{
  return std::tie(c.sourceType, c.sourceIndex, c.destinationType, c.destinationIndex, c.channel);
}

bool FieldMatches(int value, int pattern, int wildcard)
{
  return pattern == wildcard || pattern == value;
}

// Reads the "connections" level into a list: existing connections are read
// in place, new ones appended while their entries are there, and surplus
// ones removed. Unlike a plain container reader it stops at the first entry
// that is missing or unreadable, so that a stored count (network and preset
// input) never makes it append entries that are not in the stream.
class CConnectionsReader : public Serialization::IDeSerialize
{
public:
  explicit CConnectionsReader(CMIDIRoutingTable::Connections& connections) : m_connections(connections) {}

  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    namespace Access = Serialization::StreamElementAccess;
    const std::string prefix = Access::MakePrefix(kItemPrefix);
    const bool incremental = stream.IsIncremental();
    // Starts as the present size so that an incremental stream without a count still visits each
    // existing entry.
    int count = static_cast<int>(m_connections.size());
    bool complete = stream.ReadInt(Access::MakeKey(prefix, -1).c_str(), count);
    // A negative count is treated as a missing one. Left as it is, it would skip the loop and the
    // erase at the end would empty the list.
    if (complete && count < 0)
    {
      complete = false;
      count = static_cast<int>(m_connections.size());
    }
    // Returns before anything is changed, so a complete stream without a usable count leaves the
    // list as it was.
    if (!complete && !incremental)
      return false;

    auto connection = m_connections.begin();
    int index = 0;
    for (; index < count; ++index)
    {
      const std::string key = Access::MakeKey(prefix, index);
      if (connection != m_connections.end())
      {
        // In an incremental stream an absent entry is unchanged; in a
        // complete one the table ends before it.
        if (!stream.ReadObject(key.c_str(), *connection) && !incremental)
        {
          complete = false;
          break;
        }
        ++connection;
        continue;
      }
      // Fields the stream leaves out stay at -1 here, and the table drops such an entry once
      // reading is done.
      Connection added;
      if (!stream.ReadObject(key.c_str(), added))
      {
        complete = false;
        break;
      }
      m_connections.push_back(added);
      connection = m_connections.end();
    }
    // Removes everything from the first entry not accepted. With five connections and a stored
    // count of 3, the last two go. If entry 1 of four fails in a complete stream, entry 0 stays
    // and entries 1 to 3 go, including any fields already read into entry 1.
    m_connections.erase(connection, m_connections.end());
    return complete || incremental;
  }

private:
  CMIDIRoutingTable::Connections& m_connections;
};

} // namespace

bool Connection::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  bool written = stream.WriteInt("sourceType", sourceType);
  // The write stands before && so that it still happens after an earlier one failed.
  written = stream.WriteInt("sourceIndex", sourceIndex) && written;
  written = stream.WriteInt("destinationType", destinationType) && written;
  written = stream.WriteInt("destinationIndex", destinationIndex) && written;
  written = stream.WriteInt("channel", channel) && written;
  return written;
}

bool Connection::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // As in writing, each read comes before its &&, so one missing key does not keep the later
  // fields from being read.
  bool read = stream.ReadInt("sourceType", sourceType);
  read = stream.ReadInt("sourceIndex", sourceIndex) && read;
  read = stream.ReadInt("destinationType", destinationType) && read;
  read = stream.ReadInt("destinationIndex", destinationIndex) && read;
  read = stream.ReadInt("channel", channel) && read;
  return read || stream.IsIncremental();
}

bool Connection::operator==(const Connection& other) const
{
  return Key(*this) == Key(other);
}

bool Connection::operator<(const Connection& other) const
{
  return Key(*this) < Key(other);
}

// The wildcards belong to the pattern alone. Pattern (0, -1, 1, 3, 0) matches every connection
// from a node into slot 3 on any channel. Channel 0 in a pattern therefore cannot single out the
// all-channels connection, and a pattern on channel 5 does not match a connection stored with
// channel 0.
bool Connection::Matches(const Connection& pattern) const
{
  return FieldMatches(sourceType, pattern.sourceType, -1) && FieldMatches(sourceIndex, pattern.sourceIndex, -1) &&
         FieldMatches(destinationType, pattern.destinationType, -1) &&
         FieldMatches(destinationIndex, pattern.destinationIndex, -1) && FieldMatches(channel, pattern.channel, 0);
}

bool Connection::HasSameEnds(const Connection& other) const
{
  return sourceType == other.sourceType && sourceIndex == other.sourceIndex &&
         destinationType == other.destinationType && destinationIndex == other.destinationIndex;
}

bool Connection::IsValid() const
{
  return sourceType >= 0 && sourceIndex >= 0 && destinationType >= 0 && destinationIndex >= 0 && channel >= 0;
}

const void* CMIDIRoutingTable::GetInterface(const char* interfaceId) const
{
  return IsOwnClassId(interfaceId) ? this : nullptr;
}

void* CMIDIRoutingTable::GetInterface(const char* interfaceId)
{
  return IsOwnClassId(interfaceId) ? this : nullptr;
}

// The grouped routes are copied along with the list, stamp included, so the clone needs no
// rebuild.
CMIDIRoutingTable* CMIDIRoutingTable::Clone() const
{
  return new CMIDIRoutingTable(*this);
}

bool CMIDIRoutingTable::IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const
{
  // IDynamicPropertyValue is a virtual base, from which static_cast cannot go down. The pointer
  // returned by GetInterface was made from a CMIDIRoutingTable, so casting it back to that type is
  // valid.
  const auto* table = static_cast<const CMIDIRoutingTable*>(other.GetInterface(GetClassId()));
  return table != nullptr && table->m_connections == m_connections;
}

bool CMIDIRoutingTable::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  const Serialization::TStdContainerSerializer<Connections> writer(&m_connections, kItemPrefix);
  return stream.WriteObject(kConnectionsKey, writer);
}

bool CMIDIRoutingTable::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  CConnectionsReader reader(m_connections);
  bool complete = stream.ReadObject(kConnectionsKey, reader);
  // A stored connection with a negative field is damage, not a route.
  if (m_connections.remove_if([](const Connection& c) { return !c.IsValid(); }) > 0)
    complete = false;
  // Sorting has to come before unique, which removes only neighbouring duplicates. Entries read in
  // place may have changed their order or become equal. These steps run after a failed read too,
  // because the list may be partly changed by then.
  m_connections.sort();
  m_connections.unique();
  RebuildSlotRoutes();
  return complete || stream.IsIncremental();
}

bool CMIDIRoutingTable::AddConnection(const Connection& connection)
{
  // This also refuses a reference to one of the table's own connections, so the erasing below
  // cannot destroy the argument while it is in use.
  if (!connection.IsValid() || std::find(m_connections.begin(), m_connections.end(), connection) != m_connections.end())
    return false;
  // With channel 0 stored for some ends, adding channel 5 removes that entry, while an entry on
  // channel 4 with the same ends stays.
  if (connection.channel != 0)
  {
    const Connection allChannels(connection.sourceType, connection.sourceIndex, connection.destinationType,
                                 connection.destinationIndex, 0);
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
      if (*it == allChannels)
      {
        // The list holds no duplicates, so there is at most one to find. The loop must end here
        // because erase invalidates the iterator.
        m_connections.erase(it);
        break;
      }
  }
  else
  {
    m_connections.remove_if([&](const Connection& c) { return c.HasSameEnds(connection); });
  }
  m_connections.push_back(connection);
  m_connections.sort();
  RebuildSlotRoutes();
  return true;
}

bool CMIDIRoutingTable::RemoveConnections(const Connection& pattern)
{
  const auto removed = m_connections.remove_if([&](const Connection& c) { return c.Matches(pattern); });
  // Without a removal the routes are not rebuilt, so their stamp stays the same and what readers
  // found under it still holds.
  if (removed == 0)
    return false;
  RebuildSlotRoutes();
  return true;
}

// Must follow every change of the list. Connection (0, 2, 1, 5, 3) becomes an input of slot 5 from
// node 2 on channel 3, and (1, 5, 0, 7, 0) becomes an output of slot 5 to node 7. Node-to-node and
// slot-to-slot connections stay in the list only.
void CMIDIRoutingTable::RebuildSlotRoutes()
{
  m_slotRoutes.Clear();
  for (const Connection& c : m_connections)
  {
    if (c.sourceType == kNodeType && c.destinationType == kSlotType)
      m_slotRoutes.AddInput(c.destinationIndex, c.sourceIndex, c.channel);
    else if (c.sourceType == kSlotType && c.destinationType == kNodeType)
      m_slotRoutes.AddOutput(c.sourceIndex, c.destinationIndex);
  }
  // Until this call the added routes are only pending and no slot can be found.
  m_slotRoutes.Finish();
}

// The list is sorted, so of several matches the one with the smallest key is returned. The
// iterator holds until that connection is removed.
CMIDIRoutingTable::Connections::const_iterator CMIDIRoutingTable::FindConnection(const Connection& pattern) const
{
  for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
    if (it->Matches(pattern))
      return it;
  return m_connections.end();
}

} // namespace Korva::Audio::MIDI
