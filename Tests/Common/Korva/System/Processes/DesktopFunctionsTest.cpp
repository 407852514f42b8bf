/*
 * Checks how a path and an application name become a command, how the command's end becomes a
 * report, and what RunCommand returns. The chosen program and arguments can be read from a
 * COpenCommand without running it; Run starts the program and returns a COpenReport with the
 * outcome and the words for a failure. Real programs such as true, false and sleep give the
 * outcomes, along with a fake opener found through PATH. PATH belongs to the whole process, so the
 * test that changes it also puts it back.
 */
#include "Korva/System/Processes/COpenCommand.h"
#include "Korva/System/Processes/DesktopFunctions.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace Korva::System {
namespace {
std::vector<std::string> CommandOf(const char* path, const char* application)
{
  const COpenCommand command(path, application);
  std::vector<std::string> words;
  // An empty program name means there is nothing to run; leaving it out lets that case compare
  // equal to an empty list.
  if (*command.GetProgram())
    words.push_back(command.GetProgram());
  for (int i = 0; i < command.GetArgumentCount(); ++i)
    words.push_back(command.GetArgument(i));
  return words;
}
} // namespace

TEST(COpenCommand, ChoosesTheProgramAndPassesThePathAsOneArgument)
{
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
  // A null or empty application means xdg-open with the path itself. "Finder" means xdg-open with
  // the folder that holds the path: a trailing slash is dropped first, so "/presets/Dark/" gives
  // "/presets", a bare file name gives "." and no path gives the home folder. Another name is run
  // as the program. A leading dash gains "./" so that the program cannot take the path for an
  // option.
  const struct
  {
    const char* path;
    const char* application;
    std::vector<std::string> expected;
  } cases[] = {
      {"/music/a b.wav", nullptr, {"xdg-open", "/music/a b.wav"}},
      {"https://example.org/help?a=1&b=2", "", {"xdg-open", "https://example.org/help?a=1&b=2"}},
      {"-rf", nullptr, {"xdg-open", "./-rf"}},
      {"$(reboot); x", nullptr, {"xdg-open", "$(reboot); x"}},
      {"/presets/Dark/a.preset", "Finder", {"xdg-open", "/presets/Dark"}},
      {"/presets/Dark/", "Finder", {"xdg-open", "/presets"}},
      {"-x/a.preset", "Finder", {"xdg-open", "./-x"}},
      {"a.preset", "Finder", {"xdg-open", "."}},
      {"", "Finder", {"xdg-open", home}},
      {nullptr, "Finder", {"xdg-open", home}},
      {"/a/readme.txt", "gedit", {"gedit", "/a/readme.txt"}},
      {"--help", "gedit", {"gedit", "./--help"}},
      {"", "gedit", {"gedit"}},
      {nullptr, nullptr, {}},
      {"", "", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CommandOf(c.path, c.application), c.expected)
        << (c.path ? c.path : "<null>") << " with " << (c.application ? c.application : "<null>");
  // "x" is the sole argument, at index 0; an index past the end gives null.
  EXPECT_EQ(COpenCommand("x", nullptr).GetArgument(1), nullptr);
}

TEST(COpenCommand, ReportsAFailedOrMissingProgram)
{
  Testing::CTestFolder folder;
  EXPECT_FALSE(OpenWithApplication("/tmp", folder.Join("no-such-application").c_str()));
  EXPECT_FALSE(OpenWithApplication(nullptr, nullptr));
  // false does start, but its exit status of 1 counts as not opened.
  EXPECT_FALSE(OpenWithApplication(folder.GetPath().c_str(), "false"));
  EXPECT_TRUE(OpenWithApplication(folder.GetPath().c_str(), "true"));
}

// The standalone's callers log the failure's words after "was not opened: ",
// so each way the opener fails has words of its own, and none is silent.
TEST(COpenCommand, SaysWhyNothingOpened)
{
  Testing::CTestFolder folder;
  const std::string missing = folder.Join("no-such-opener");
  const struct
  {
    const char* path;
    std::string application;
    bool opened;
    std::string failure;
  } cases[] = {
      {"/tmp", missing, false, missing + " is not installed"},
      {"/tmp", "false", false, "false ended with status 1"},
      {"/tmp", "true", true, ""},
      {nullptr, "", false, "there is nothing to open"},
  };
  for (const auto& c : cases)
  {
    const COpenReport report = COpenCommand(c.path, c.application.c_str()).Run();
    EXPECT_EQ(report.opened, c.opened) << c.application;
    EXPECT_EQ(report.failure, c.failure) << c.application;
  }
}

// xdg-open's documented statuses become words; a fake opener first on PATH
// stands in for it.
TEST(COpenCommand, TellsTheDesktopOpenersReasons)
{
  Testing::CTestFolder folder;
  const std::string opener = folder.Join("xdg-open");
  const char* const oldPath = std::getenv("PATH");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string savedPath = oldPath != nullptr ? oldPath : "";
  ::setenv("PATH", (folder.GetPath() + ":" + savedPath).c_str(), 1);
  // 2, 3 and 4 have words of their own; 1 falls back to the general form that names the program
  // and its status.
  const struct
  {
    int status;
    std::string failure;
  } cases[] = {
      {2, "it does not exist"},
      {3, "the desktop has no application for it"},
      {4, "its application did not open it"},
      {1, "xdg-open ended with status 1"},
  };
  for (const auto& c : cases)
  {
    {
      std::FILE* script = std::fopen(opener.c_str(), "w");
      ASSERT_NE(script, nullptr);
      std::fprintf(script, "#!/bin/sh\nexit %d\n", c.status);
      // Closing flushes the script and gives up write access; Linux refuses to execute a file that
      // is still open for writing.
      std::fclose(script);
      ::chmod(opener.c_str(), 0755);
    }
    const COpenReport report = OpenInTheDesktop("/tmp/a.preset", nullptr);
    EXPECT_FALSE(report.opened) << c.status;
    EXPECT_EQ(report.failure, c.failure) << c.status;
  }
  ::setenv("PATH", savedPath.c_str(), 1);
}

// An opener that waits for the application it started (xdg-open does on a
// desktop it does not know) must not hold the GUI's thread for its life.
TEST(COpenCommand, AnOpenerStillRunningIsTakenAsOpenedWithoutWaitingForIt)
{
  Testing::CTestFolder folder;
  const auto start = std::chrono::steady_clock::now();
  // The path "5" becomes the argument of sleep, so the child outlives the 100 ms that Run may
  // wait.
  const COpenReport report = COpenCommand("5", "sleep").Run(std::chrono::milliseconds(100));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(report.opened);
  EXPECT_TRUE(report.failure.empty());
  EXPECT_LT(waited, std::chrono::seconds(10));
}

TEST(RunCommand, ReturnsTheShellStatus)
{
  // The result is a wait status, not the exit code: exit 3 comes back as 3 << 8 = 768, so the
  // macros unpack it. Only 0 can be compared directly.
  const int status = RunCommand("exit 3");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(RunCommand("true"), 0);
  EXPECT_EQ(RunCommand(nullptr), -1);
  std::string output;
  EXPECT_EQ(RunCommand(nullptr, output), -1);
}

TEST(RunCommand, CapturesTheWholeOutputInOrder)
{
  std::string small = "kept:";
  // Output is appended to what the string already holds. The format pads 7 to 300 digits, which
  // makes 299 zeros and the 7.
  EXPECT_EQ(RunCommand("printf '%0300d' 7", small), 0);
  EXPECT_EQ(small, "kept:" + std::string(299, '0') + "7");

  std::string large;
  // These lines come to 588,895 bytes, far beyond the 64 KiB a Linux pipe holds by default, so a
  // pipe has to be drained while the command still runs.
  const int status = RunCommand("seq 1 100000; exit 2", large);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::string expected;
  for (int i = 1; i <= 100000; ++i)
    expected += std::to_string(i) + "\n";
  EXPECT_EQ(large, expected);
}
} // namespace Korva::System
