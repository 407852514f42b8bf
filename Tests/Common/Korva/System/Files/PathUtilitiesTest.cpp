/*
 * Checks the path helpers, nearly all of which work on the text of a path without touching the
 * disk. Most tests are tables of an input and its expected result, run through small wrappers that
 * copy the text into a CCharString, change it in place and return it. Normalising underlies much
 * of the rest: the expected parent, absolute and relative paths are in normalised form as well.
 * One test compares the normaliser with Python's own as an independent reference.
 */
#include "Korva/System/Files/PathUtilities.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Korva::System {
namespace {
using Core::CCharString;

// Takes over an array-new'ed result.
std::string Take(char* text)
{
  std::unique_ptr<char[]> owned(text);
  // A null result becomes readable text instead of an undefined std::string construction.
  return owned ? std::string(owned.get()) : std::string("<null>");
}

std::string Normalized(const char* path)
{
  CCharString text(path);
  NormalizePath(text);
  return text.GetString();
}

std::string Parent(const char* path)
{
  CCharString text(path);
  GoToParentFolder(text);
  return text.GetString();
}

struct SPathCase
{
  const char* path;
  const char* expected;
};
} // namespace

TEST(PathUtilities, NormalizePath)
{
  // Backslashes count as separators, so "a\b\..\c" reads as a/b/../c, and ".." cancels "b" to
  // leave "a/c". In "a/b/../../.." the first two cancel "b" and "a", and the third has nothing
  // left to cancel and stays. Under the root a surplus ".." is dropped instead. A closing slash
  // goes unless the path is the root itself, and a path that cancels out completely becomes empty,
  // not ".".
  const SPathCase cases[] = {
      {"a\\b\\..\\c", "a/c"},
      {"/x/./y//z/", "/x/y/z"},
      {"../a/../../b", "../../b"},
      {"a/..", ""},
      {".", ""},
      {"a//b", "a/b"},
      {"", ""},
      {"plain", "plain"},
      {"/", "/"},
      {"///", "/"},
      {"/..", "/"},
      {"/../a", "/a"},
      {"/a/..", "/"},
      {"a/b/../../..", ".."},
      {"../..", "../.."},
      {"a/./../b/", "b"},
      {"dir.d/./f", "dir.d/f"},
  };
  for (const SPathCase& c : cases)
    EXPECT_EQ(Normalized(c.path), c.expected) << "input: " << c.path;
}

TEST(PathUtilities, NormalizePathAgreesWithPosixNormpath)
{
  // Where both define the same result: Python writes "." for an empty
  // result and keeps a leading "//", which this system never produces.
  const std::vector<std::string> inputs = {
      "/a/b/c",
      "a/b/../c",
      "/x/./y//z/",
      "../a/../../b",
      "/../../x",
      "a/b/../../..",
      "/usr/lib/..",
      "./a/./b/.",
      "a/../../b/./c/..",
      "/a/b/../../../c",
      "x//y///z",
      "/",
      "../..",
      "a/b/c/../../d/e/..",
      "/.hidden/./file.txt",
      "name.with.dots/../other",
  };
  Testing::CTestFolder folder;
  const std::string inputFile = folder.Join("paths.txt");
  {
    std::ofstream out(inputFile);
    // The paths travel through a file, one per line, so none of them needs quoting for the shell.
    for (const std::string& input : inputs)
      out << input << '\n';
  }
  const std::string command = "python3 -c 'import posixpath,sys\n"
                              "for line in open(sys.argv[1]): print(posixpath.normpath(line.rstrip(\"\\n\")))' " +
                              inputFile + " 2>/dev/null";
  // The pipe is closed by pclose on every way out, including the early returns of ASSERT and
  // GTEST_SKIP. A failed popen gives null, for which unique_ptr does not call its deleter.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  ASSERT_TRUE(pipe);
  std::vector<std::string> expected;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe.get()))
  {
    std::string text(line);
    // Removes the newline that print adds and fgets keeps.
    text.pop_back();
    expected.push_back(text);
  }
  // popen succeeds as soon as the shell starts, even when python3 is missing. Its error text is
  // discarded, so empty output is the sign to skip.
  if (expected.empty())
    GTEST_SKIP() << "python3 is not available";
  // Stops the test on a mismatch, since the loop below would otherwise read past the end of the
  // shorter list.
  ASSERT_EQ(expected.size(), inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i)
    EXPECT_EQ(Normalized(inputs[i].c_str()), expected[i]) << "input: " << inputs[i];
}

TEST(PathUtilities, GoToParentFolder)
{
  // When no named element is left to remove, the parent is expressed by adding "..": "" gives ".."
  // and ".." gives "../..". The path is normalised first, so "a/.." becomes empty and then "..". A
  // single relative element gives "a/..", not an empty path, and the root is its own parent.
  const SPathCase cases[] = {
      {"", ".."},  {"..", "../.."},  {"a/..", ".."},  {"../x/..", "../.."}, {"a", "a/.."},
      {"/a", "/"}, {"a/b/c", "a/b"}, {"/a/b/", "/a"}, {"/", "/"},           {"c:\\x\\y", "c:/x"},
  };
  for (const SPathCase& c : cases)
    EXPECT_EQ(Parent(c.path), c.expected) << "input: " << c.path;
}

TEST(PathUtilities, NameParts)
{
  struct SNameCase
  {
    const char* path;
    const char* folder;
    const char* name;
    const char* stem;
    const char* extension;
  };
  // Only the last dot of the last element starts the extension: "archive.tar.gz" splits into
  // "archive.tar" and ".gz", while the dot in "folder.old/file" is ignored. A path that ends in a
  // slash is all folder part, yet "/abc/" still yields the name "abc", whereas "abc/", with no
  // earlier slash, yields none. The extension stays empty for such paths even when the name has a
  // dot, as with "a.b/c.d/".
  const SNameCase cases[] = {
      {"dir/archive.tar.gz", "dir/", "archive.tar.gz", "archive.tar", ".gz"},
      {"folder.old/file", "folder.old/", "file", "file", ""},
      {"a.b/c.d/", "a.b/c.d/", "c.d", "c", ""},
      {".hidden", "", ".hidden", "", ".hidden"},
      {"abc/", "abc/", "", "", ""},
      {"/abc/", "/abc/", "abc", "abc", ""},
      {"x/abc//", "x/abc//", "abc", "abc", ""},
      {"plain", "", "plain", "plain", ""},
      {"/", "/", "", "", ""},
      {"", "", "", "", ""},
  };
  for (const SNameCase& c : cases)
  {
    const CCharString path(c.path);
    EXPECT_EQ(Take(GetFolderPart(path)), c.folder) << c.path;
    EXPECT_EQ(Take(GetFileName(path)), c.name) << c.path;
    EXPECT_EQ(Take(GetFileNameWithoutExtension(path)), c.stem) << c.path;
    EXPECT_EQ(Take(GetExtension(path)), c.extension) << c.path;
  }
}

TEST(PathUtilities, InsertBeforeExtensionLooksAtTheLastElementOnly)
{
  // The text goes in before the last dot, giving "a.b-2.wav". Without an extension in the last
  // element the path stays unchanged, and the dot in "my.folder" does not count.
  const struct
  {
    const char* path;
    const char* expected;
  } cases[] = {
      {"dir/take.wav", "dir/take-2.wav"},
      {"dir/a.b.wav", "dir/a.b-2.wav"},
      {"my.folder/take", "my.folder/take"},
      {"take", "take"},
  };
  for (const auto& c : cases)
  {
    CCharString path(c.path);
    InsertBeforeExtension(path, "-2");
    EXPECT_STREQ(path.GetString(), c.expected) << c.path;
  }
}

TEST(PathUtilities, AppendingAndSlashes)
{
  CCharString path;
  // An empty path must stay empty, since a slash added to it would turn it into the root.
  AddTrailingSlash(path);
  EXPECT_STREQ(path.GetString(), "");
  AppendPathElement(path, "a");
  EXPECT_STREQ(path.GetString(), "a");
  AppendPathElement(path, "b");
  AddTrailingSlash(path);
  // The repeated call finds the slash already there and adds no second one.
  AddTrailingSlash(path);
  EXPECT_STREQ(path.GetString(), "a/b/");
  // The path already ends in a slash, so the new element is joined without another.
  AppendPathElement(path, "c");
  EXPECT_STREQ(path.GetString(), "a/b/c");

  CCharString windows("c:\\dir\\file");
  ConvertBackslashes(windows);
  EXPECT_STREQ(windows.GetString(), "c:/dir/file");
  EXPECT_TRUE(IsAbsolutePath(CCharString("/x")));
  EXPECT_FALSE(IsAbsolutePath(CCharString("x/y")));
  EXPECT_FALSE(IsAbsolutePath(CCharString()));
  EXPECT_EQ(GetPathSeparator(), '/');
  EXPECT_STREQ(GetPathSeparatorString(), "/");
}

TEST(PathUtilities, MakeAbsolutePath)
{
  CCharString path("sub/../file.txt");
  // True means that the path was relative and has been joined to the base. The joined
  // "/base/./dir/sub/../file.txt" then normalises to "/base/dir/file.txt".
  EXPECT_TRUE(MakeAbsolutePath(path, "/base/./dir/"));
  EXPECT_STREQ(path.GetString(), "/base/dir/file.txt");

  CCharString absolute("/etc//x/");
  // False means that the path was absolute already, not that the call failed; it is normalised all
  // the same.
  EXPECT_FALSE(MakeAbsolutePath(absolute, "/base"));
  EXPECT_STREQ(absolute.GetString(), "/etc/x");

  // The joined path is normalised too: a leading ".." climbs out of the base.
  CCharString climbing("../../skin/top.xml");
  EXPECT_TRUE(MakeAbsolutePath(climbing, "/home/user/work"));
  EXPECT_STREQ(climbing.GetString(), "/home/skin/top.xml");
  // The first ".." removes "a" and the other two stop at the root, leaving "/x".
  CCharString pastRoot("../../../x");
  EXPECT_TRUE(MakeAbsolutePath(pastRoot, "/a"));
  EXPECT_STREQ(pastRoot.GetString(), "/x");

  CCharString noBase("a/b");
  // Without a base the result is still true, although the path stays relative.
  EXPECT_TRUE(MakeAbsolutePath(noBase, ""));
  EXPECT_STREQ(noBase.GetString(), "a/b");
}

TEST(PathUtilities, MakeRelativePathComparesAsTheFileSystemDoes)
{
  // The result is true only when something below the base remains. "/Users/X/Musical" begins with
  // the text of "/Users/X/Music" but is a different element, so it does not match. A path equal to
  // its base returns false and becomes empty. When the path lies outside, false leaves it whole
  // but normalised, as "../a/../../x.obj" becoming "../../x.obj" shows.
  const struct
  {
    const char* path;
    const char* base;
    bool result;
    const char* expected;
  } cases[] = {
      {"/Users/X/Music/a.wav", "/Users/X/Music", true, "a.wav"},
      {"/Users/X/Music/sub/a.wav", "/Users/X/Music/", true, "sub/a.wav"},
      {"/Users/X/Music/a.wav", "/users/x/music", false, "/Users/X/Music/a.wav"},
      {"/Users/X/Music/a.wav", "/Users/X/Music/a.wav", false, ""},
      {"/Users/X/Musical/a.wav", "/Users/X/Music", false, "/Users/X/Musical/a.wav"},
      {"/a/./b/../c", "/a", true, "c"},
      {"/a/b", "", false, "/a/b"},
      {"/a/b", "/", true, "a/b"},
      // A relative base: what climbs past it lies beside it, not inside.
      {"../../x.obj", "..", false, "../../x.obj"},
      {"../a/../../x.obj", "..", false, "../../x.obj"},
      {"../sub/x.obj", "..", true, "sub/x.obj"},
      {"a/../../b", "a", false, "../b"},
  };
  // The table relies on this: "/users/x/music" must not match "/Users/X/Music".
  EXPECT_FALSE(IsFileSystemCaseInsensitive());
  for (const auto& c : cases)
  {
    CCharString path(c.path);
    EXPECT_EQ(MakeRelativePath(path, c.base), c.result) << c.path << " against " << c.base;
    EXPECT_STREQ(path.GetString(), c.expected) << c.path << " against " << c.base;
  }
}

TEST(PathUtilities, ReplaceInvalidFileNameChars)
{
  // The return value tells whether any character besides the replacement remains, not whether
  // something was replaced: "///" becomes "___" and gives false.
  char mixed[] = "a/b:c\\d";
  EXPECT_TRUE(ReplaceInvalidFileNameChars(mixed, '_'));
  EXPECT_STREQ(mixed, "a_b_c_d");
  char onlySeparators[] = "///";
  EXPECT_FALSE(ReplaceInvalidFileNameChars(onlySeparators, '_'));
  EXPECT_STREQ(onlySeparators, "___");
  char empty[] = "";
  EXPECT_FALSE(ReplaceInvalidFileNameChars(empty, '_'));
  EXPECT_FALSE(ReplaceInvalidFileNameChars(nullptr, '_'));

  // The path variant keeps '/' and ':', which the file name variant replaces.
  char path[] = "a/b:c";
  EXPECT_TRUE(ReplaceInvalidPathChars(path, '_'));
  EXPECT_STREQ(path, "a/b:c");
  char replacementsOnly[] = "__";
  EXPECT_FALSE(ReplaceInvalidPathChars(replacementsOnly, '_'));
}
} // namespace Korva::System
