#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace Korva::Audio::VST3Host {
// Which parameters changed since the audio thread last looked: one bit per
// parameter, packed into atomic words. Writers on any thread store the value
// first and then set the bit (release); the reader exchanges each word with
// 0 (acquire) and reads the values of the bits it took, so it sees the
// latest value of every parameter marked. A block then costs one exchange
// per 64 parameters that hold a mark, and a block without any one load.
// Lock-free and allocation-free after construction.
class CParamDirtyBits
{
public:
  explicit CParamDirtyBits(int count = 0)
      : m_words(static_cast<size_t>((count + 63) / 64)), m_bits(new std::atomic<uint64_t>[m_words])
  {
    for (size_t i = 0; i < m_words; ++i)
      m_bits[i].store(0, std::memory_order_relaxed);
  }

  // Moved only while no other thread uses either set.
  CParamDirtyBits(CParamDirtyBits&& source) noexcept
      : m_words(source.m_words), m_bits(std::move(source.m_bits)),
        m_anyMarked(source.m_anyMarked.load(std::memory_order_relaxed))
  {
    source.m_words = 0;
  }
  CParamDirtyBits& operator=(CParamDirtyBits&& source) noexcept
  {
    m_words = source.m_words;
    m_bits = std::move(source.m_bits);
    m_anyMarked.store(source.m_anyMarked.load(std::memory_order_relaxed), std::memory_order_relaxed);
    source.m_words = 0;
    return *this;
  }

  void Mark(int index)
  {
    m_bits[static_cast<size_t>(index) >> 6].fetch_or(uint64_t(1) << (index & 63), std::memory_order_release);
    // After the bit: a reader that finds the flag finds the bit.
    m_anyMarked.store(true, std::memory_order_release);
  }

  // Whether some mark may wait: one load, for callers that skip the call
  // of TakeMarked in a block without any.
  bool MayHoldMarks() const { return m_anyMarked.load(std::memory_order_acquire); }
  // Calls visit(index) for every parameter marked, clearing the marks.
  template <class Visit>
  void TakeMarked(Visit&& visit)
  {
    // Cleared before the words are read: a mark set meanwhile sets it again
    // and is taken now or at the next call.
    if (!m_anyMarked.load(std::memory_order_acquire) || !m_anyMarked.exchange(false, std::memory_order_acq_rel))
      return;
    for (size_t word = 0; word < m_words; ++word)
    {
      if (m_bits[word].load(std::memory_order_relaxed) == 0)
        continue;
      for (uint64_t bits = m_bits[word].exchange(0, std::memory_order_acquire); bits != 0; bits &= bits - 1)
        visit(static_cast<int>(word * 64 + static_cast<size_t>(__builtin_ctzll(bits))));
    }
  }

private:
  size_t m_words;
  std::unique_ptr<std::atomic<uint64_t>[]> m_bits;
  // Some word may hold a mark.
  std::atomic<bool> m_anyMarked{false};
};
} // namespace Korva::Audio::VST3Host
