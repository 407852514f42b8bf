/*
 * Checks where each standard folder is found when the environment changes. The getters read HOME,
 * the XDG variables and, for the documents folder, the xdg-user-dir tool. Each test therefore sets
 * its variables through CScopedVariable before it calls a getter, and keeps the home folder inside
 * a test folder.
 */
#include "Korva/System/StandardFolders.h"

#include "Support/ScopedVariable.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace Korva::System {
namespace {
using Testing::CScopedVariable;

std::string Folder(void (*get)(char*&))
{
  // Starts as a non-null value so that a getter which leaves the pointer alone cannot pass for one
  // that returned null. The getter hands over a new[] array, freed here by owned.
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
    CScopedVariable config("XDG_CONFIG_HOME", nullptr);
    // A relative XDG path does not count, so the library folder falls back to the one under HOME.
    CScopedVariable data("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(Folder(GetUserPreferencesFolder), home + "/.config");
    EXPECT_EQ(Folder(GetUserLibraryFolder), home + "/.local/share");
  }
  {
    CScopedVariable config("XDG_CONFIG_HOME", "/cfg");
    CScopedVariable data("XDG_DATA_HOME", "/data");
    EXPECT_EQ(Folder(GetUserPreferencesFolder), "/cfg");
    EXPECT_EQ(Folder(GetUserLibraryFolder), "/data");
  }
  EXPECT_EQ(Folder(GetProgramFilesFolder), "/opt");
  EXPECT_EQ(Folder(GetProgramFilesX86Folder), "/opt");
  EXPECT_EQ(Folder(GetProgramFilesX64Folder), "/opt");
}

TEST(StandardFolders, DocumentsFolderAsTheUserNamedIt)
{
  if (std::system("command -v xdg-user-dir >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xdg-user-dir is not installed";
  Testing::CTestFolder folder;
  const std::string home = folder.Join("home");
  std::filesystem::create_directories(home + "/.config");
  // $HOME goes into the file as written; the tool expands it when it reads the entry.
  std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
  CScopedVariable homeVariable("HOME", home.c_str());
  CScopedVariable config("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(Folder(GetUserDocumentsFolder), home + "/Papers");
}

TEST(StandardFolders, DocumentsFolderWithoutTheTool)
{
  Testing::CTestFolder folder;
  const std::string home = folder.Join("home");
  CScopedVariable homeVariable("HOME", home.c_str());
  // PATH names just the test folder, which holds no xdg-user-dir, so the getter has to fall back
  // to Documents under HOME.
  CScopedVariable path("PATH", folder.GetPath().c_str());
  EXPECT_EQ(Folder(GetUserDocumentsFolder), home + "/Documents");
}
} // namespace Korva::System
