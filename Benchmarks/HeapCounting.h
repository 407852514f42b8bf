#pragma once
// Counts the live bytes of the whole program's heap, and their peak, by
// replacing the global operator new and delete. Include it in exactly one
// file of a benchmark program: the replacements are the program's.
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace Korva::Benchmarks {
namespace HeapCounting {
inline std::atomic<long long> g_liveBytes{0};
inline std::atomic<long long> g_peakBytes{0};

// Kept out of line so the compiler does not pair the free with a new it sees.
__attribute__((noinline)) inline void* AllocateBlock(std::size_t size)
{
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr)
    throw std::bad_alloc();
  const long long live = g_liveBytes += static_cast<long long>(malloc_usable_size(block));
  long long peak = g_peakBytes.load();
  while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live))
  {}
  return block;
}

__attribute__((noinline)) inline void ReleaseBlock(void* block)
{
  if (block == nullptr)
    return;
  g_liveBytes -= static_cast<long long>(malloc_usable_size(block));
  std::free(block);
}
} // namespace HeapCounting

// Bytes the program's heap holds now (through operator new).
inline long long LiveHeapBytes()
{
  return HeapCounting::g_liveBytes.load();
}
// Starts a new peak from what the heap holds now, and answers that.
inline long long RestartHeapPeak()
{
  const long long live = LiveHeapBytes();
  HeapCounting::g_peakBytes = live;
  return live;
}
// The most the heap held since the last RestartHeapPeak.
inline long long HeapPeakBytes()
{
  return HeapCounting::g_peakBytes.load();
}
} // namespace Korva::Benchmarks

void* operator new(std::size_t size)
{
  return Korva::Benchmarks::HeapCounting::AllocateBlock(size);
}
void operator delete(void* block) noexcept
{
  Korva::Benchmarks::HeapCounting::ReleaseBlock(block);
}
void* operator new[](std::size_t size)
{
  return operator new(size);
}
void operator delete[](void* block) noexcept
{
  operator delete(block);
}
void operator delete(void* block, std::size_t) noexcept
{
  operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
  operator delete(block);
}
