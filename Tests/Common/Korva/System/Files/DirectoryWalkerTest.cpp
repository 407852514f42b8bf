/*
 * Checks two folder walkers, one that gives entries in listing order and one that sorts them, on a
 * small folder built afresh for each test. Two templated helpers drive either walker through the
 * same loop of Start, IsDone and Next, so their results can be compared directly. A walker counts
 * as done until Start is called, and calling Start again begins a new walk.
 */
#include "Korva/System/Files/CDirectoryWalker.h"
#include "Korva/System/Files/CSortedDirectoryWalker.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace Korva::System {
namespace {
namespace fs = std::filesystem;

template <class TWalker>
std::vector<std::string> Names(TWalker& walker)
{
  std::vector<std::string> names;
  for (walker.Start(); !walker.IsDone(); walker.Next())
    names.push_back(walker.GetCurrent());
  return names;
}

template <class TWalker>
std::map<std::string, bool> FolderFlags(TWalker& walker)
{
  // A map drops the listing order, which depends on the file system, so walks can be compared by
  // content alone.
  std::map<std::string, bool> flags;
  for (walker.Start(); !walker.IsDone(); walker.Next())
    flags[walker.GetCurrent()] = walker.IsFolder();
  return flags;
}

class DirectoryWalker : public testing::Test
{
protected:
  void SetUp() override
  {
    // The names separate the two sort rules: '-' comes before '.', so "a-b.txt" precedes "a.txt"
    // as a whole name, but base name "a" precedes "a-b".
    for (const char* name : {"b.txt", "a.txt", "a-b.txt", "a.doc"})
      std::ofstream(m_folder.Join(name)) << "x";
    fs::create_directory(m_folder.Join("sub"));
    fs::create_directory_symlink(m_folder.Join("sub"), m_folder.Join("link"));
  }

  Testing::CTestFolder m_folder;
};
} // namespace

TEST_F(DirectoryWalker, ListsEveryEntryWithItsKind)
{
  CDirectoryWalker walker(m_folder.GetPath().c_str());
  EXPECT_TRUE(walker.IsDone()) << "closed until started";
  // The link to "sub" is expected as a non-folder: the walker reports the link itself, not what it
  // points to.
  const std::map<std::string, bool> expected = {{".", true},      {"..", true},     {"a-b.txt", false},
                                                {"a.doc", false}, {"a.txt", false}, {"b.txt", false},
                                                {"link", false},  {"sub", true}};
  EXPECT_EQ(FolderFlags(walker), expected);
  EXPECT_TRUE(walker.IsDone());
  EXPECT_EQ(walker.GetCurrent(), nullptr);
  // Next after the end must leave the walker done.
  walker.Next();
  EXPECT_TRUE(walker.IsDone());

  walker.Start();
  EXPECT_FALSE(walker.IsDone());
  walker.Close();
  EXPECT_TRUE(walker.IsDone());
  EXPECT_FALSE(walker.IsFolder());
}

TEST_F(DirectoryWalker, MissingFolderHasNoEntries)
{
  CDirectoryWalker plain(m_folder.Join("missing").c_str());
  EXPECT_TRUE(Names(plain).empty());
  // This path exists but is a plain file, which has to behave like a missing folder.
  CSortedDirectoryWalker sorted(m_folder.Join("a.txt").c_str(), 1);
  EXPECT_TRUE(Names(sorted).empty());
  EXPECT_EQ(sorted.GetCurrent(), nullptr);
}

TEST_F(DirectoryWalker, SortsByBaseNameKeepingTheListingOrderOfTies)
{
  CDirectoryWalker listing(m_folder.GetPath().c_str());
  const std::vector<std::string> listed = Names(listing);
  // Both names share the base name "a", so their expected order is taken from a plain listing and
  // not fixed here.
  const bool docListedFirst =
      std::find(listed.begin(), listed.end(), "a.doc") < std::find(listed.begin(), listed.end(), "a.txt");

  CSortedDirectoryWalker walker(m_folder.GetPath().c_str(), CSortedDirectoryWalker::kByBaseName);
  const std::vector<std::string> names = Names(walker);
  const std::vector<std::string> expected = {
      ".",    "..", docListedFirst ? "a.doc" : "a.txt", docListedFirst ? "a.txt" : "a.doc", "a-b.txt", "b.txt",
      "link", "sub"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(FolderFlags(walker), FolderFlags(listing));
}

TEST_F(DirectoryWalker, OtherOrdersCompareWholeNamesAndStartRereads)
{
  CSortedDirectoryWalker walker(m_folder.GetPath().c_str(), 0);
  EXPECT_EQ(Names(walker), (std::vector<std::string>{".", "..", "a-b.txt", "a.doc", "a.txt", "b.txt", "link", "sub"}));
  // Added after the first walk, so only a fresh read can show it. '0' sorts after '.' and before
  // 'a', which makes it the third entry.
  std::ofstream(m_folder.Join("0.txt")) << "x";
  walker.Start();
  EXPECT_STREQ(walker.GetCurrent(), ".");
  walker.Next();
  walker.Next();
  EXPECT_STREQ(walker.GetCurrent(), "0.txt");
  walker.Close();
  EXPECT_TRUE(walker.IsDone());
}
} // namespace Korva::System
