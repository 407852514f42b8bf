#include "Korva/Audio/MIDI/CMIDISlotRoutes.h"

#include "Korva/Audio/MIDI/CMIDIRoutingTable.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Korva::Audio::MIDI;
using Connection = CMIDIRoutingTable::MIDIConnection;

constexpr int kNode = 0;
constexpr int kSlot = 1;

// What the table says about one slot, walking every connection in order: the
// (node, channel) pairs routed into it and the nodes it writes.
struct SWalked
{
  std::vector<std::pair<int, int>> inputs;
  std::vector<int> outputs;
  bool operator==(const SWalked&) const = default;
};

SWalked Walk(const CMIDIRoutingTable& table, int slot)
{
  SWalked walked;
  for (const Connection& c : table.GetConnections())
  {
    if (c.sourceType == kNode && c.destinationType == kSlot && c.destinationIndex == slot)
      walked.inputs.emplace_back(c.sourceIndex, c.channel);
    else if (c.sourceType == kSlot && c.sourceIndex == slot && c.destinationType == kNode)
      walked.outputs.push_back(c.destinationIndex);
  }
  return walked;
}

SWalked Grouped(const CMIDIRoutingTable& table, int slot)
{
  SWalked grouped;
  const CMIDISlotRoutes& routes = table.GetSlotRoutes();
  const CMIDISlotRoutes::SSlot* found = routes.Find(slot);
  if (found == nullptr)
    return grouped;
  EXPECT_EQ(found->slot, slot);
  for (int index = 0; index < found->inputCount; ++index)
    grouped.inputs.emplace_back(routes.GetInputs(*found)[index].node, routes.GetInputs(*found)[index].channel);
  for (int index = 0; index < found->outputCount; ++index)
    grouped.outputs.push_back(routes.GetOutputs(*found)[index]);
  // A slot is listed only when something is routed into or out of it.
  EXPECT_FALSE(grouped.inputs.empty() && grouped.outputs.empty());
  return grouped;
}

void ExpectGroupedLikeTheWalk(const CMIDIRoutingTable& table, const char* step)
{
  for (int slot = -1; slot <= 12; ++slot)
    ASSERT_EQ(Grouped(table, slot), Walk(table, slot)) << step << ", slot " << slot;
}

Connection RandomConnection(std::mt19937& random)
{
  // Both types at both ends, slots past the ones tested, and channels 0 to 3.
  return {int(random() % 2), int(random() % 14), int(random() % 2), int(random() % 14), int(random() % 4)};
}

// A stored table as a file from elsewhere holds it: in any order, with
// duplicates, one route on all channels beside the same route on one, and
// damaged entries.
std::string StoredTable(std::mt19937& random, int count)
{
  std::string text = "<Root><connections cCount=\"" + std::to_string(count) + "\">";
  for (int index = 0; index < count; ++index)
  {
    const Connection c = RandomConnection(random);
    const int sourceIndex = random() % 10 == 0 ? -1 : c.sourceIndex;
    text += "<c" + std::to_string(index) + " sourceType=\"" + std::to_string(c.sourceType) + "\" sourceIndex=\"" +
            std::to_string(sourceIndex) + "\" destinationType=\"" + std::to_string(c.destinationType) +
            "\" destinationIndex=\"" + std::to_string(c.destinationIndex) + "\" channel=\"" +
            std::to_string(c.channel) + "\"/>";
  }
  return text + "</connections></Root>";
}

// The grouped routes are what the port reads in place of the table: after
// every kind of change they must list, slot by slot and in order, what a walk
// of the whole table finds.
TEST(CMIDISlotRoutesTest, EveryChangeOfTheTableKeepsTheRoutesOfEachSlot)
{
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round)
  {
    CMIDIRoutingTable table;
    ExpectGroupedLikeTheWalk(table, "empty");
    for (int step = 0; step < 30; ++step)
    {
      (void)table.AddConnection(RandomConnection(random));
      ExpectGroupedLikeTheWalk(table, "add");
    }
    Connection pattern = RandomConnection(random);
    pattern.sourceIndex = -1;
    pattern.channel = 0;
    (void)table.RemoveConnections(pattern);
    ExpectGroupedLikeTheWalk(table, "remove");

    const CMIDIRoutingTable copy(table);
    ExpectGroupedLikeTheWalk(copy, "copy");
    CMIDIRoutingTable assigned;
    assigned = table;
    ExpectGroupedLikeTheWalk(assigned, "assignment");
    const std::unique_ptr<CMIDIRoutingTable> clone(table.Clone());
    ExpectGroupedLikeTheWalk(*clone, "clone");

    Korva::Serialization::CXmlDataObject stored("Root", 0);
    const std::string text = StoredTable(random, 40);
    ASSERT_TRUE(stored.LoadFromString(text.c_str(), text.size()));
    (void)table.DeSerializeFrom(stored);
    ExpectGroupedLikeTheWalk(table, "load");
  }
}

TEST(CMIDISlotRoutesTest, SlotsAreFoundAmongManyAndKeepTheirOrder)
{
  CMIDISlotRoutes routes;
  routes.AddOutput(1000000, 3);
  for (int slot = 63; slot >= 0; slot -= 3)
    routes.AddInput(slot, slot % 5, 0);
  routes.AddInput(9, 7, 2);
  routes.AddOutput(9, 1);
  routes.AddInput(9, 4, 0);
  routes.Finish();
  EXPECT_EQ(routes.GetSlotCount(), 23);
  for (int slot = -2; slot < 70; ++slot)
    EXPECT_EQ(routes.Find(slot) != nullptr, slot >= 0 && slot <= 63 && slot % 3 == 0) << slot;
  const CMIDISlotRoutes::SSlot* nine = routes.Find(9);
  ASSERT_NE(nine, nullptr);
  ASSERT_EQ(nine->inputCount, 3);
  EXPECT_EQ(routes.GetInputs(*nine)[0].node, 4);
  EXPECT_EQ(routes.GetInputs(*nine)[1].node, 7);
  EXPECT_EQ(routes.GetInputs(*nine)[1].channel, 2);
  EXPECT_EQ(routes.GetInputs(*nine)[2].node, 4);
  ASSERT_EQ(nine->outputCount, 1);
  EXPECT_EQ(routes.GetOutputs(*nine)[0], 1);
  ASSERT_NE(routes.Find(1000000), nullptr);
  EXPECT_EQ(routes.Find(1000000)->inputCount, 0);

  routes.Clear();
  routes.Finish();
  EXPECT_EQ(routes.Find(9), nullptr);
}

} // namespace
