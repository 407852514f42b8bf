// One block of the MIDI router against the ideal doing the same work with
// std::vector and std::stable_sort over a routing list prepared beforehand.
// Every case is a pair "<case>/Korva" and "<case>/Std"; the program prints the
// time ratio Korva / Std after the usual table.
//
// Default64: the product's default table (node 0, the main input, to each of
// 64 slots); each slot reads its input. Merge8: eight slots, each reading the
// main input, one node on all channels and one on channel 2, and writing what
// it read to two nodes; the owner then reads node 0 and clears the nodes.

#include "Korva/Audio/MIDI/CMIDIRouter.h"
#include "Korva/Audio/MIDI/CMIDIRouterPort.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace Korva::Audio::MIDI;

// MergeRoutes uses nodes 0 to 16, so the node count must stay above 16.
constexpr int kBlock = 256;
constexpr int kNodes = 18;
constexpr int kEventsPerSource = 64;

// The same seed gives the same events, which lets the two sides work on equal input. The times are
// left unsorted, so sorting is part of the work.
std::vector<CMIDIEvent> MakeEvents(unsigned seed)
{
  std::mt19937 random(seed);
  std::vector<CMIDIEvent> events(kEventsPerSource);
  for (CMIDIEvent& event : events)
  {
    // Note-on status bytes on the first four MIDI channels, so a filter on one channel keeps about
    // a quarter of them.
    event.GetWritableData()[0] = static_cast<uint8_t>(0x90 | (random() % 4));
    event.GetWritableData()[1] = static_cast<uint8_t>(random() % 128);
    // Times run from 0 to 287 in a block of 256, so about one event in nine lies beyond the block
    // end.
    event.SetTime(double(random() % (kBlock + 32)));
  }
  return events;
}

// What one slot reads and writes. Channel 0 in an input stands for all channels.
struct SRoute
{
  int slot;
  std::vector<std::pair<int, int>> inputs; // (node, channel)
  std::vector<int> outputs;
};

std::vector<SRoute> DefaultRoutes()
{
  std::vector<SRoute> routes;
  for (int slot = 0; slot < 64; ++slot)
    routes.push_back({slot, {{0, 0}}, {}});
  return routes;
}

// Slot 0 reads nodes 0, 1 and 9 and writes to nodes 2 and 0. Slot 1 then reads node 2 with slot
// 0's events in it, so the inputs grow from slot to slot and the order of the routes matters. Slot
// 7 writes to node 1, which slot 0 has already read.
std::vector<SRoute> MergeRoutes()
{
  std::vector<SRoute> routes;
  for (int slot = 0; slot < 8; ++slot)
    routes.push_back({slot, {{0, 0}, {1 + slot, 0}, {9 + slot % 8, 2}}, {1 + (slot + 1) % 8, 0}});
  return routes;
}

// In a connection, 0 precedes a node and 1 precedes a slot; the source comes first, then the
// destination.
CMIDIRoutingTable MakeTable(const std::vector<SRoute>& routes)
{
  CMIDIRoutingTable table;
  for (const SRoute& route : routes)
  {
    for (const auto& [node, channel] : route.inputs)
      (void)table.AddConnection({0, node, 1, route.slot, channel});
    for (int node : route.outputs)
      (void)table.AddConnection({1, route.slot, 0, node});
  }
  return table;
}

std::vector<SRoute> RoutesOf(int kind)
{
  return kind == 0 ? DefaultRoutes() : MergeRoutes();
}

void RouterKorva(benchmark::State& state)
{
  const std::vector<SRoute> routes = RoutesOf(int(state.range(0)));
  const CMIDIRoutingTable table = MakeTable(routes);
  CMIDIRouter router(kNodes, CMIDIRouter::ENodeLocks::kPerNode);
  router.SetRoutingTable(&table);
  CMIDIRouterPort port(&router);
  CBufferMIDITarget mainInput(4096);
  CBufferMIDITarget hostOutput(4096);
  const std::vector<CMIDIEvent> main = MakeEvents(1);
  std::vector<std::vector<CMIDIEvent>> nodeInputs;
  // Seeds start at 2 to differ from the main input's 1. The entry for node 0 is made but not used:
  // that node receives only what the slots write.
  for (int node = 0; node < kNodes; ++node)
    nodeInputs.push_back(MakeEvents(unsigned(node + 2)));
  for (auto _ : state)
  {
    mainInput.Clear();
    for (const CMIDIEvent& event : main)
      mainInput.AddEvent(event);
    mainInput.SeekTime(kBlock);
    // Filled again for each block, because ClearNodes empties the nodes at the end of the last
    // one.
    for (int node = 1; node < kNodes; ++node)
      for (const CMIDIEvent& event : nodeInputs[node])
        router.GetNode(node).AddEvent(event);
    int seen = 0;
    for (const SRoute& route : routes)
    {
      CMIDIRouterPort::SlotMIDI midi;
      port.PrepareSlot(route.slot, &mainInput.GetEvents(), kBlock, midi);
      seen += midi.input->GetCount();
      // Without an output the slot's events are only counted.
      if (midi.output != nullptr)
        midi.output->AddEvents(*midi.input);
    }
    // Node 0 must be read before ClearNodes, which would drop what the slots wrote to it.
    hostOutput.Clear();
    (void)router.ReadNodeEvents(&hostOutput, 0);
    router.ClearNodes();
    benchmark::DoNotOptimize(seen);
  }
}

// Compares times only, so events at equal times keep their order under a stable sort.
bool TimeLess(const CMIDIEvent& a, const CMIDIEvent& b)
{
  return a.GetTime() < b.GetTime();
}

void RouterStd(benchmark::State& state)
{
  const std::vector<SRoute> routes = RoutesOf(int(state.range(0)));
  std::vector<std::vector<CMIDIEvent>> nodes(kNodes);
  // Clearing a vector keeps its capacity, so after this the nodes allocate again only if one
  // outgrows 4096 events.
  for (auto& node : nodes)
    node.reserve(4096);
  std::vector<CMIDIEvent> merge;
  merge.reserve(4096);
  std::vector<CMIDIEvent> hostOutput;
  hostOutput.reserve(4096);
  const std::vector<CMIDIEvent> main = MakeEvents(1);
  std::vector<std::vector<CMIDIEvent>> nodeInputs;
  for (int node = 0; node < kNodes; ++node)
    nodeInputs.push_back(MakeEvents(unsigned(node + 2)));
  std::vector<CMIDIEvent> mainInput;
  mainInput.reserve(4096);
  for (auto _ : state)
  {
    mainInput.assign(main.begin(), main.end());
    std::stable_sort(mainInput.begin(), mainInput.end(), TimeLess);
    for (int node = 1; node < kNodes; ++node)
      nodes[node].assign(nodeInputs[node].begin(), nodeInputs[node].end());
    int seen = 0;
    for (const SRoute& route : routes)
    {
      // A route with a single input is taken to read the main input, which holds for
      // DefaultRoutes. A new case with one input from another node would need its own source here.
      const std::vector<CMIDIEvent>* input = &mainInput;
      if (route.inputs.size() > 1)
      {
        merge.clear();
        for (const auto& [node, channel] : route.inputs)
        {
          // Node 0 means the main input when read, while nodes[0] collects output for the host, so
          // no slot sees what another wrote there.
          const std::vector<CMIDIEvent>& source = node == 0 ? mainInput : nodes[node];
          for (const CMIDIEvent& event : source)
            if (channel == 0 || GetChannel(event) == channel)
              merge.push_back(event);
        }
        // The sort has to come first: partition_point needs the events before the block end in
        // front. An event at 255 stays, one at 256 is dropped.
        std::stable_sort(merge.begin(), merge.end(), TimeLess);
        merge.erase(std::partition_point(merge.begin(), merge.end(),
                                         [](const CMIDIEvent& event) { return event.GetTime() < kBlock; }),
                    merge.end());
        input = &merge;
      }
      seen += int(input->size());
      // The input is the merge buffer or the main input, never a node, so the insertion cannot
      // invalidate its own source.
      for (int node : route.outputs)
        nodes[node].insert(nodes[node].end(), input->begin(), input->end());
    }
    // The slots appended their events one after another, so node 0 is in time order only after
    // this sort.
    std::stable_sort(nodes[0].begin(), nodes[0].end(), TimeLess);
    hostOutput.assign(nodes[0].begin(), nodes[0].end());
    for (auto& node : nodes)
      node.clear();
    benchmark::DoNotOptimize(seen);
  }
}

} // namespace

// The argument selects the routes in RoutesOf, 0 for the default table and 1 for the merge; both
// sides of a pair must use the same one.
BENCHMARK(RouterKorva)->Name("Default64/Korva")->Arg(0);
BENCHMARK(RouterStd)->Name("Default64/Std")->Arg(0);
BENCHMARK(RouterKorva)->Name("Merge8/Korva")->Arg(1);
BENCHMARK(RouterStd)->Name("Merge8/Std")->Arg(1);

KORVA_PAIRED_BENCHMARK_MAIN("Korva / Std, one router block over vectors, std::stable_sort and routes prepared "
                            "beforehand, doing the same routing; below 1 is faster.")
