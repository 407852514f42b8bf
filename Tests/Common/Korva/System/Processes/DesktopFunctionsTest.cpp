#include "Korva/System/Processes/COpenCommand.h"
#include "Korva/System/Processes/DesktopFunctions.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace Korva::System {
namespace {
std::vector<std::string> CommandOf(const char* path, const char* application)
{
  const COpenCommand command(path, application);
  std::vector<std::string> words;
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
  EXPECT_EQ(COpenCommand("x", nullptr).GetArgument(1), nullptr);
}

TEST(COpenCommand, ReportsAFailedOrMissingProgram)
{
  Testing::CTestFolder folder;
  EXPECT_FALSE(OpenWithApplication("/tmp", folder.Join("no-such-application").c_str()));
  EXPECT_FALSE(OpenWithApplication(nullptr, nullptr));
  EXPECT_FALSE(OpenWithApplication(folder.GetPath().c_str(), "false"));
  EXPECT_TRUE(OpenWithApplication(folder.GetPath().c_str(), "true"));
}

TEST(RunCommand, ReturnsTheShellStatus)
{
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
  EXPECT_EQ(RunCommand("printf '%0300d' 7", small), 0);
  EXPECT_EQ(small, "kept:" + std::string(299, '0') + "7");

  std::string large;
  const int status = RunCommand("seq 1 100000; exit 2", large);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::string expected;
  for (int i = 1; i <= 100000; ++i)
    expected += std::to_string(i) + "\n";
  EXPECT_EQ(large, expected);
}
} // namespace Korva::System
