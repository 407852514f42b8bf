// Inside a host's process (no owner installed) nothing starts a program and
// nothing reaches standard output; the test program owns its process, as
// the standalone does, and there the same calls run.
#include "Korva/System/Processes/IProcessOwner.h"

#include "Korva/System/Processes/CProcess.h"
#include "Korva/System/Processes/DesktopFunctions.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Korva::System {
namespace {
// What each road answers in the current role.
struct SRoads
{
  bool started = false;
  bool opened = false;
  int status = 0;
  int statusWithOutput = 0;
  std::string output = "kept:";
  std::string printed;
};

SRoads TakeEveryRoad(const Testing::CTestFolder& folder)
{
  SRoads roads;
  const std::unique_ptr<CProcess> child(StartProcess("/bin/true", 0, nullptr));
  roads.started = child != nullptr && child->Wait(-1);
  roads.opened = OpenWithApplication(folder.GetPath().c_str(), "true");
  roads.status = RunCommand("exit 3");
  roads.statusWithOutput = RunCommand("printf hi", roads.output);
  ::testing::internal::CaptureStdout();
  WriteToStandardOutput("said", 4);
  roads.printed = ::testing::internal::GetCapturedStdout();
  return roads;
}

TEST(IProcessOwner, AGuestInAHostStartsAndPrintsNothingWhereTheProgramDoes)
{
  Testing::CTestFolder folder;
  ASSERT_TRUE(OwnsTheProcess()) << "a test program owns its process";
  const SRoads program = TakeEveryRoad(folder);
  EXPECT_TRUE(program.started);
  EXPECT_TRUE(program.opened);
  EXPECT_EQ(program.status, 3 << 8);
  EXPECT_EQ(program.statusWithOutput, 0);
  EXPECT_EQ(program.output, "kept:hi");
  EXPECT_EQ(program.printed, "said");

  const CProcessOwnerScope guest(nullptr);
  EXPECT_FALSE(OwnsTheProcess());
  const SRoads plugin = TakeEveryRoad(folder);
  EXPECT_FALSE(plugin.started);
  EXPECT_FALSE(plugin.opened);
  EXPECT_EQ(plugin.status, -1);
  EXPECT_EQ(plugin.statusWithOutput, -1);
  EXPECT_EQ(plugin.output, "kept:");
  EXPECT_EQ(plugin.printed, "");
}
} // namespace
} // namespace Korva::System
