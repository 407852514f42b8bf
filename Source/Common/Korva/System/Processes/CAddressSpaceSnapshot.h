#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Korva::System {

// The process's writable private anonymous mappings at one moment (its
// heap, the blocks malloc maps on their own, a module's zeroed data), as
// /proc/self/maps lists them, with the pages of each that were resident.
// MakeNewMemoryResident then faults in, on the calling thread, without
// changing a byte, every page mapped since and every page that was
// resident then and is not now (memory unmapped and mapped again at the
// same address, or dropped by the C heap and handed out again): memory a
// plug-in took while it was made and set up is then resident before a
// realtime thread first writes it, which would take a page fault there and
// might wait for the address-space lock that another thread holds while it
// maps or unmaps memory. Mappings over 1 GiB are reserves and left out.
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
  // A run of such pages longer than maxRunBytes is left as it is: a
  // reserve that is mostly never used.
  std::size_t MakeNewMemoryResident(std::size_t maxRunBytes) const;

private:
  struct SRange
  {
    std::uintptr_t begin;
    std::uintptr_t end;
    // One flag per page: resident.
    std::vector<unsigned char> resident;
  };
  // Sorted by address, as the file lists them, with their pages' residence.
  static std::vector<SRange> ReadWritableAnonymousRanges();
  // Whether the page at address, mapped now, is one to make resident: it
  // was not mapped at the snapshot, or was resident then and is not now.
  // known is where the walk over m_ranges goes on from (addresses rise).
  bool IsDue(std::uintptr_t address, bool residentNow, std::size_t& known) const;

  std::vector<SRange> m_ranges;
  bool m_taken = false;
};

} // namespace Korva::System
