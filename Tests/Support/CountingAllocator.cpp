/*
 * Replaces the global operator new and delete so that a request for memory raises two tallies, one
 * for the process and one for the calling thread, before malloc or posix_memalign serves it.
 * CAllocationCounter keeps no tally of its own: it notes both totals at Reset and answers later
 * totals minus those. With the sanitizer hooks switched on, the replacements are left out and the
 * malloc hook feeds the same tallies.
 */
#include "Support/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Clang links its ThreadSanitizer runtime statically, with operator new and
// delete of its own, so a second definition does not link; the shared
// runtime does not start on this kernel. There the allocator's hooks count
// instead: every allocation of the sanitizer's heap, malloc as well as new.
#if defined(__clang__) && defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KORVA_COUNT_THROUGH_SANITIZER_HOOKS 1
#include <sanitizer/allocator_interface.h>
#endif
#endif
#ifndef KORVA_COUNT_THROUGH_SANITIZER_HOOKS
#define KORVA_COUNT_THROUGH_SANITIZER_HOOKS 0
#endif

namespace {

// Both tallies start from constants, so they are ready before any static initializer allocates.
std::atomic<std::int64_t> g_processAllocations{0};
thread_local std::int64_t t_threadAllocations = 0;

// Runs inside operator new, so it must not allocate through new itself, or it would call itself
// without end. It counts requests, not successes: one that ends in bad_alloc is counted too.
void CountAllocation()
{
  // Relaxed order loses no increment but orders no other memory; to be sure of seeing another
  // thread's allocations, a test must first synchronize with it, for example by joining it.
  g_processAllocations.fetch_add(1, std::memory_order_relaxed);
  ++t_threadAllocations;
}

#if KORVA_COUNT_THROUGH_SANITIZER_HOOKS

void OnSanitizerMalloc(const volatile void*, std::size_t)
{
  CountAllocation();
}
// Frees leave the tallies alone, so memory allocated and released again still shows.
void OnSanitizerFree(const volatile void*) {}

// Initializing this constant installs the hooks; allocations made before that moment are not in
// the totals.
[[maybe_unused]] const int g_hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnSanitizerMalloc, OnSanitizerFree);

#else

void* AllocateOrThrow(std::size_t size)
{
  CountAllocation();
  // malloc(0) may answer null, which the loop below would take for a lack of memory.
  if (size == 0)
    size = 1;
  for (;;)
  {
    if (void* memory = std::malloc(size))
      return memory;
    // A handler may free memory and return, which leads to another try, or throw, which ends the
    // loop. The retry is not counted again.
    std::new_handler handler = std::get_new_handler();
    if (!handler)
      throw std::bad_alloc();
    handler();
  }
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment)
{
  CountAllocation();
  std::size_t align = static_cast<std::size_t>(alignment);
  // posix_memalign refuses an alignment below the size of a pointer: with 8-byte pointers, a
  // request for 4 becomes 8.
  if (align < sizeof(void*))
    align = sizeof(void*);
  if (size == 0)
    size = 1;
  for (;;)
  {
    void* memory = nullptr;
    if (posix_memalign(&memory, align, size) == 0)
      return memory;
    std::new_handler handler = std::get_new_handler();
    if (!handler)
      throw std::bad_alloc();
    handler();
  }
}

#endif

} // namespace

namespace Korva::Testing {

std::int64_t GetProcessAllocationCount()
{
  return g_processAllocations.load(std::memory_order_relaxed);
}
std::int64_t GetThreadAllocationCount()
{
  return t_threadAllocations;
}

CAllocationCounter::CAllocationCounter()
{
  Reset();
}

// Call it on the thread that will ask for GetThreadAllocations, since the start is taken from the
// caller's own tally. A thread total of 40 here and 43 later gives 3.
void CAllocationCounter::Reset()
{
  m_processStart = GetProcessAllocationCount();
  m_threadStart = GetThreadAllocationCount();
}

std::int64_t CAllocationCounter::GetAllocations() const
{
  return GetProcessAllocationCount() - m_processStart;
}
std::int64_t CAllocationCounter::GetThreadAllocations() const
{
  return GetThreadAllocationCount() - m_threadStart;
}

} // namespace Korva::Testing

#if !KORVA_COUNT_THROUGH_SANITIZER_HOOKS

void* operator new(std::size_t size)
{
  return AllocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
  return AllocateOrThrow(size);
}
// The nothrow forms turn bad_alloc, or whatever a new handler throws, into null; an exception
// leaving a noexcept function would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  try
  {
    return AllocateOrThrow(size);
  }
  catch (...)
  {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  try
  {
    return AllocateOrThrow(size);
  }
  catch (...)
  {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
  return AllocateAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
  return AllocateAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  try
  {
    return AllocateAlignedOrThrow(size, alignment);
  }
  catch (...)
  {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  try
  {
    return AllocateAlignedOrThrow(size, alignment);
  }
  catch (...)
  {
    return nullptr;
  }
}

// Every delete form ends in free, which takes memory from malloc and posix_memalign alike, so size
// and alignment are not needed.
void operator delete(void* memory) noexcept
{
  std::free(memory);
}
void operator delete[](void* memory) noexcept
{
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
  std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
  std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
  std::free(memory);
}

#endif
