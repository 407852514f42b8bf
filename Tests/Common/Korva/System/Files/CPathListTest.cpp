/*
 * Covers an ordered list of folders and its searches. AddPaths splits and normalises the text;
 * FindFile, IndexOf and FindPackage return the index of the matching folder, or -1. They also use
 * their path argument as output: a match rewrites it, a miss leaves it as it was, which is why the
 * tests assign it afresh before most calls.
 */
#include "Korva/System/Files/CPathList.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Korva::System {
namespace {
// Creates the parent folders first, because opening a stream does not create them.
void Touch(const std::string& path)
{
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << "x";
}
} // namespace

TEST(CPathList, AddPathsNormalisesAndSkipsEmptyItems)
{
  CPathList list;
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetPath(0), nullptr);
  // Of these five items the empty one and "./" are dropped, leaving three; the next call adds two
  // more.
  list.AddPaths("/a/b/;;./;\\c\\d;/x/../y", ';');
  list.AddPaths("/p,/q", ',');
  ASSERT_EQ(list.GetCount(), 5);
  EXPECT_STREQ(list.GetPath(0), "/a/b");
  EXPECT_STREQ(list.GetPath(1), "/c/d");
  EXPECT_STREQ(list.GetPath(2), "/y");
  EXPECT_STREQ(list.GetPath(4), "/q");
  // An index outside the list falls back to the first folder; only an empty list gives null.
  EXPECT_STREQ(list.GetPath(7), "/a/b");
  EXPECT_STREQ(list.GetPath(-1), "/a/b");
}

TEST(CPathList, FindFileTriesTheHintThenTheOthers)
{
  Testing::CTestFolder folder;
  Touch(folder.Join("second/skin.xml"));
  Touch(folder.Join("third/skin.xml"));
  CPathList list;
  list.AddPaths((folder.Join("first") + ";" + folder.Join("second") + ";" + folder.Join("third")).c_str(), ';');

  Core::CCharString path("skin.xml");
  EXPECT_EQ(list.FindFile(path, true, -1), 1);
  EXPECT_EQ(path, folder.Join("second/skin.xml").c_str());

  path = "skin.xml";
  EXPECT_EQ(list.FindFile(path, true, 2), 2);
  EXPECT_EQ(path, folder.Join("third/skin.xml").c_str());

  // Without the need to exist, the hinted folder is taken at once, and "./sub/../new.xml" is
  // cleaned to "new.xml" before joining.
  path = "./sub/../new.xml";
  EXPECT_EQ(list.FindFile(path, false, 1), 1);
  EXPECT_EQ(path, folder.Join("second/new.xml").c_str());

  path = "missing.xml";
  EXPECT_EQ(list.FindFile(path, true, 0), -1);
  EXPECT_EQ(path, "missing.xml");

  // An absolute path is not joined to any folder, even when the file need not exist.
  path = "/abs/skin.xml";
  EXPECT_EQ(list.FindFile(path, false, 0), -1);
  EXPECT_EQ(path, "/abs/skin.xml");
}

TEST(CPathList, IndexOfMakesThePathRelativeToTheFirstFolderHoldingIt)
{
  CPathList list;
  list.AddPaths("/data/skins;/data", ';');
  // Both folders hold this path and the first listed wins; in the opposite order the result would
  // be "skins/dark/main.xml".
  Core::CCharString path("/data/skins/dark/main.xml");
  EXPECT_EQ(list.IndexOf(path), 0);
  EXPECT_EQ(path, "dark/main.xml");

  path = "/data/presets/a.preset";
  EXPECT_EQ(list.IndexOf(path), 1);
  EXPECT_EQ(path, "presets/a.preset");

  path = "/elsewhere/x";
  EXPECT_EQ(list.IndexOf(path), -1);
  EXPECT_EQ(path, "/elsewhere/x");
}

TEST(CPathList, FindPackageSearchesEveryFolderForTheBundleName)
{
  Testing::CTestFolder folder;
  // The file inside makes "EQ.vst3" a folder, here one level below the listed one.
  Touch(folder.Join("system/Vendor/EQ.vst3/Contents/x"));
  Touch(folder.Join("user/EQ.vst3/Contents/x"));
  CPathList list;
  list.AddPaths((folder.Join("system") + ";" + folder.Join("user")).c_str(), ';');

  // A path saved on another machine: only its file name counts.
  Core::CCharString name("/Library/Audio/Plug-Ins/VST3/EQ.vst3");
  EXPECT_EQ(list.FindPackage(name, -1, false, nullptr), 0);
  EXPECT_EQ(name, folder.Join("system/Vendor/EQ.vst3").c_str());

  name = "EQ.vst3";
  // The hint lets the user's copy win over the one in the earlier folder.
  EXPECT_EQ(list.FindPackage(name, 1, false, nullptr), 1);
  EXPECT_EQ(name, folder.Join("user/EQ.vst3").c_str());

  name = "Other.vst3";
  EXPECT_EQ(list.FindPackage(name, -1, true, nullptr), -1);
  EXPECT_EQ(name, "Other.vst3");
  name = "dir/";
  EXPECT_EQ(list.FindPackage(name, -1, true, nullptr), -1);
}
} // namespace Korva::System
