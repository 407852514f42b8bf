/*
 * Checks where the standard folder getters point when the environment changes. Each test moves
 * HOME into its own temporary folder, sets the XDG variables it needs and reads a getter through
 * the Folder helper. The documents folder comes from a user-dirs.dirs file in the configuration
 * folder, and where the xdg-user-dir tool is installed its answer serves as a second opinion.
 */
#include "Korva/System/Files/StandardFolders.h"

#include "Support/ScopedVariable.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace Korva::System {
namespace {
using Testing::CScopedVariable;

// Takes a getter that hands back its path through a reference to a pointer. The array then belongs
// to the caller and is freed here.
std::string Folder(void (*get)(char*&))
{
  // Starts as a non-null dummy, so a null seen afterwards was written by the getter.
  char* path = reinterpret_cast<char*>(1);
  get(path);
  std::unique_ptr<char[]> owned(path);
  return owned ? std::string(owned.get()) : std::string("<null>");
}
} // namespace

TEST(StandardFolders, FollowTheXdgBaseFolders)
{
  Testing::CTestFolder folder;
  const std::string home = folder.Join("home");
  CScopedVariable homeVariable("HOME", home.c_str());
  {
    // Three unusable values, null, a relative path and an empty string, one for each variable.
    // Each must lead to the default below HOME.
    CScopedVariable config("XDG_CONFIG_HOME", nullptr);
    CScopedVariable data("XDG_DATA_HOME", "relative/ignored");
    CScopedVariable cache("XDG_CACHE_HOME", "");
    EXPECT_EQ(Folder(GetUserPreferencesFolder), home + "/.config");
    EXPECT_EQ(Folder(GetUserLibraryFolder), home + "/.local/share");
    EXPECT_EQ(Folder(GetUserCacheFolder), home + "/.cache");
  }
  {
    CScopedVariable config("XDG_CONFIG_HOME", "/cfg");
    CScopedVariable data("XDG_DATA_HOME", "/data");
    CScopedVariable cache("XDG_CACHE_HOME", "/cache");
    EXPECT_EQ(Folder(GetUserPreferencesFolder), "/cfg");
    EXPECT_EQ(Folder(GetUserLibraryFolder), "/data");
    EXPECT_EQ(Folder(GetUserCacheFolder), "/cache");
  }
  // All three getters give the same fixed folder, whatever HOME says.
  EXPECT_EQ(Folder(GetProgramFilesFolder), "/opt");
  EXPECT_EQ(Folder(GetProgramFilesX86Folder), "/opt");
  EXPECT_EQ(Folder(GetProgramFilesX64Folder), "/opt");
}

// The user-dirs file as the XDG user-dirs format has it, compared with
// what xdg-user-dir (which reads it as shell assignments) prints when the
// tool is installed; values the format does not allow fall back to
// ~/Documents.
TEST(StandardFolders, DocumentsFolderAsTheUserDirsFileNamesIt)
{
  const bool haveTool = std::system("command -v xdg-user-dir >/dev/null 2>&1") == 0;
  Testing::CTestFolder folder;
  const std::string home = folder.Join("home");
  CScopedVariable homeVariable("HOME", home.c_str());
  // The fallback these cases expect is the home folder itself, since "~" alone expands to home
  // with nothing after it. "$HOMEWORK/x" checks that "$HOME" is not matched as a mere prefix of a
  // longer variable name. Rows with toolAgrees set to false are not compared with the tool.
  const struct
  {
    const char* name;
    const char* file; // null: no file
    const char* expected; // "~" stands for the home folder
    bool toolAgrees;
  } cases[] = {
      {"under the home folder", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", "~/Papers", true},
      {"absolute", "XDG_DOCUMENTS_DIR=\"/srv/papers\"\n", "/srv/papers", true},
      {"comments and other kinds", "# XDG_DOCUMENTS_DIR=\"/no\"\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                                   "XDG_DOCUMENTS_DIR=\"$HOME/Two Words\"\n", "~/Two Words", true},
      {"escaped quote", "XDG_DOCUMENTS_DIR=\"$HOME/Say \\\"hi\\\"\"\n", "~/Say \"hi\"", true},
      {"the last line counts", "XDG_DOCUMENTS_DIR=\"$HOME/First\"\nXDG_DOCUMENTS_DIR=\"$HOME/Last\"\n", "~/Last",
       true},
      {"relative path", "XDG_DOCUMENTS_DIR=\"Papers\"\n", "~", false},
      {"no closing quote", "XDG_DOCUMENTS_DIR=\"$HOME/Open\n", "~", false},
      {"another variable", "XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"\n", "~", false},
      {"no line for it", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "~", true},
      {"no file", nullptr, "~", true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Each case in a configuration folder of its own, as a user would move it.
    const std::string config = folder.Join(std::string("config-") + std::to_string(&c - cases));
    std::filesystem::create_directories(config);
    // The test for null keeps the file from being created at all; merely opening the stream would
    // leave an empty one.
    if (c.file != nullptr)
      std::ofstream(config + "/user-dirs.dirs") << c.file;
    // Has to be set before both the getter and popen run, because the tool inherits this process's
    // environment.
    CScopedVariable configVariable("XDG_CONFIG_HOME", config.c_str());
    // Skips the "~" and keeps the rest, so "~/Papers" becomes home + "/Papers".
    const std::string expected = c.expected[0] == '~' ? home + (c.expected + 1) : std::string(c.expected);
    EXPECT_EQ(Folder(GetUserDocumentsFolder), expected);
    if (haveTool && c.toolAgrees)
    {
      std::string printed;
      if (FILE* pipe = popen("xdg-user-dir DOCUMENTS", "r"))
      {
        char line[512] = {};
        if (std::fgets(line, sizeof(line), pipe) != nullptr)
          printed = line;
        pclose(pipe);
      }
      // The tool ends its line with a newline, which fgets keeps. If popen fails, the text stays
      // empty and the comparison fails.
      EXPECT_EQ(printed, expected + "\n") << "as xdg-user-dir reads it";
    }
  }
}

TEST(StandardFolders, DocumentsFolderWithoutTheTool)
{
  Testing::CTestFolder folder;
  const std::string home = folder.Join("home");
  CScopedVariable homeVariable("HOME", home.c_str());
  // PATH now names only the test's own folder, which holds no programs, so xdg-user-dir cannot be
  // found through it.
  CScopedVariable path("PATH", folder.GetPath().c_str());
  EXPECT_EQ(Folder(GetUserDocumentsFolder), home);
}
} // namespace Korva::System
