#include "Korva/System/Processes/CAddressSpaceSnapshot.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Korva::System {
namespace {

// A private anonymous mapping, untouched until a test writes it.
class CMapping
{
public:
  explicit CMapping(std::size_t pages)
      : m_size(pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE))),
        m_data(static_cast<char*>(mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
  {
  }
  ~CMapping() { munmap(m_data, m_size); }
  CMapping(const CMapping&) = delete;
  CMapping& operator=(const CMapping&) = delete;

  char* Data() const { return m_data; }
  std::size_t Size() const { return m_size; }
  // How many of its pages are resident.
  std::size_t ResidentPages() const
  {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident(m_size / page);
    if (mincore(m_data, m_size, resident.data()) != 0)
      return 0;
    std::size_t count = 0;
    for (const unsigned char flag : resident)
      count += flag & 1;
    return count;
  }

private:
  std::size_t m_size;
  char* m_data;
};

// The memory mapped after the snapshot becomes resident with what was
// written into it kept, and so do the pages dropped since (as memory
// unmapped and mapped again at its address, or given back by the C heap and
// handed out again); the memory left untouched before, and a new mapping
// past the cap, stay as they were.
TEST(CAddressSpaceSnapshotTest, OnlyTheMemoryMappedOrDroppedSinceBecomesResidentAndKeepsItsBytes)
{
  const CMapping before(16);
  const CMapping dropped(8);
  std::fill_n(dropped.Data(), dropped.Size(), 'x');
  const CAddressSpaceSnapshot snapshot = CAddressSpaceSnapshot::Take();
  ASSERT_EQ(madvise(dropped.Data(), dropped.Size(), MADV_DONTNEED), 0);
  const CMapping after(16);
  const CMapping large(64);
  // Guard pages keep the kernel from merging neighbours into one mapping.
  ASSERT_EQ(mprotect(large.Data() + large.Size() - 4096, 4096, PROT_NONE), 0);
  after.Data()[5] = 42;
  const std::size_t resident = snapshot.MakeNewMemoryResident(32 * 4096);
  if (resident == 0)
    GTEST_SKIP() << "this system cannot populate memory (Linux before 5.14)";
  EXPECT_GE(resident, after.Size());
  EXPECT_EQ(after.ResidentPages(), after.Size() / 4096);
  EXPECT_EQ(after.Data()[5], 42);
  EXPECT_EQ(dropped.ResidentPages(), dropped.Size() / 4096);
  EXPECT_EQ(before.ResidentPages(), 0u);
  EXPECT_EQ(large.ResidentPages(), 0u);
}

TEST(CAddressSpaceSnapshotTest, ASnapshotNotTakenMakesNothingResident)
{
  const CAddressSpaceSnapshot none;
  const CMapping mapping(4);
  EXPECT_EQ(none.MakeNewMemoryResident(1 << 30), 0u);
  EXPECT_EQ(mapping.ResidentPages(), 0u);
}

} // namespace
} // namespace Korva::System
