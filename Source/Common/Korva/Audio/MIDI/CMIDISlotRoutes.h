#pragma once

#include <cstdint>
#include <vector>

namespace Korva::Audio::MIDI {

// The routes of each processing slot of a routing table, grouped by slot, so
// that preparing one slot's MIDI for a block looks at that slot's routes
// alone: a slot with none costs one binary search, however large the table.
// The table rebuilds them whenever its connections change, which happens off
// the audio thread (the editor changes a clone), so the audio thread only
// reads them and never allocates.
//
// Built by Clear, AddInput and AddOutput in the table's order, then Finish;
// each slot keeps its inputs and its outputs in the order they were added.
class CMIDISlotRoutes
{
public:
  // A node routed into a slot on a channel (0: all channels).
  struct SInput
  {
    int node = 0;
    int channel = 0;
  };

  // The routes of one slot: a run of inputs and a run of output nodes.
  struct SSlot
  {
    int slot = 0;
    int firstInput = 0;
    int inputCount = 0;
    int firstOutput = 0;
    int outputCount = 0;
  };

  void Clear();
  void AddInput(int slot, int node, int channel);
  void AddOutput(int slot, int node);
  void Finish();

  // The routes of slot, or null when nothing is routed into or out of it.
  const SSlot* Find(int slot) const
  {
    if (slot >= 0 && slot < static_cast<int>(m_bySlot.size()))
    {
      const int index = m_bySlot[static_cast<size_t>(slot)];
      return index >= 0 ? &m_slots[static_cast<size_t>(index)] : nullptr;
    }
    return m_bySlot.empty() ? Search(slot) : nullptr;
  }
  const SInput* GetInputs(const SSlot& slot) const { return m_inputs.data() + slot.firstInput; }
  const int* GetOutputs(const SSlot& slot) const { return m_outputs.data() + slot.firstOutput; }
  int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
  // A number no other set of routes in the process held, taken anew by every
  // Clear and Finish (a copy keeps it with the same routes): what a reader
  // found for a slot holds while the stamp is the same.
  std::uint64_t GetStamp() const { return m_stamp; }

private:
  // A route as added, before Finish groups the routes by slot.
  struct SPending
  {
    int slot;
    bool output;
    int node;
    int channel;
  };

  const SSlot* Search(int slot) const;
  void IndexBySlot();

  std::vector<SPending> m_pending;
  // Sorted by slot.
  std::vector<SSlot> m_slots;
  std::vector<SInput> m_inputs;
  std::vector<int> m_outputs;
  // Index into m_slots of every slot number from 0 to the largest routed one
  // (-1: no routes), when those numbers are few enough to list; else empty,
  // and slots are searched.
  std::vector<int> m_bySlot;
  std::uint64_t m_stamp = 0;
};

} // namespace Korva::Audio::MIDI
