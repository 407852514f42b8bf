#include "Korva/Audio/MIDI/CMIDIRouter.h"
#include "Korva/Audio/MIDI/BlockEventCapacity.h"

#include "Korva/Audio/MIDI/CMIDIRouterPort.h"
#include "Korva/Audio/MIDI/CMIDITargetMux.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace Korva::Audio::MIDI;
using Connection = CMIDIRoutingTable::MIDIConnection;
using EventVector = Korva::Containers::IConstVector<IConstMIDIEvent>;

constexpr int kNode = 0;
constexpr int kSlot = 1;
constexpr int kBlock = 256;

// An event as (status, first data byte, time); the tests tell events apart by
// these two bytes.
struct SEvent
{
  int status;
  int data;
  double time;
  bool operator==(const SEvent&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const SEvent& event)
{
  return stream << "{0x" << std::hex << event.status << std::dec << ", " << event.data << ", " << event.time << "}";
}

CMIDIEvent MakeEvent(const SEvent& event)
{
  CMIDIEvent made;
  made.GetWritableData()[0] = static_cast<uint8_t>(event.status);
  made.GetWritableData()[1] = static_cast<uint8_t>(event.data);
  made.GetWritableData()[2] = 0x40;
  made.SetTime(event.time);
  return made;
}

void AddAll(IMIDITarget& target, const std::vector<SEvent>& events)
{
  for (const SEvent& event : events)
    ASSERT_TRUE(target.AddEvent(MakeEvent(event)));
}

std::vector<SEvent> Read(const EventVector* events)
{
  std::vector<SEvent> read;
  if (events == nullptr)
    return read;
  for (int index = 0; index < events->GetCount(); ++index)
  {
    const IConstMIDIEvent& event = *events->GetAt(index);
    read.push_back({event.GetData()[0], event.GetData()[1], event.GetTime()});
  }
  return read;
}

CMIDIRoutingTable MakeTable(const std::vector<Connection>& connections)
{
  CMIDIRoutingTable table;
  for (const Connection& connection : connections)
    EXPECT_TRUE(table.AddConnection(connection));
  return table;
}

// The product's router: 18 nodes with locks, one port.
class CMIDIRouterTest : public testing::Test
{
protected:
  // Slot by slot, or as a chain of one slot that asks the port first
  // whether its roads hold.
  CMIDIRouterPort::SlotMIDI Prepare(int slot, const EventVector* mainInput = nullptr)
  {
    CMIDIRouterPort::SlotMIDI midi;
    if (asChain)
      port.PrepareChainSlot(slot, port.HasCurrentRoads(), mainInput, kBlock, midi);
    else
      port.PrepareSlot(slot, mainInput, kBlock, midi);
    return midi;
  }
  void FollowEveryChangeOfTheRoutes();

  bool asChain = false;

  CMIDIRouter router{18, CMIDIRouter::ENodeLocks::kPerNode};
  CMIDIRouterPort port{&router};
  CBufferMIDITarget mainInput{64};
};

TEST_F(CMIDIRouterTest, WithoutTableOrRoutesASlotGetsNoMIDI)
{
  CBufferMIDITarget stale;
  CMIDIRouterPort::SlotMIDI midi;
  midi.input = &stale.GetEvents();
  midi.output = &stale;
  midi.queue = &stale;
  port.PrepareSlot(0, &mainInput.GetEvents(), kBlock, midi);
  EXPECT_EQ(midi.input, nullptr);
  EXPECT_EQ(midi.output, nullptr);
  EXPECT_EQ(midi.queue, nullptr);

  CMIDIRouterPort unbound(nullptr);
  midi.input = &stale.GetEvents();
  unbound.PrepareSlot(0, &mainInput.GetEvents(), kBlock, midi);
  EXPECT_EQ(midi.input, nullptr);

  const CMIDIRoutingTable empty;
  router.SetRoutingTable(&empty);
  midi = Prepare(0, &mainInput.GetEvents());
  EXPECT_EQ(midi.input, nullptr);
  EXPECT_EQ(midi.output, nullptr);

  const CMIDIRoutingTable other = MakeTable({{kNode, 1, kSlot, 3}, {kSlot, 3, kNode, 2}});
  router.SetRoutingTable(&other);
  midi = Prepare(0, &mainInput.GetEvents());
  EXPECT_EQ(midi.input, nullptr);
  EXPECT_EQ(midi.output, nullptr);
}

struct SInputCase
{
  const char* name;
  std::vector<Connection> connections;
  bool withMainInput;
  // "direct" cases hand over this node's view (-1: the main input, -2: no
  // input); merged ones the port's buffer.
  bool merged;
  int directNode;
  std::vector<SEvent> expected;
};

// Node 1: notes on channels 5 and 6, System Exclusive data, a clock, a song
// position pointer and a quarter frame; node 4 and the main input: notes
// between them. Some events lie before the block or past its end.
TEST_F(CMIDIRouterTest, SlotInputTable)
{
  const std::vector<SEvent> node1 = {{0x94, 1, 200}, {0x95, 2, 10}, {0xF0, 3, 20},  {0xF8, 0, 30},
                                     {0xF2, 4, 40},  {0xF1, 5, 50}, {0x94, 6, 300}, {0x94, 7, -1}};
  const std::vector<SEvent> node4 = {{0x90, 8, 15}, {0x90, 9, 255.5}, {0x90, 10, 256}};
  const std::vector<SEvent> main = {{0x91, 11, 5}, {0x91, 12, 400}};
  const SInputCase cases[] = {
      {"one node on all channels: its view, cut at the block end",
       {{kNode, 1, kSlot, 2}},
       false,
       false,
       1,
       {{0x94, 7, -1}, {0x95, 2, 10}, {0xF0, 3, 20}, {0xF8, 0, 30}, {0xF2, 4, 40}, {0xF1, 5, 50}, {0x94, 1, 200}}},
      {"two nodes merged in time order, negative times dropped",
       {{kNode, 1, kSlot, 2}, {kNode, 4, kSlot, 2}},
       false,
       true,
       0,
       {{0x95, 2, 10},
        {0x90, 8, 15},
        {0xF0, 3, 20},
        {0xF8, 0, 30},
        {0xF2, 4, 40},
        {0xF1, 5, 50},
        {0x94, 1, 200},
        {0x90, 9, 255.5}}},
      {"channel filter: its notes and everything without a channel",
       {{kNode, 1, kSlot, 2, 5}},
       false,
       true,
       0,
       {{0xF0, 3, 20}, {0xF8, 0, 30}, {0xF2, 4, 40}, {0xF1, 5, 50}, {0x94, 1, 200}}},
      {"one node on two channels: channel-less events arrive once",
       {{kNode, 1, kSlot, 2, 5}, {kNode, 1, kSlot, 2, 6}},
       false,
       true,
       0,
       {{0x95, 2, 10}, {0xF0, 3, 20}, {0xF8, 0, 30}, {0xF2, 4, 40}, {0xF1, 5, 50}, {0x94, 1, 200}}},
      {"node 0 is the main input, handed over whole", {{kNode, 0, kSlot, 2}}, true, false, -1, main},
      {"node 0 without a main input: no input", {{kNode, 0, kSlot, 2}}, false, false, -2, {}},
      {"main input merged with a node",
       {{kNode, 0, kSlot, 2}, {kNode, 4, kSlot, 2}},
       true,
       true,
       0,
       {{0x91, 11, 5}, {0x90, 8, 15}, {0x90, 9, 255.5}}},
      {"nodes outside the router are skipped",
       {{kNode, 18, kSlot, 2}, {kNode, 99, kSlot, 2}, {kNode, 4, kSlot, 2}},
       false,
       false,
       4,
       {{0x90, 8, 15}, {0x90, 9, 255.5}}},
      {"routes into other slots are not read", {{kNode, 1, kSlot, 3}, {kNode, 4, kSlot, 1}}, true, false, -2, {}},
  };
  for (const SInputCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    router.ClearNodes();
    mainInput.Clear();
    AddAll(router.GetNode(1), node1);
    AddAll(router.GetNode(4), node4);
    AddAll(mainInput, main);
    const CMIDIRoutingTable table = MakeTable(test.connections);
    router.SetRoutingTable(&table);
    const auto midi = Prepare(2, test.withMainInput ? &mainInput.GetEvents() : nullptr);
    if (test.merged)
      EXPECT_NE(midi.input, &router.GetNode(1).GetEvents());
    else if (test.directNode >= 0)
      EXPECT_EQ(midi.input, &router.GetNode(test.directNode).GetEvents());
    else if (test.directNode == -1)
      EXPECT_EQ(midi.input, &mainInput.GetEvents());
    else
      EXPECT_EQ(midi.input, nullptr);
    EXPECT_EQ(Read(midi.input), test.expected);
    EXPECT_EQ(midi.output, nullptr);
  }
}

// A node read directly by one slot keeps the limit of that read; a slot that
// writes the node afterwards and a later merging read must still see this
// block's new events (ClearNodes discards whatever stays hidden).
TEST_F(CMIDIRouterTest, MergingReadCutsTheNodeAnew)
{
  const CMIDIRoutingTable table =
      MakeTable({{kNode, 3, kSlot, 0}, {kSlot, 1, kNode, 3}, {kNode, 3, kSlot, 2}, {kNode, 4, kSlot, 2}});
  router.SetRoutingTable(&table);
  AddAll(router.GetNode(3), {{0x90, 1, 100}, {0x90, 2, 500}});

  EXPECT_EQ(Read(Prepare(0).input), (std::vector<SEvent>{{0x90, 1, 100}}));
  const auto writer = Prepare(1);
  ASSERT_NE(writer.output, nullptr);
  AddAll(*writer.output, {{0x90, 3, 50}, {0x90, 4, 150}});
  EXPECT_EQ(Read(Prepare(2).input), (std::vector<SEvent>{{0x90, 3, 50}, {0x90, 1, 100}, {0x90, 4, 150}}));
}

TEST_F(CMIDIRouterTest, OutputFansOutOncePerNode)
{
  CMIDIRoutingTable table =
      MakeTable({{kSlot, 2, kNode, 5}, {kSlot, 2, kNode, 7}, {kSlot, 2, kNode, 18}, {kSlot, 3, kNode, 6}});
  // Two routes to one node on different channels (the channel of an output
  // route is not used).
  EXPECT_TRUE(table.AddConnection({kSlot, 2, kNode, 9, 3}));
  EXPECT_TRUE(table.AddConnection({kSlot, 2, kNode, 9, 5}));
  router.SetRoutingTable(&table);
  const auto midi = Prepare(2);
  ASSERT_NE(midi.output, nullptr);
  EXPECT_EQ(midi.input, nullptr);
  AddAll(*midi.output, {{0x92, 60, 12}});
  CBufferMIDITarget block(8);
  AddAll(block, {{0x93, 61, 3}, {0x93, 62, 1}});
  EXPECT_TRUE(midi.output->AddEvents(block.GetEvents()));

  const std::vector<SEvent> expected = {{0x93, 62, 1}, {0x93, 61, 3}, {0x92, 60, 12}};
  for (int node = 0; node < router.GetNodeCount(); ++node)
  {
    SCOPED_TRACE(node);
    CBufferMIDITarget out(8);
    EXPECT_TRUE(router.ReadNodeEvents(&out, node));
    const bool routed = node == 5 || node == 7 || node == 9;
    EXPECT_EQ(Read(&out.GetEvents()), routed ? expected : std::vector<SEvent>{});
  }
}

// Slots with no routes or the default one leave the port's mux and merge
// empty; a routed slot after them must not find what an earlier routed slot
// left there.
TEST_F(CMIDIRouterTest, ASlotSeesNoneOfTheRoutesOfTheSlotsBeforeIt)
{
  const CMIDIRoutingTable table = MakeTable({{kSlot, 1, kNode, 5},
                                             {kNode, 2, kSlot, 1},
                                             {kNode, 3, kSlot, 1, 4},
                                             {kNode, 0, kSlot, 3},
                                             {kSlot, 4, kNode, 6}});
  router.SetRoutingTable(&table);
  AddAll(router.GetNode(2), {{0x90, 1, 10}});
  AddAll(router.GetNode(3), {{0x93, 2, 20}});
  AddAll(mainInput, {{0x91, 3, 30}});
  const auto routed = Prepare(1, &mainInput.GetEvents());
  ASSERT_NE(routed.output, nullptr);
  EXPECT_EQ(Read(routed.input), (std::vector<SEvent>{{0x90, 1, 10}, {0x93, 2, 20}}));
  for (const int slot : {2, 3})
  {
    SCOPED_TRACE(slot);
    const auto midi = Prepare(slot, &mainInput.GetEvents());
    EXPECT_EQ(midi.output, nullptr);
    EXPECT_EQ(midi.input, slot == 3 ? &mainInput.GetEvents() : nullptr);
  }
  const auto later = Prepare(4, &mainInput.GetEvents());
  ASSERT_NE(later.output, nullptr);
  EXPECT_EQ(later.input, nullptr);
  AddAll(*later.output, {{0x94, 4, 40}});
  for (const int node : {5, 6})
  {
    SCOPED_TRACE(node);
    CBufferMIDITarget out(8);
    (void)router.ReadNodeEvents(&out, node);
    const std::vector<SEvent> expected = node == 6 ? std::vector<SEvent>{{0x94, 4, 40}} : std::vector<SEvent>{};
    EXPECT_EQ(Read(&out.GetEvents()), expected);
  }
}

// ClearNodes leaves alone only nodes that Clear would not change (an empty
// node a slot only read); one cut to a block that hid its events loses its
// limit too, or the next block's events would stay hidden behind it.
TEST_F(CMIDIRouterTest, ClearNodesLeavesEveryNodeAsClearLeavesIt)
{
  AddAll(router.GetNode(3), {{0x90, 1, 10}});
  AddAll(router.GetNode(4), {{0x90, 2, 300}});
  router.GetNode(4).SeekTime(kBlock);
  ASSERT_EQ(router.GetNode(4).GetEvents().GetCount(), 0);
  router.GetNode(6).SeekTime(kBlock);
  EXPECT_TRUE(router.GetNode(6).IsClear());
  EXPECT_FALSE(router.GetNode(4).IsClear());
  router.ClearNodes();
  for (int node = 0; node < router.GetNodeCount(); ++node)
  {
    SCOPED_TRACE(node);
    EXPECT_TRUE(router.GetNode(node).IsClear());
    EXPECT_EQ(router.GetNode(node).GetStoredCount(), 0);
  }
  AddAll(router.GetNode(4), {{0x91, 4, 30}});
  EXPECT_EQ(Read(&router.GetNode(4).GetEvents()), (std::vector<SEvent>{{0x91, 4, 30}}));
}

// A slot routed back into the node it reads: its input is a copy, so a slot
// that echoes its input while walking it ends.
TEST_F(CMIDIRouterTest, FeedbackRouteReadsACopy)
{
  const CMIDIRoutingTable table = MakeTable({{kNode, 3, kSlot, 2}, {kSlot, 2, kNode, 3}});
  router.SetRoutingTable(&table);
  AddAll(router.GetNode(3), {{0x90, 1, 20}, {0x90, 2, 10}});
  const auto midi = Prepare(2);
  ASSERT_NE(midi.input, nullptr);
  ASSERT_NE(midi.output, nullptr);
  EXPECT_NE(midi.input, &router.GetNode(3).GetEvents());
  for (int index = 0; index < midi.input->GetCount() && index < 100; ++index)
    midi.output->AddEvent(*midi.input->GetAt(index));
  EXPECT_EQ(midi.input->GetCount(), 2);
  EXPECT_EQ(router.GetNode(3).GetStoredCount(), 4);
}

// The editor replaces a route on all channels with one on a single channel
// and sets the new table between blocks.
TEST_F(CMIDIRouterTest, ReplacedTableTakesEffectAtTheNextBlock)
{
  const std::vector<SEvent> events = {{0x90, 1, 10}, {0x94, 2, 20}, {0xF0, 3, 30}};
  CMIDIRoutingTable table = MakeTable({{kNode, 1, kSlot, 2}});
  router.SetRoutingTable(&table);
  AddAll(router.GetNode(1), events);
  EXPECT_EQ(Read(Prepare(2).input), events);

  CMIDIRoutingTable* edited = table.Clone();
  EXPECT_TRUE(edited->AddConnection({kNode, 1, kSlot, 2, 5}));
  EXPECT_EQ(edited->GetCount(), 1);
  router.SetRoutingTable(edited);
  EXPECT_EQ(Read(Prepare(2).input), (std::vector<SEvent>{{0x94, 2, 20}, {0xF0, 3, 30}}));
  router.SetRoutingTable(nullptr);
  delete edited;
  EXPECT_EQ(Prepare(2).input, nullptr);
}

// A port keeps what it found for each slot between blocks: every change of
// the routes (the table edited where it is, or another table) shows in the
// next block, whichever slot it touches, also past the slots it keeps.
void CMIDIRouterTest::FollowEveryChangeOfTheRoutes()
{
  const std::vector<SEvent> events = {{0x90, 1, 10}};
  AddAll(router.GetNode(1), events);
  const EventVector* main = &mainInput.GetEvents();
  for (const int slot : {2, 127, 128, 5000})
  {
    SCOPED_TRACE(slot);
    CMIDIRoutingTable table = MakeTable({{kNode, 0, kSlot, slot}});
    router.SetRoutingTable(&table);
    EXPECT_EQ(Prepare(slot, main).input, main);
    EXPECT_EQ(Prepare(slot, main).input, main);
    EXPECT_TRUE(table.RemoveConnections({kNode, 0, kSlot, slot}));
    EXPECT_TRUE(table.AddConnection({kNode, 1, kSlot, slot}));
    EXPECT_EQ(Read(Prepare(slot, main).input), events);
    EXPECT_TRUE(table.RemoveConnections({kNode, 1, kSlot, slot}));
    EXPECT_EQ(Prepare(slot, main).input, nullptr);
    EXPECT_TRUE(table.AddConnection({kNode, 0, kSlot, slot}));
    EXPECT_EQ(Prepare(slot, main).input, main);

    const CMIDIRoutingTable other = MakeTable({{kNode, 0, kSlot, slot + 1}});
    router.SetRoutingTable(&other);
    EXPECT_EQ(Prepare(slot, main).input, nullptr);
    EXPECT_EQ(Prepare(slot + 1, main).input, main);
    router.SetRoutingTable(&table);
    EXPECT_EQ(Prepare(slot, main).input, main);
    EXPECT_EQ(Prepare(slot + 1, main).input, nullptr);
    router.SetRoutingTable(nullptr);
    EXPECT_EQ(Prepare(slot, main).input, nullptr);
  }
}

TEST_F(CMIDIRouterTest, ASlotFollowsEveryChangeOfItsRoutes)
{
  FollowEveryChangeOfTheRoutes();
}

TEST_F(CMIDIRouterTest, AChainFollowsEveryChangeOfItsRoutes)
{
  asChain = true;
  FollowEveryChangeOfTheRoutes();
}

// The product's default: node 0 (the chain's main input) to each of its 64
// slots on all channels; every slot reads the main input itself.
TEST_F(CMIDIRouterTest, DefaultTableFeedsTheMainInputToEverySlot)
{
  CMIDIRoutingTable table;
  for (int slot = 0; slot < 64; ++slot)
    ASSERT_TRUE(table.AddConnection({kNode, 0, kSlot, slot}));
  router.SetRoutingTable(&table);
  AddAll(mainInput, {{0x90, 60, 0}, {0x80, 60, 128}});
  for (int slot = 0; slot < 64; ++slot)
  {
    const auto midi = Prepare(slot, &mainInput.GetEvents());
    ASSERT_EQ(midi.input, &mainInput.GetEvents()) << slot;
    EXPECT_EQ(midi.output, nullptr);
  }
  EXPECT_EQ(Prepare(64, &mainInput.GetEvents()).input, nullptr);
}

TEST_F(CMIDIRouterTest, ReadNodeEventsHandsOnSortedEventsOrNothing)
{
  class CRefusingTarget : public IMIDITarget
  {
  public:
    bool AddEvent(const IConstMIDIEvent&) override { return false; }
    bool AddEvents(const EventVector&) override
    {
      ++calls;
      return false;
    }
    int calls = 0;
  };
  CRefusingTarget refusing;
  EXPECT_TRUE(router.ReadNodeEvents(&refusing, 2));
  EXPECT_TRUE(router.ReadNodeEvents(&refusing, 18));
  EXPECT_TRUE(router.ReadNodeEvents(&refusing, -1));
  EXPECT_TRUE(router.ReadNodeEvents(nullptr, 2));
  EXPECT_EQ(refusing.calls, 0);
  AddAll(router.GetNode(2), {{0x90, 1, 30}, {0x90, 2, 10}, {0x90, 3, 20}});
  EXPECT_FALSE(router.ReadNodeEvents(&refusing, 2));
  EXPECT_EQ(refusing.calls, 1);
  CBufferMIDITarget out(4);
  EXPECT_TRUE(router.ReadNodeEvents(&out, 2));
  EXPECT_EQ(Read(&out.GetEvents()), (std::vector<SEvent>{{0x90, 2, 10}, {0x90, 3, 20}, {0x90, 1, 30}}));
  router.ClearNodes();
  EXPECT_EQ(router.GetNode(2).GetStoredCount(), 0);
}

// Whole blocks after set-up: merges with filters, fan-out, the owner's read
// and the clear allocate nothing.
TEST_F(CMIDIRouterTest, BlocksAllocateNothingAfterSetUp)
{
  const CMIDIRoutingTable table = MakeTable({{kNode, 0, kSlot, 0},
                                             {kSlot, 0, kNode, 1},
                                             {kSlot, 0, kNode, 2},
                                             {kNode, 1, kSlot, 1, 3},
                                             {kNode, 2, kSlot, 1},
                                             {kNode, 0, kSlot, 1},
                                             {kSlot, 1, kNode, 0}});
  router.SetRoutingTable(&table);
  CBufferMIDITarget hostOutput(4096);
  std::vector<CMIDIEvent> made;
  for (int index = 0; index < 200; ++index)
    made.push_back(MakeEvent({0x90 | (index % 4), index % 128, double((index * 37) % kBlock)}));

  Korva::Testing::CAllocationCounter counter;
  for (int block = 0; block < 4; ++block)
  {
    mainInput.Clear();
    for (int index = 0; index < 40; ++index)
      mainInput.AddEvent(made[index]);
    router.EnableLocks(true);
    for (int slot = 0; slot < 2; ++slot)
    {
      const auto midi = Prepare(slot, &mainInput.GetEvents());
      ASSERT_NE(midi.input, nullptr);
      ASSERT_NE(midi.output, nullptr);
      for (const CMIDIEvent& event : made)
        midi.output->AddEvent(event);
      midi.output->AddEvents(*midi.input);
    }
    router.EnableLocks(false);
    hostOutput.Clear();
    EXPECT_TRUE(router.ReadNodeEvents(&hostOutput, 0));
    router.ClearNodes();
  }
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  EXPECT_GT(hostOutput.GetStoredCount(), 200);
}

// An owner that learns its block size late (the grid) makes its router and
// ports without room and gives them a block's worth at preparation: one event
// per frame, within 256 and 4096. A block within that allocates nothing; a
// denser one allocates nothing either: the nodes and the port's merge drop
// the events past their room and count them for any thread to read.
TEST(CMIDIRouterCapacityTest, RoomGivenAtPreparationHoldsABlockWithoutAllocating)
{
  const struct
  {
    int block;
    int events;
  } sizes[] = {{32, 256}, {256, 256}, {512, 512}, {4096, 4096}, {8192, 4096}};
  for (const auto& size : sizes)
    EXPECT_EQ(BlockEventCapacity(size.block), size.events) << size.block;

  CMIDIRouter router(3, CMIDIRouter::ENodeLocks::kNone, 0);
  CMIDIRouterPort port(&router, 0);
  EXPECT_EQ(router.GetNode(2).GetCapacity(), 0) << "nothing before the preparation";
  const int events = BlockEventCapacity(512);
  router.Reserve(events);
  port.Reserve(events);
  router.Reserve(16); // never less than it has
  for (int node = 0; node < router.GetNodeCount(); ++node)
    EXPECT_EQ(router.GetNode(node).GetCapacity(), events) << node;

  Korva::Testing::CAllocationCounter counter;
  for (int index = 0; index < events; ++index)
    ASSERT_TRUE(router.GetNode(1).AddEvent(MakeEvent({0x90, index % 128, double(index)})));
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  EXPECT_EQ(router.GetDroppedEventsCount(), 0);

  // The node is full: one more, and a whole node's worth merged into another.
  EXPECT_FALSE(router.GetNode(1).AddEvent(MakeEvent({0x80, 1, 511.0})));
  ASSERT_TRUE(router.GetNode(2).AddEvent(MakeEvent({0x90, 1, 0.0})));
  EXPECT_FALSE(router.GetNode(2).AddEvents(router.GetNode(1).GetEvents()));
  EXPECT_EQ(router.GetNode(1).GetStoredCount(), events);
  EXPECT_EQ(router.GetNode(2).GetStoredCount(), events);
  EXPECT_EQ(router.GetDroppedEventsCount(), 2);

  // Two full nodes merged into one slot's input: the merge keeps its room.
  CMIDIRoutingTable table;
  ASSERT_TRUE(table.AddConnection({kNode, 1, kSlot, 0}));
  ASSERT_TRUE(table.AddConnection({kNode, 2, kSlot, 0}));
  router.SetRoutingTable(&table);
  CMIDIRouterPort::SlotMIDI midi;
  counter.Reset();
  port.PrepareSlot(0, nullptr, 512, midi);
  ASSERT_NE(midi.input, nullptr);
  EXPECT_EQ(midi.input->GetCount(), events);
  EXPECT_EQ(port.GetDroppedEventsCount(), events);
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}

// Slots on four threads write one node through their own ports' muxes.
TEST_F(CMIDIRouterTest, LockedNodesTakeConcurrentWriters)
{
  CMIDIRoutingTable table;
  for (int slot = 0; slot < 4; ++slot)
    ASSERT_TRUE(table.AddConnection({kSlot, slot, kNode, 6}));
  router.SetRoutingTable(&table);
  router.EnableLocks(true);
  EXPECT_NE(router.GetNode(6).GetLock(), nullptr);
  std::vector<std::thread> threads;
  for (int slot = 0; slot < 4; ++slot)
    threads.emplace_back([this, slot] {
      CMIDIRouterPort own(&router);
      CMIDIRouterPort::SlotMIDI midi;
      own.PrepareSlot(slot, nullptr, kBlock, midi);
      for (int index = 0; index < 500; ++index)
        midi.output->AddEvent(MakeEvent({0x90 | slot, index % 128, double(index % kBlock)}));
    });
  for (std::thread& thread : threads)
    thread.join();
  router.EnableLocks(false);
  EXPECT_EQ(router.GetNode(6).GetLock(), nullptr);
  EXPECT_EQ(router.GetNode(6).GetStoredCount(), 2000);

  CMIDIRouter unlocked(2, CMIDIRouter::ENodeLocks::kNone);
  unlocked.EnableLocks(true);
  EXPECT_EQ(unlocked.GetNode(1).GetLock(), nullptr);
}

// Slots of one row run at once and may read the same node: one directly,
// one through a channel filter. Each must see the node's block in time order,
// whichever of them sorts and cuts it first.
TEST_F(CMIDIRouterTest, ConcurrentReadersOfOneNodeEachSeeTheSortedBlock)
{
  const CMIDIRoutingTable table = MakeTable({{kNode, 3, kSlot, 1}, {kNode, 3, kSlot, 2}, {kNode, 3, kSlot, 4, 1}});
  router.SetRoutingTable(&table);
  std::vector<SEvent> expected;
  for (int index = 0; index < 200; ++index)
    expected.push_back({0x90, index % 128, double(index)});
  for (int block = 0; block < 40; ++block)
  {
    // Written in reverse order, so that the first reader has to sort, and
    // with events past the block end that every reader must leave out.
    for (int index = 400; index-- > 0;)
      ASSERT_TRUE(router.GetNode(3).AddEvent(MakeEvent({0x90, index % 128, double(index)})));
    router.EnableLocks(true);
    std::atomic<int> ready{0};
    std::vector<std::vector<SEvent>> seen(3);
    std::vector<std::thread> threads;
    const int slots[] = {1, 2, 4};
    for (int reader = 0; reader < 3; ++reader)
      threads.emplace_back([&, reader] {
        CMIDIRouterPort own(&router);
        CMIDIRouterPort::SlotMIDI midi;
        ready.fetch_add(1);
        while (ready.load() < 3)
          std::this_thread::yield();
        own.PrepareSlot(slots[reader], nullptr, 200, midi);
        seen[reader] = Read(midi.input);
      });
    for (std::thread& thread : threads)
      thread.join();
    router.EnableLocks(false);
    router.ClearNodes();
    for (int reader = 0; reader < 3; ++reader)
      ASSERT_EQ(seen[reader], expected) << "block " << block << ", slot " << slots[reader];
  }
}

// Folds every event a scenario sees into one number.
struct SDigest
{
  uint64_t value = 1469598103934665603ull;
  void Add(uint64_t word)
  {
    for (int byte = 0; byte < 8; ++byte)
      value = (value ^ ((word >> (8 * byte)) & 0xFF)) * 1099511628211ull;
  }
  void Add(const EventVector* events)
  {
    if (events == nullptr)
    {
      Add(0xFFFFFFFFull);
      return;
    }
    Add(static_cast<uint64_t>(events->GetCount()));
    for (int index = 0; index < events->GetCount(); ++index)
    {
      const IConstMIDIEvent& event = *events->GetAt(index);
      Add(event.GetData()[0] | (event.GetData()[1] << 8) | (uint64_t(event.GetSize()) << 16));
      Add(static_cast<uint64_t>(static_cast<int64_t>(event.GetTime() * 16)));
    }
  }
};

CMIDIEvent RandomEvent(std::mt19937& random)
{
  CMIDIEvent event;
  const unsigned kind = random() % 10;
  event.GetWritableData()[0] = static_cast<uint8_t>(kind < 8 ? 0x80 + (random() % 0x70) : (kind == 8 ? 0xF8 : 0xF0));
  event.GetWritableData()[1] = static_cast<uint8_t>(random() % 128);
  event.SetTime(double(int(random() % 330) - 20) / (random() % 3 == 0 ? 2 : 1));
  return event;
}

// Six blocks of a random table (channels, several inputs, outputs, feedback,
// nodes outside the router) over random events, with and without a main
// input: every slot's input and every node's block, folded together.
uint64_t RouteRandomBlocks(unsigned seed, bool asChain)
{
  std::mt19937 random(seed);
  constexpr int kNodes = 18;
  constexpr int kSlots = 16;
  CMIDIRoutingTable table;
  for (int index = 0; index < 60; ++index)
  {
    if (random() % 3 != 0)
      (void)table.AddConnection({kNode, int(random() % (kNodes + 2)), kSlot, int(random() % kSlots), int(random() % 5)});
    else
      (void)table.AddConnection({kSlot, int(random() % kSlots), kNode, int(random() % (kNodes + 2)), 0});
  }
  CMIDIRouter router(kNodes, CMIDIRouter::ENodeLocks::kNone);
  router.SetRoutingTable(&table);
  CMIDIRouterPort port(&router);
  CBufferMIDITarget mainInput(256);
  CBufferMIDITarget hostOutput(4096);
  SDigest digest;
  for (int block = 0; block < 6; ++block)
  {
    mainInput.Clear();
    for (int index = 0; index < 20; ++index)
      mainInput.AddEvent(RandomEvent(random));
    for (int node = 1; node < kNodes; ++node)
      for (int index = int(random() % 12); index > 0; --index)
        router.GetNode(node).AddEvent(RandomEvent(random));
    // A chain asks once a block whether the port's roads hold.
    const bool roadsCurrent = port.HasCurrentRoads();
    for (int slot = 0; slot < kSlots; ++slot)
    {
      CMIDIRouterPort::SlotMIDI midi;
      const EventVector* main = block % 2 == 0 ? &mainInput.GetEvents() : nullptr;
      if (asChain)
        port.PrepareChainSlot(slot, roadsCurrent, main, kBlock, midi);
      else
        port.PrepareSlot(slot, main, kBlock, midi);
      digest.Add(midi.input);
      digest.Add(midi.output != nullptr ? 1 : 0);
      if (midi.output == nullptr)
        continue;
      if (midi.input != nullptr)
        midi.output->AddEvents(*midi.input);
      for (int index = int(random() % 4); index > 0; --index)
        midi.output->AddEvent(RandomEvent(random));
    }
    for (int node = 0; node < kNodes; ++node)
    {
      hostOutput.Clear();
      (void)router.ReadNodeEvents(&hostOutput, node);
      digest.Add(&hostOutput.GetEvents());
    }
    router.ClearNodes();
  }
  return digest.value;
}

// Routing is kept event for event as it was: the digests were taken from the
// router while it still walked the whole table for every slot. A chain's
// slots route as the same slots prepared one by one.
TEST(CMIDIRouterGoldenTest, RandomBlocksRouteAsTheyAlwaysHave)
{
  const uint64_t expected[] = {0x0F3A556777DCE4FEull, 0x318BA2E26EFE4726ull, 0x206E11AFCF166C2Bull,
                               0x457A379C388060A4ull, 0x09CC1708F89CE941ull, 0x350DBA152DC86DF8ull,
                               0x7555514A9CDBB99Bull, 0x9847491EEAAEFD56ull};
  for (const bool asChain : {false, true})
    for (unsigned seed = 1; seed <= 8; ++seed)
      EXPECT_EQ(RouteRandomBlocks(seed, asChain), expected[seed - 1]) << "seed " << seed << ", chain " << asChain;
}

TEST(CMIDITargetMuxTest, HandsEachEventToEveryTargetInOrder)
{
  class CRecordingTarget : public IMIDITarget
  {
  public:
    CRecordingTarget(std::vector<int>& log, int id, bool answer) : m_log(log), m_id(id), m_answer(answer) {}
    bool AddEvent(const IConstMIDIEvent&) override
    {
      m_log.push_back(m_id);
      return m_answer;
    }
    bool AddEvents(const EventVector& events) override
    {
      m_log.push_back(m_id * 100 + events.GetCount());
      return m_answer;
    }

  private:
    std::vector<int>& m_log;
    int m_id;
    bool m_answer;
  };

  CMIDITargetMux mux;
  const CMIDIEvent event = MakeEvent({0x90, 1, 0});
  EXPECT_TRUE(mux.AddEvent(event));
  EXPECT_FALSE(mux.AddTarget(nullptr));

  std::vector<int> log;
  CRecordingTarget first(log, 1, true);
  CRecordingTarget second(log, 2, false);
  CRecordingTarget third(log, 3, true);
  mux.SetCapacity(3);
  EXPECT_TRUE(mux.AddTarget(&first));
  EXPECT_TRUE(mux.AddTarget(nullptr));
  EXPECT_TRUE(mux.AddTarget(&third));
  EXPECT_FALSE(mux.AddTarget(&second));
  EXPECT_TRUE(mux.AddEvent(event));
  CBufferMIDITarget two(2);
  two.AddEvent(event);
  two.AddEvent(event);
  EXPECT_TRUE(mux.AddEvents(two.GetEvents()));
  EXPECT_EQ(log, (std::vector<int>{1, 3, 102, 302}));

  mux.RemoveAllTargets();
  EXPECT_TRUE(mux.AddTarget(&second));
  EXPECT_TRUE(mux.AddTarget(&first));
  log.clear();
  EXPECT_FALSE(mux.AddEvent(event));
  EXPECT_FALSE(mux.AddEvents(two.GetEvents()));
  // A refusing target does not keep the others from the events.
  EXPECT_EQ(log, (std::vector<int>{2, 1, 202, 102}));
}

} // namespace
