#pragma once

#include "Korva/Audio/DSP/FilterBase/IFilterProperties.h"

#include <memory>

namespace PluginsFilters {

class CRetiredValues;

// Cell values the audio thread gave up while the release ring was full.
// Releasing one there could destroy a hosted plug-in on the audio thread, so
// each waits here, still referenced, and goes into the ring, oldest first,
// as soon as the ring has room again (PassInto, at the next property set or
// block).
//
// The room is fixed at construction; Hold and PassInto never allocate, lock
// or wait. Audio thread only (the product's property application and
// blocks, which the plug-in internals serialise); the destructor, never on
// the audio thread, releases what is left.
class CHeldBackValues
{
public:
  using Item = Korva::Audio::DSP::CustomPropertyItem;

  explicit CHeldBackValues(int capacity);
  CHeldBackValues(const CHeldBackValues&) = delete;
  CHeldBackValues& operator=(const CHeldBackValues&) = delete;
  ~CHeldBackValues();

  // Takes over one reference; false, keeping nothing, when the room is full.
  // A null item is accepted and ignored.
  [[nodiscard]] bool Hold(Item* item);
  // Moves the values, oldest first, while the ring takes them; answers
  // whether any moved (the ring's release is then due).
  bool PassInto(CRetiredValues& ring);
  int GetCount() const { return m_count; }
  bool IsFull() const { return m_count == m_capacity; }

private:
  const int m_capacity;
  std::unique_ptr<Item*[]> m_items;
  // The oldest value's place, and how many follow it around the room.
  int m_first = 0;
  int m_count = 0;
};

} // namespace PluginsFilters
