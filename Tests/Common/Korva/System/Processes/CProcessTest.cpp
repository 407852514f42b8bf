/*
 * Starts real children, /bin/sh scripts and /bin/sleep, and checks what CProcess reports through
 * their life. Launch hands back an object the caller owns, or null on failure. Wait tells whether
 * the child has ended, and GetExitCode succeeds only after that. Kill and Terminate send a signal,
 * so the tests wait again before they read the code.
 */
#include "Korva/System/Processes/CProcess.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Korva::System {
namespace {
std::unique_ptr<CProcess> Shell(const std::string& script, std::vector<const char*> extra = {})
{
  // Launch takes the arguments without the program's name. After -c and the script, sh takes the
  // first extra as $0 and the rest as $1 onwards. The pointers borrow the caller's strings, which
  // must live until Launch returns.
  std::vector<char*> argv = {const_cast<char*>("-c"), const_cast<char*>(script.c_str())};
  for (const char* argument : extra)
    argv.push_back(const_cast<char*>(argument));
  return std::unique_ptr<CProcess>(CProcess::Launch("/bin/sh", static_cast<int>(argv.size()), argv.data()));
}

// How long a signalled or short-lived child may take to end on a busy
// machine; a child that ends sooner ends the wait.
constexpr int kEndPatienceMs = 10000;

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}
} // namespace

TEST(CProcess, ReportsHowTheChildEnded)
{
  const struct
  {
    const char* script;
    int code;
    bool bySignal;
  } cases[] = {{"exit 0", 0, false},
               {"exit 3", 3, false},
               {"exit 255", 255, false},
               {"exit 9", 9, false},
               {"kill -KILL $$", SIGKILL, true}};
  for (const auto& c : cases)
  {
    auto child = Shell(c.script);
    ASSERT_TRUE(child) << c.script;
    EXPECT_TRUE(child->Wait(-1));
    EXPECT_FALSE(child->IsRunning());
    int code = -1;
    EXPECT_TRUE(child->GetExitCode(code)) << c.script;
    EXPECT_EQ(code, c.code) << c.script;
    // SIGKILL is 9, so the killed shell and "exit 9" give the same code; only this flag tells them
    // apart.
    EXPECT_EQ(child->EndedBySignal(), c.bySignal) << c.script;
    EXPECT_TRUE(child->Wait(-1)) << "an ended child is waited for at once";
    EXPECT_TRUE(child->Wait(0));
  }
}

TEST(CProcess, PassesArgumentsExactlyWithoutAShell)
{
  Testing::CTestFolder folder;
  const std::string out = folder.Join("args");
  // The child sees each text as one argument: nothing is expanded or split.
  auto child = Shell("printf '%s|' \"$@\" > \"$0\"", {out.c_str(), "first", nullptr, "$HOME; echo x", "*"});
  ASSERT_TRUE(child);
  ASSERT_TRUE(child->Wait(-1));
  // $0 is the output file, and printf repeats its format for each further argument. The null one
  // arrives as an empty text, hence the two bars after "first".
  EXPECT_EQ(ReadFile(out), "first||$HOME; echo x|*|");
}

TEST(CProcess, WaitTimesOutOnARunningChildAndKillEndsIt)
{
  char seconds[] = "5";
  char* argv[] = {seconds};
  std::unique_ptr<CProcess> child(CProcess::Launch("/bin/sleep", 1, argv));
  ASSERT_TRUE(child);
  EXPECT_TRUE(child->IsRunning());
  int code = -1;
  EXPECT_FALSE(child->GetExitCode(code));
  // A failed call still writes the code: the -1 set above has become 0.
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(child->Wait(0));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(child->Wait(25));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(25));
  // Well short of the child's five seconds: the wait timed out rather than
  // waiting for the child, with room for a descheduled test thread.
  EXPECT_LT(waited, std::chrono::milliseconds(2500));

  EXPECT_TRUE(child->Kill());
  EXPECT_TRUE(child->Wait(kEndPatienceMs));
  EXPECT_TRUE(child->GetExitCode(code));
  EXPECT_EQ(code, SIGKILL);
  EXPECT_FALSE(child->Kill()) << "nothing left to kill";
}

TEST(CProcess, TerminateAsksTheChildToEnd)
{
  char seconds[] = "5";
  char* argv[] = {seconds};
  std::unique_ptr<CProcess> child(CProcess::Launch("/bin/sleep", 1, argv));
  ASSERT_TRUE(child);
  EXPECT_TRUE(child->Terminate());
  EXPECT_TRUE(child->Wait(kEndPatienceMs));
  int code = -1;
  EXPECT_TRUE(child->GetExitCode(code));
  EXPECT_EQ(code, SIGTERM);
  // Terminate on an ended child still returns true, where Kill returns false.
  EXPECT_TRUE(child->Terminate());
}

TEST(CProcess, DeletingTheObjectLeavesTheChildRunning)
{
  Testing::CTestFolder folder;
  const std::string marker = folder.Join("done");
  // reset destroys the CProcess while the script is still in its 0.2 s sleep, so the marker can
  // appear only if the child outlives the object.
  Shell("sleep 0.2; echo done > \"$0\"", {marker.c_str()}).reset();
  for (int i = 0; i < kEndPatienceMs / 20 && !std::filesystem::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST(CProcess, LaunchFailsForAProgramThatCannotStart)
{
  Testing::CTestFolder folder;
  EXPECT_EQ(CProcess::Launch(folder.Join("missing").c_str(), 0, nullptr), nullptr);
  // A folder exists but cannot be executed, so it fails like a missing file.
  EXPECT_EQ(CProcess::Launch(folder.GetPath().c_str(), 0, nullptr), nullptr);
  EXPECT_EQ(CProcess::Launch(nullptr, 0, nullptr), nullptr);
}
} // namespace Korva::System
