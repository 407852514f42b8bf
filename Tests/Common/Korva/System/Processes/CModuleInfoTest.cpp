/*
 * Checks that an address is traced to the module that holds it, and that the test program's own
 * path is the answer when no address is given or none fits.
 */
#include "Korva/System/Processes/CModuleInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <gnu/libc-version.h>
#include <string>
#include <unistd.h>

namespace Korva::System {
namespace {
std::string ThisProgram()
{
  char path[PATH_MAX] = {};
  // readlink writes no terminating zero, so the string takes its size from the returned length; a
  // failed call returns -1 and gives an empty string.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}
} // namespace

TEST(CModuleInfo, DescribesTheModuleHoldingAnAddress)
{
  // The framework is linked into this test program.
  const CModuleInfo own;
  EXPECT_EQ(std::string(own.GetPath()), ThisProgram());
  EXPECT_NE(own.GetHandle(), nullptr);
  EXPECT_STREQ(own.GetFileName(), "KorvaSystemTests");

  const CModuleInfo library(reinterpret_cast<const void*>(&::gnu_get_libc_version));
  EXPECT_NE(std::string(library.GetPath()).find("libc"), std::string::npos) << library.GetPath();
  EXPECT_NE(library.GetHandle(), own.GetHandle());
  EXPECT_EQ(std::string(library.GetFileName()).find('/'), std::string::npos);
}

TEST(CModuleInfo, MainProgramWithoutAddress)
{
  // Neither null nor a stack address lies in a loaded module: the path is still the program's, but
  // the handle is null, unlike the default constructor's.
  int onTheStack = 0;
  for (const void* address : {static_cast<const void*>(nullptr), static_cast<const void*>(&onTheStack)})
  {
    const CModuleInfo main(address);
    EXPECT_EQ(std::string(main.GetPath()), ThisProgram());
    EXPECT_EQ(main.GetHandle(), nullptr);
  }
}
} // namespace Korva::System
