#include "Korva/Audio/MIDI/CMIDISlotRoutes.h"

#include <algorithm>
#include <atomic>

namespace Korva::Audio::MIDI {

namespace {

// Relaxed: only the uniqueness of each value counts. 0 stays the stamp of
// routes never built.
std::uint64_t NewRoutesStamp()
{
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

void CMIDISlotRoutes::Clear()
{
  m_pending.clear();
  m_slots.clear();
  m_inputs.clear();
  m_outputs.clear();
  m_bySlot.clear();
  m_stamp = NewRoutesStamp();
}

void CMIDISlotRoutes::AddInput(int slot, int node, int channel)
{
  m_pending.push_back({slot, false, node, channel});
}

void CMIDISlotRoutes::AddOutput(int slot, int node)
{
  m_pending.push_back({slot, true, node, 0});
}

void CMIDISlotRoutes::Finish()
{
  // Stable: each slot's inputs and outputs stay in the order they came.
  std::stable_sort(m_pending.begin(), m_pending.end(), [](const SPending& a, const SPending& b) {
    return a.slot != b.slot ? a.slot < b.slot : a.output < b.output;
  });
  for (const SPending& route : m_pending)
  {
    if (m_slots.empty() || m_slots.back().slot != route.slot)
      m_slots.push_back({route.slot, static_cast<int>(m_inputs.size()), 0, static_cast<int>(m_outputs.size()), 0});
    SSlot& slot = m_slots.back();
    if (route.output)
    {
      m_outputs.push_back(route.node);
      ++slot.outputCount;
    }
    else
    {
      m_inputs.push_back({route.node, route.channel});
      ++slot.inputCount;
    }
  }
  m_pending.clear();
  m_pending.shrink_to_fit();
  IndexBySlot();
  m_stamp = NewRoutesStamp();
}

void CMIDISlotRoutes::IndexBySlot()
{
  m_bySlot.clear();
  // A table stored elsewhere may route slot 2000000000: such numbers are
  // searched rather than listed.
  constexpr int kMostListed = 4096;
  if (m_slots.empty() || m_slots.front().slot < 0 || m_slots.back().slot >= kMostListed)
    return;
  m_bySlot.assign(static_cast<size_t>(m_slots.back().slot) + 1, -1);
  for (size_t index = 0; index < m_slots.size(); ++index)
    m_bySlot[static_cast<size_t>(m_slots[index].slot)] = static_cast<int>(index);
}

const CMIDISlotRoutes::SSlot* CMIDISlotRoutes::Search(int slot) const
{
  const auto found =
      std::lower_bound(m_slots.begin(), m_slots.end(), slot, [](const SSlot& a, int wanted) { return a.slot < wanted; });
  return found != m_slots.end() && found->slot == slot ? &*found : nullptr;
}

} // namespace Korva::Audio::MIDI
