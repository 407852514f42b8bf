#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Korva::System {

// The process's writable private anonymous mappings at one moment (its
// heap, the blocks malloc maps on their own, a module's zeroed data), as
// /proc/self/maps lists them. MakeNewMemoryResident then faults in, on the
// calling thread, every page of the mappings made or grown since, without
// changing a byte: memory a plug-in mapped while it was made and set up is
// then resident before a realtime thread first writes it, which would take
// a page fault there, and might wait for the address-space lock that
// another thread holds while it maps or unmaps memory.
//
// Any thread but the audio thread: it reads a file and makes system calls.
class CAddressSpaceSnapshot
{
public:
  // Not taken: MakeNewMemoryResident does nothing.
  CAddressSpaceSnapshot() = default;
  static CAddressSpaceSnapshot Take();

  bool IsTaken() const { return m_taken; }
  // The bytes made resident (0 where the system cannot populate memory).
  // A new part larger than maxPartBytes is left as it is: a reserve that
  // is mostly never used.
  std::size_t MakeNewMemoryResident(std::size_t maxPartBytes) const;

private:
  struct SRange
  {
    std::uintptr_t begin;
    std::uintptr_t end;
  };
  // Sorted by address, as the file lists them.
  static std::vector<SRange> ReadWritableAnonymousRanges();
  // The parts of range that none of m_ranges covers, given to populate.
  template <class TPopulate>
  void ForEachNewPart(const SRange& range, TPopulate populate) const;

  std::vector<SRange> m_ranges;
  bool m_taken = false;
};

} // namespace Korva::System
