/*
 * Exercises the MIDI routing table through its public calls: what it accepts and in what order it
 * keeps it, how patterns find and remove connections, and what a save or load leaves behind.
 * Adding, comparing and loading all rest on one rule, that the list is kept sorted and free of
 * duplicates, so most tests compare whole ordered lists through ListOf. Load tests describe a
 * stored table in SStoredForm, write it with CStoredTable and CStoredEntryWriter into a memory
 * data object, and then let the table read that. CIncrementalView wraps such a stream to switch
 * the load to keeping absent values.
 */
#include "Korva/Audio/MIDI/CMIDIRoutingTable.h"

#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::MIDI {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace that
// encloses the connection type; in the unnamed namespace below, failure messages would not use it.
void PrintTo(const CMIDIRoutingTable::MIDIConnection& c, std::ostream* out)
{
  *out << "(" << c.sourceType << ":" << c.sourceIndex << " -> " << c.destinationType << ":" << c.destinationIndex
       << " ch " << c.channel << ")";
}
} // namespace Korva::Audio::MIDI

namespace {

using namespace Korva::Audio::MIDI;
using Connection = CMIDIRoutingTable::MIDIConnection;
using Korva::Serialization::CMemDataObject;
using Korva::Serialization::CXmlDataObject;

// The two end types a connection can name in these tests, used for sourceType as well as
// destinationType.
constexpr int kNode = 0;
constexpr int kSlot = 1;

// Copies the connections in table order, so comparing the result with an expected list checks the
// sorting as well as the contents.
std::vector<Connection> ListOf(const CMIDIRoutingTable& table)
{
  return {table.GetConnections().begin(), table.GetConnections().end()};
}

struct SAddCase
{
  const char* name;
  std::vector<Connection> added;
  // What AddConnection returns for the entry of added at the same index. Both lists need the same
  // length, as the loop below indexes this one by the size of the other.
  std::vector<bool> results;
  std::vector<Connection> expected;
};

TEST(CMIDIRoutingTableTest, AddConnectionRules)
{
  // Channel 0 stands for all channels; the two after it are the same route limited to one channel.
  const Connection node1Slot2(kNode, 1, kSlot, 2, 0);
  const Connection node1Slot2Ch3(kNode, 1, kSlot, 2, 3);
  const Connection node1Slot2Ch5(kNode, 1, kSlot, 2, 5);
  // A refused add returns false and a replacing add returns true. For example, adding channel 5,
  // then 3, then 0 on one route returns true three times and leaves just the channel 0 entry,
  // while 5 and 3 alone both stay, sorted as 3, 5.
  const SAddCase cases[] = {
      {"twice", {node1Slot2, node1Slot2}, {true, false}, {node1Slot2}},
      {"all channels replaces one channel", {node1Slot2Ch3, node1Slot2}, {true, true}, {node1Slot2}},
      {"one channel replaces all channels", {node1Slot2, node1Slot2Ch3}, {true, true}, {node1Slot2Ch3}},
      {"two channels stay", {node1Slot2Ch5, node1Slot2Ch3}, {true, true}, {node1Slot2Ch3, node1Slot2Ch5}},
      {"all channels replaces every channel",
       {node1Slot2Ch5, node1Slot2Ch3, node1Slot2},
       {true, true, true},
       {node1Slot2}},
      {"negative fields refused",
       {Connection(kNode, 1, kSlot, 2, -1), Connection(kNode, -1, kSlot, 2, 0), Connection(-1, 1, kSlot, 2),
        Connection(kNode, 1, -1, 2), Connection(kNode, 1, kSlot, -1)},
       {false, false, false, false, false},
       {}},
      {"kept sorted",
       {Connection(kSlot, 2, kNode, 0), Connection(kNode, 1, kSlot, 0), Connection(kNode, 0, kSlot, 1)},
       {true, true, true},
       {Connection(kNode, 0, kSlot, 1), Connection(kNode, 1, kSlot, 0), Connection(kSlot, 2, kNode, 0)}},
      {"other ends untouched",
       {Connection(kNode, 1, kSlot, 2, 4), Connection(kNode, 1, kSlot, 3, 0), Connection(kNode, 2, kSlot, 2, 0)},
       {true, true, true},
       {Connection(kNode, 1, kSlot, 2, 4), Connection(kNode, 1, kSlot, 3, 0), Connection(kNode, 2, kSlot, 2, 0)}},
  };
  for (const SAddCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    // A new table for each case, so no connection carries over into the next expected list.
    CMIDIRoutingTable table;
    for (std::size_t index = 0; index < test.added.size(); ++index)
      EXPECT_EQ(table.AddConnection(test.added[index]), test.results[index]) << "connection " << index;
    EXPECT_EQ(ListOf(table), test.expected);
  }
}

TEST(CMIDIRoutingTableTest, PatternsRemoveAndFind)
{
  CMIDIRoutingTable table;
  // Nodes 0 and 1 take turns, so slot 4 is fed by node 0 (4 % 2). With the two connections added
  // below, the table holds eight, three of which touch slot 4.
  for (int slot = 0; slot < 6; ++slot)
    table.AddConnection(Connection(kNode, slot % 2, kSlot, slot));
  table.AddConnection(Connection(kNode, 3, kSlot, 4, 7));
  table.AddConnection(Connection(kSlot, 4, kNode, 2));

  // A field of -1 matches any value and channel 0 matches any channel. This pattern covers node 0
  // into slot 4 and node 3 into slot 4 on channel 7, but not the connection that leaves slot 4.
  const Connection intoSlot4(-1, -1, kSlot, 4, 0);
  // Two connections match; the one from node 0 is returned because it sorts before the one from
  // node 3.
  auto found = table.FindConnection(intoSlot4);
  ASSERT_NE(found, table.GetConnections().end());
  EXPECT_EQ(*found, Connection(kNode, 0, kSlot, 4));
  // A channel other than 0 has to match exactly: the route from node 3 exists on channel 7, so
  // asking for channel 8 finds nothing.
  EXPECT_EQ(table.FindConnection(Connection(kNode, 3, kSlot, 4, 8)), table.GetConnections().end());

  EXPECT_TRUE(table.RemoveConnections(intoSlot4));
  EXPECT_FALSE(table.RemoveConnections(intoSlot4));
  // Eight connections less the two into slot 4.
  EXPECT_EQ(table.GetCount(), 6);
  EXPECT_NE(table.FindConnection(Connection(kSlot, 4, -1, -1)), table.GetConnections().end());
  // A default-constructed connection is a pattern that matches everything, so removing it empties
  // the table.
  EXPECT_TRUE(table.RemoveConnections(Connection()));
  EXPECT_EQ(table.GetCount(), 0);
}

TEST(CMIDIRoutingTableTest, EqualityCloneAndIdentity)
{
  CMIDIRoutingTable a;
  CMIDIRoutingTable b;
  const Connection connections[] = {Connection(kSlot, 2, kNode, 0), Connection(kNode, 1, kSlot, 0),
                                    Connection(kNode, 0, kSlot, 1, 9)};
  for (const Connection& c : connections)
    a.AddConnection(c);
  // Adds the same connections in reverse. Equality holds because both tables sort what they get,
  // whatever the order of the calls.
  for (int index = 2; index >= 0; --index)
    b.AddConnection(connections[index]);
  EXPECT_TRUE(a.IsEqual(b));
  b.AddConnection(Connection(kNode, 5, kSlot, 5));
  EXPECT_FALSE(a.IsEqual(b));

  // The caller owns the clone and has to delete it.
  const std::unique_ptr<CMIDIRoutingTable> clone(a.Clone());
  EXPECT_TRUE(clone->IsEqual(a));
  EXPECT_EQ(clone->GetInterface(CMIDIRoutingTable::GetClassId()), clone.get());
  // The registry test below passes this same id to CreateObject as the interface wanted, yet
  // GetInterface does not answer to it; it knows the class id.
  EXPECT_EQ(clone->GetInterface("{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}"), nullptr);
  EXPECT_EQ(clone->GetInterface(nullptr), nullptr);
  EXPECT_STREQ(clone->GetTypeId(), "{8AEA2701-2745-4DF5-A676-A38410DC2723}");
  EXPECT_FALSE(a.IsEqual(Korva::DataModel::Objects::CEmptyDynamicPropertyValue()));
}

TEST(CMIDIRoutingTableTest, RegistryCreatesEmptyTablesByClassAndInterfaceId)
{
  using Korva::DataModel::Objects::IDynamicPropertyValue;
  // The result is cast to the interface that was asked for. The table itself is then reached
  // through GetInterface with the class id, not by casting the created pointer directly.
  const std::unique_ptr<IDynamicPropertyValue> value(static_cast<IDynamicPropertyValue*>(
      Korva::Runtime::CreateObject("{8AEA2701-2745-4DF5-A676-A38410DC2723}", "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}")));
  ASSERT_NE(value, nullptr);
  const auto* table = static_cast<const CMIDIRoutingTable*>(value->GetInterface(CMIDIRoutingTable::GetClassId()));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetCount(), 0);
  EXPECT_EQ(Korva::Runtime::CreateObject("{8AEA2701-2745-4DF5-A676-A38410DC2723}", "{00000000-0000-0000-0000-000000000000}"),
            nullptr);
}

// Builds slots + 2 connections: node 0 into each slot, one from a slot back to a node, and one
// limited to channel 16, so both directions and a non-zero channel are covered.
CMIDIRoutingTable DefaultLikeTable(int slots)
{
  CMIDIRoutingTable table;
  for (int slot = 0; slot < slots; ++slot)
    table.AddConnection(Connection(kNode, 0, kSlot, slot));
  table.AddConnection(Connection(kSlot, 3, kNode, 1, 0));
  table.AddConnection(Connection(kNode, 2, kSlot, 7, 16));
  return table;
}

// Both data objects: the binary blob of the network and the XML of presets.
TEST(CMIDIRoutingTableTest, SavedFormRoundTripsThroughBothDataObjects)
{
  const CMIDIRoutingTable table = DefaultLikeTable(64);

  CMemDataObject blob;
  ASSERT_TRUE(table.SerializeTo(blob));
  std::vector<uint8_t> bytes(blob.GetBinarySize());
  uint64_t written = 0;
  ASSERT_TRUE(blob.WriteBinary(bytes.data(), written));
  CMemDataObject loadedBlob;
  // Loads just the number of bytes reported as written, not the size of the buffer.
  uint64_t size = written;
  ASSERT_TRUE(loadedBlob.ReadBinary(bytes.data(), size));
  CMIDIRoutingTable fromBlob;
  EXPECT_TRUE(fromBlob.DeSerializeFrom(loadedBlob));
  EXPECT_TRUE(fromBlob.IsEqual(table));

  CXmlDataObject xml;
  ASSERT_TRUE(table.SerializeTo(xml));
  char* text = nullptr;
  ASSERT_TRUE(xml.SaveToString(text));
  // SaveToString hands over an array that the caller must free with delete[].
  const std::unique_ptr<char[]> owned(text);
  const std::string document(text);
  EXPECT_NE(document.find("connections"), std::string::npos);
  EXPECT_NE(document.find("cCount=\"66\""), std::string::npos);
  CXmlDataObject loadedXml;
  ASSERT_TRUE(loadedXml.LoadFromString(text, std::strlen(text)));
  // Starts with five connections of its own, so the equality below also shows that a load replaces
  // the old contents and does not add to them.
  CMIDIRoutingTable fromXml = DefaultLikeTable(3);
  EXPECT_TRUE(fromXml.DeSerializeFrom(loadedXml));
  EXPECT_TRUE(fromXml.IsEqual(table));
}

// A stream that refuses every value, as a full or broken store does.
class CRefusingStream : public Korva::Serialization::IWriteDataStream
{
public:
  bool WriteBool(const char*, const bool&) override { return false; }
  bool WriteInt(const char*, const int&) override { return false; }
  bool WriteInt64(const char*, const int64_t&) override { return false; }
  bool WriteFloat(const char*, const float&) override { return false; }
  bool WriteDouble(const char*, const double&) override { return false; }
  bool WriteString(const char*, const char*) override { return false; }
  bool WriteData(const char*, const void*, uint64_t) override { return false; }
  bool WriteObject(const char*, const Korva::Serialization::ISerialize&) override { return false; }
  const void* GetContext() const override { return nullptr; }
};

TEST(CMIDIRoutingTableTest, SavingIntoAFailingStreamReportsFailure)
{
  // WriteObject refuses without calling the object it is given, so a connection is also saved
  // directly to reach the writes of its own fields.
  CRefusingStream stream;
  EXPECT_FALSE(DefaultLikeTable(2).SerializeTo(stream));
  EXPECT_FALSE(Connection(kNode, 0, kSlot, 0).SerializeTo(stream));
}

// A saved table written by hand, key by key, as a stored preset or a network
// message may hold it.
struct SStoredEntry
{
  // In the order of kKeys in CStoredEntryWriter: source type and index, destination type and
  // index, channel.
  int fields[5];
  int present = 5; // how many of the five keys are written
};

// The count is written as given and never derived from entries, so a case can make the two
// disagree.
struct SStoredForm
{
  bool writeCount = true;
  int count = 0;
  // With a skip of 1, two entries are stored as c1 and c2, and c0 is absent.
  int skip = 0; // the index of the first entry
  std::vector<SStoredEntry> entries;
};

class CStoredEntryWriter : public Korva::Serialization::ISerialize
{
public:
  explicit CStoredEntryWriter(const SStoredEntry& entry) : m_entry(entry) {}
  bool SerializeTo(Korva::Serialization::IWriteDataStream& stream) const override
  {
    static const char* const kKeys[] = {"sourceType", "sourceIndex", "destinationType", "destinationIndex", "channel"};
    for (int field = 0; field < m_entry.present; ++field)
      stream.WriteInt(kKeys[field], m_entry.fields[field]);
    // A partial entry still counts as written, so the damage is met only when the table loads it.
    return true;
  }

private:
  // Borrowed, not copied: the entry has to outlive the writer.
  const SStoredEntry& m_entry;
};

class CStoredTable : public Korva::Serialization::ISerialize
{
public:
  explicit CStoredTable(const SStoredForm& form) : m_form(form) {}
  bool SerializeTo(Korva::Serialization::IWriteDataStream& stream) const override
  {
    if (m_form.writeCount)
      stream.WriteInt("cCount", m_form.count);
    for (std::size_t index = 0; index < m_form.entries.size(); ++index)
      stream.WriteObject(("c" + std::to_string(int(index) + m_form.skip)).c_str(),
                         CStoredEntryWriter(m_form.entries[index]));
    return true;
  }

private:
  const SStoredForm& m_form;
};

struct SLoadCase
{
  const char* name;
  SStoredForm stored;
  int tableBefore; // connections in the table before the load
  bool result;
  std::vector<Connection> expected;
};

// Stored tables are network and preset input: counts that lie, missing and
// damaged entries, duplicates and unsorted entries.
TEST(CMIDIRoutingTableTest, LoadKeepsTheTableRules)
{
  const SStoredEntry a{{kNode, 1, kSlot, 2, 0}};
  const SStoredEntry b{{kNode, 0, kSlot, 1, 0}};
  const SStoredEntry c{{kSlot, 2, kNode, 0, 4}};
  const SStoredEntry negative{{kNode, -1, kSlot, 2, 0}};
  // Three keys are written, so destinationIndex and channel are absent from this entry.
  const SStoredEntry partial{{kNode, 5, kSlot, 5, 0}, 3};
  const Connection ca(kNode, 1, kSlot, 2), cb(kNode, 0, kSlot, 1), cc(kSlot, 2, kNode, 0, 4);
  const Connection before0(kNode, 0, kSlot, 0), before1(kNode, 0, kSlot, 1);

  // A false result does not mean nothing was loaded. Without a usable count the table stays as it
  // was; with one, the old contents go and the good entries read are kept. An entry with a
  // negative field is skipped and reading goes on, so a, negative, b gives both a and b. A missing
  // or partial entry ends the reading, so a, partial, b gives just a.
  const SLoadCase cases[] = {
      {"two into empty, sorted", {true, 2, 0, {a, b}}, 0, true, {cb, ca}},
      {"two into five leaves two", {true, 2, 0, {a, b}}, 5, true, {cb, ca}},
      {"empty table", {true, 0, 0, {}}, 5, true, {}},
      {"huge count stops at the last entry", {true, 0x7FFFFFFF, 0, {a, b, c}}, 0, false, {cb, ca, cc}},
      {"count above the entries keeps what is there", {true, 5, 0, {a, b}}, 0, false, {cb, ca}},
      {"negative count", {true, -3, 0, {a, b}}, 2, false, {before0, before1}},
      {"missing count", {false, 0, 0, {a, b}}, 2, false, {before0, before1}},
      {"a gap ends the table", {true, 3, 0, {a, b}}, 0, false, {cb, ca}},
      {"entries after a missing first are not read", {true, 3, 1, {a, b}}, 4, false, {}},
      {"duplicates removed", {true, 3, 0, {a, b, a}}, 0, true, {cb, ca}},
      {"negative fields dropped", {true, 3, 0, {a, negative, b}}, 0, false, {cb, ca}},
      {"a damaged entry ends the table", {true, 3, 0, {a, partial, b}}, 0, false, {ca}},
      {"a damaged entry over an existing one", {true, 2, 0, {a, partial}}, 3, false, {ca}},
  };
  for (const SLoadCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    CMemDataObject stream;
    stream.WriteObject("connections", CStoredTable(test.stored));
    CMIDIRoutingTable table;
    // Gives node 0 into slots 0, 1 and so on, which is why before0 and before1 describe a table of
    // two that the load left alone.
    for (int slot = 0; slot < test.tableBefore; ++slot)
      table.AddConnection(Connection(kNode, 0, kSlot, slot));
    EXPECT_EQ(table.DeSerializeFrom(stream), test.result);
    EXPECT_EQ(ListOf(table), test.expected);
  }
}

TEST(CMIDIRoutingTableTest, MissingTableLevel)
{
  // An empty stream has no "connections" object at all. That fails and leaves the table unchanged,
  // unlike a present table whose first entry is missing, which empties it.
  CMemDataObject stream;
  CMIDIRoutingTable table = DefaultLikeTable(2);
  const CMIDIRoutingTable before = table;
  EXPECT_FALSE(table.DeSerializeFrom(stream));
  EXPECT_TRUE(table.IsEqual(before));
}

// Sees a stream and all its levels as incremental: an absent value means
// "unchanged".
class CIncrementalView : public Korva::Serialization::IReadDataStream
{
public:
  explicit CIncrementalView(const IReadDataStream& inner) : m_inner(inner) {}
  bool IsIncremental() const override { return true; }
  bool ReadBool(const char* name, bool& value) const override { return m_inner.ReadBool(name, value); }
  bool ReadInt(const char* name, int& value) const override { return m_inner.ReadInt(name, value); }
  bool ReadInt64(const char* name, int64_t& value) const override { return m_inner.ReadInt64(name, value); }
  bool ReadFloat(const char* name, float& value) const override { return m_inner.ReadFloat(name, value); }
  bool ReadDouble(const char* name, double& value) const override { return m_inner.ReadDouble(name, value); }
  bool ReadString(const char* name, char*& value) const override { return m_inner.ReadString(name, value); }
  bool ReadData(const char* name, void*& data, int& size) const override { return m_inner.ReadData(name, data, size); }
  bool ReadData(const char* name, void*& data, uint64_t& size) const override
  {
    return m_inner.ReadData(name, data, size);
  }
  // Passes the inner stream a CLevel in place of the object, so the nested stream is wrapped as
  // well. Forwarding the object directly would let it see the inner stream's own IsIncremental
  // answer one level down.
  bool ReadObject(const char* name, Korva::Serialization::IDeSerialize& object) const override
  {
    CLevel level(object);
    return m_inner.ReadObject(name, level);
  }
  // The const pointer parameter makes the call below choose the overload of the same shape; a
  // plain void* variable would go to the one taking void*& instead.
  bool ReadData(const char* name, void* const& buffer, uint64_t& size) const override
  {
    return m_inner.ReadData(name, buffer, size);
  }
  const void* GetContext() const override { return m_inner.GetContext(); }

private:
  class CLevel : public Korva::Serialization::IDeSerialize
  {
  public:
    explicit CLevel(IDeSerialize& object) : m_object(object) {}
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
      // Lives only for this call, so the object must not keep a reference to the stream it reads
      // from.
      const CIncrementalView view(stream);
      return m_object.DeSerializeFrom(view);
    }

  private:
    IDeSerialize& m_object;
  };

  const IReadDataStream& m_inner;
};

TEST(CMIDIRoutingTableTest, IncrementalStreamsKeepWhatIsAbsent)
{
  SStoredForm stored;
  // In a plain stream a missing count fails the load; here it means the number of connections
  // stays the same, five in this table.
  stored.writeCount = false;
  stored.entries = {{{kNode, 9, kSlot, 9, 0}}};
  CMemDataObject stream;
  stream.WriteObject("connections", CStoredTable(stored));

  CMIDIRoutingTable table = DefaultLikeTable(3);
  EXPECT_TRUE(table.DeSerializeFrom(CIncrementalView(stream)));
  // Entry 0 was replaced, the other entries are unchanged, and the table is
  // sorted again.
  std::vector<Connection> expected = ListOf(DefaultLikeTable(3));
  // Entry 0 is the first in sorted order, node 0 into slot 0. Its replacement from node 9 sorts
  // behind the route from node 2, so the list has to be sorted again before comparing.
  expected.front() = Connection(kNode, 9, kSlot, 9);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ListOf(table), expected);

  // A count above the entries in an incremental stream appends nothing
  // that is not there.
  stored.writeCount = true;
  stored.count = 1000000;
  CMemDataObject counted;
  counted.WriteObject("connections", CStoredTable(stored));
  // Holds two connections. Entry 0 replaces the first, and the 999999 entries that the count
  // claims beyond it are absent, so two remain and the load still succeeds.
  CMIDIRoutingTable small = DefaultLikeTable(0);
  EXPECT_TRUE(small.DeSerializeFrom(CIncrementalView(counted)));
  EXPECT_EQ(small.GetCount(), 2);
}

} // namespace
