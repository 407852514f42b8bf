#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>

namespace Korva::DataModel::Objects {
// A block of numbers that one producer thread (a DSP core on the audio
// thread) hands to readers on other threads without a change event per
// number: one contiguous array of atomics and one generation counter that
// moves once per block in which something changed.
//
// Producer (one thread at a time, never blocks, never allocates):
//   {
//     CPublishedValues::CBlockWriter block(values);
//     for each value: block.Store(index, value);
//   } // the block's end publishes
// or, value by value on the object itself, Store(index, value) and then
// EndBlock(). The writer keeps its state on the producer's stack, where the
// compiler holds it in registers: the cheaper road for many values.
// Reader (any thread): a generation other than the one it saw last means
// that some value may differ; it then reads the values it cares about and
// compares them with its own copies.
//
// Why nothing is lost: every Store of a block comes before that block's
// release increment, and a reader that sees the new generation (acquire)
// sees those stores, so its reads give the block's values or later ones;
// a later store moves the generation again at its block's end.
class CPublishedValues
{
public:
  // count values at initial, allocated here, never again.
  explicit CPublishedValues(int count, double initial = 0.0);
  CPublishedValues(const CPublishedValues&) = delete;
  CPublishedValues& operator=(const CPublishedValues&) = delete;

  int GetCount() const { return m_count; }

  // One block of the producer's stores, published when the writer goes.
  class CBlockWriter
  {
  public:
    explicit CBlockWriter(CPublishedValues& values)
        : m_values(values), m_slots(values.m_values.get()), m_count(values.m_count)
    {}
    ~CBlockWriter()
    {
      if (m_changed)
        m_values.m_generation.fetch_add(1, std::memory_order_release);
    }
    CBlockWriter(const CBlockWriter&) = delete;
    CBlockWriter& operator=(const CBlockWriter&) = delete;

    // As CPublishedValues::Store.
    void Store(int index, double value)
    {
      if (index >= 0 && index < m_count)
        m_changed |= StoreSlot(m_slots[static_cast<std::size_t>(index)], value);
    }

  private:
    CPublishedValues& m_values;
    std::atomic<double>* const m_slots;
    const int m_count;
    bool m_changed = false;
  };

  // Producer thread. An index outside 0..count-1 is ignored. A value equal
  // bit for bit to the stored one changes nothing, so a block that stores
  // only what is already there moves no generation and wakes no reader.
  void Store(int index, double value)
  {
    if (index >= 0 && index < m_count && StoreSlot(m_values[static_cast<std::size_t>(index)], value))
      m_changedSinceEndBlock = true;
  }
  // Producer thread: publishes the stores made since the last call.
  void EndBlock()
  {
    if (!m_changedSinceEndBlock)
      return;
    m_changedSinceEndBlock = false;
    m_generation.fetch_add(1, std::memory_order_release);
  }

  // Any thread; 0 for an index outside 0..count-1.
  double Load(int index) const
  {
    if (index < 0 || index >= m_count)
      return 0.0;
    return m_values[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
  }
  // Any thread: the number of published blocks that changed something.
  std::uint64_t GetGeneration() const { return m_generation.load(std::memory_order_acquire); }

  // Bits, not ==: a NaN that stays NaN is no change, and -0 after +0 is one.
  static bool SameBits(double a, double b)
  {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  }

private:
  // Whether the slot took a new value.
  static bool StoreSlot(std::atomic<double>& slot, double value)
  {
    if (SameBits(slot.load(std::memory_order_relaxed), value))
      return false;
    slot.store(value, std::memory_order_relaxed);
    return true;
  }

  const int m_count;
  const std::unique_ptr<std::atomic<double>[]> m_values;
  // The producer's own note; no other thread reads it.
  bool m_changedSinceEndBlock = false;
  // On a line of its own: readers poll it while the producer stores values.
  alignas(64) std::atomic<std::uint64_t> m_generation{0};
};
} // namespace Korva::DataModel::Objects
