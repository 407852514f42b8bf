/*
 * Exercises the file system helpers on real files, folders and links inside a temporary folder:
 * telling kinds apart, splitting folder lists, creating, removing, searching and correcting the
 * case of paths. Most tests build a small tree with Touch, call one helper and compare the result
 * with what the standard library sees. Results returned as raw character arrays belong to the
 * caller and go through Take, which frees them.
 */
#include "Korva/System/Files/FileSystem.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace Korva::System {
namespace {
namespace fs = std::filesystem;

void Touch(const std::string& path)
{
  // Missing parents are made first, so touching "Reverb.vst3/Contents/x" is enough to create a
  // whole package folder.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << "x";
}

std::string Take(char* text)
{
  std::unique_ptr<char[]> owned(text);
  // A null result turns into visible text, because building a std::string from a null pointer is
  // undefined.
  return owned ? std::string(owned.get()) : std::string("<null>");
}

unsigned ModeOf(const std::string& path)
{
  struct stat info = {};
  // The mask drops the file type and keeps the permission bits. A failed stat gives 0, which
  // differs from the 0700 the tests expect.
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

class CAcceptPrefix : public IFindFileCheck
{
public:
  explicit CAcceptPrefix(std::string prefix) : m_prefix(std::move(prefix)) {}
  bool Check(const char* folder, const char* entryName) override
  {
    // Each folder passed in is recorded, so a test can check where the search was when it found
    // its match.
    m_seenFolders.push_back(folder);
    return std::string(entryName).starts_with(m_prefix);
  }
  std::vector<std::string> m_seenFolders;

private:
  std::string m_prefix;
};
} // namespace

TEST(FileSystem, TellsFilesFoldersAndPackagesApart)
{
  Testing::CTestFolder folder;
  Touch(folder.Join("file.txt"));
  Touch(folder.Join("Reverb.vst3/Contents/x"));
  Touch(folder.Join("fake.vst3"));
  Touch(folder.Join("Delay.so"));
  fs::create_directory(folder.Join("plain.d"));
  fs::create_directory_symlink(folder.Join("Reverb.vst3"), folder.Join("Linked.vst3"));

  // A package depends on both name and kind: "Reverb.vst3" counts as a folder, while "fake.vst3",
  // a plain file, does not. "Delay.so" is a package although it is a file, and "plain.d" is a
  // folder but no package. Links are judged by what they point to.
  const struct
  {
    const char* name;
    bool exists, folder, package;
  } cases[] = {
      {"file.txt", true, false, false},  {"Reverb.vst3", true, true, true}, {"Reverb.vst3/", true, true, true},
      {"fake.vst3", true, false, false}, {"Delay.so", true, false, true},   {"plain.d", true, true, false},
      {"Linked.vst3", true, true, true}, {"missing", false, false, false},
  };
  for (const auto& c : cases)
  {
    const std::string path = folder.Join(c.name);
    EXPECT_EQ(FileExists(path.c_str()), c.exists) << c.name;
    EXPECT_EQ(IsFolder(path.c_str()), c.folder) << c.name;
    EXPECT_EQ(IsPackage(path.c_str()), c.package) << c.name;
  }
  EXPECT_FALSE(FileExists(nullptr));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(IsFolder(nullptr));
  EXPECT_FALSE(IsPackage(nullptr));
}

// A ";" list of folders is read item by item as always, except where items
// joined again name a folder: a home under "a;b&c" keeps its plug-in folders.
TEST(FileSystem, SplitFolderListKeepsAFolderWhoseNameHoldsTheSeparator)
{
  const Korva::Testing::CTestFolder folder;
  const std::string root = folder.GetPath();
  // The literal is split after \x9C because 'b' is also a hex digit and would otherwise be read as
  // part of the escape.
  const std::string odd = root + "/VST \xC3\x9C" "bung #1 (a;b&c)  x ";
  fs::create_directories(odd + "/sub;more");
  fs::create_directories(root + "/a");
  // The pieces "…(a" and "b&c)  x " are joined again because together they name a folder that
  // exists. "/no/such;folder" does not exist as a whole, so it stays two items. Empty items
  // between or after separators are dropped, and spaces at the end of a name are kept.
  const struct
  {
    std::string list;
    std::vector<std::string> folders;
  } cases[] = {
      {"", {}},
      {"/usr/lib/vst;/usr/lib/lxvst;;", {"/usr/lib/vst", "/usr/lib/lxvst"}},
      {"/no/such;folder", {"/no/such", "folder"}},
      {odd, {odd}},
      {root + "/a;" + odd + ";/usr/lib/vst", {root + "/a", odd, "/usr/lib/vst"}},
      {odd + "/sub;more;" + root + "/a", {odd + "/sub;more", root + "/a"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitFolderList(c.list, ';'), c.folders) << c.list;
}

TEST(FileSystem, CreatesPrivateFoldersWithTheirParents)
{
  Testing::CTestFolder folder;
  const std::string single = folder.Join("one");
  EXPECT_TRUE(CreateFolder(single.c_str()));
  // Only the owner may enter the new folder.
  EXPECT_EQ(ModeOf(single), 0700u);
  // Creating a folder that already exists counts as success.
  EXPECT_TRUE(CreateFolder(single.c_str()));

  // The "." element and the closing slash must not become folders of their own. The mode is
  // checked on "a/b" below, so parents made on the way are private as well.
  const std::string deep = folder.Join("a/b/./c/");
  EXPECT_TRUE(CreateFolderRecursive(deep.c_str()));
  EXPECT_TRUE(IsFolder(folder.Join("a/b/c").c_str()));
  EXPECT_EQ(ModeOf(folder.Join("a/b")), 0700u);
  EXPECT_TRUE(CreateFolderRecursive(deep.c_str()));

  // A file in the way is a failure, not an existing folder.
  Touch(folder.Join("file"));
  EXPECT_FALSE(CreateFolder(folder.Join("file").c_str()));
  EXPECT_FALSE(CreateFolderRecursive(folder.Join("file").c_str()));
  EXPECT_FALSE(CreateFolderRecursive(folder.Join("file/sub").c_str()));

  // Success is accepted only for a path that exists, so the empty path, which FileExists rejects,
  // has to be refused.
  for (const char* refused : {"", "..", "../", "./"})
    EXPECT_FALSE(CreateFolderRecursive(refused) && !FileExists(refused)) << refused;
  EXPECT_FALSE(CreateFolderRecursive(nullptr));
}

TEST(FileSystem, RemoveFolderRecursiveNeverFollowsLinks)
{
  Testing::CTestFolder folder;
  Touch(folder.Join("keep/precious.txt"));
  Touch(folder.Join("doomed/sub/deeper/file"));
  Touch(folder.Join("doomed/file"));
  // These links lead out of the doomed tree. A removal that followed them would delete
  // precious.txt, so its survival proves that only the links went.
  fs::create_directory_symlink(folder.Join("keep"), folder.Join("doomed/sub/link-to-keep"));
  fs::create_symlink(folder.Join("keep/precious.txt"), folder.Join("doomed/file-link"));
  fs::create_directory_symlink(folder.Join("keep"), folder.Join("top-link"));

  EXPECT_TRUE(RemoveFolderRecursive(folder.Join("doomed").c_str()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder.Join("doomed"))));
  EXPECT_TRUE(fs::exists(folder.Join("keep/precious.txt")));

  // Given a link to a folder, the link goes and the folder stays whole.
  EXPECT_TRUE(RemoveFolderRecursive(folder.Join("top-link").c_str()));
  // symlink_status looks at the link itself, where a plain exists would look at the folder behind
  // it.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder.Join("top-link"))));
  EXPECT_TRUE(fs::exists(folder.Join("keep/precious.txt")));

  // A plain file is refused here and left in place; RemoveFile takes it below.
  EXPECT_FALSE(RemoveFolderRecursive(folder.Join("keep/precious.txt").c_str()));
  EXPECT_FALSE(RemoveFolderRecursive(folder.Join("missing").c_str()));
  EXPECT_FALSE(RemoveFolderRecursive(nullptr));

  EXPECT_TRUE(RemoveFile(folder.Join("keep/precious.txt").c_str()));
  // With its only file gone, "keep" is an empty folder, which RemoveFile also removes. The
  // repeated call fails because nothing is left.
  EXPECT_TRUE(RemoveFile(folder.Join("keep").c_str()));
  EXPECT_FALSE(RemoveFile(folder.Join("keep").c_str()));
}

TEST(FileSystem, FindFileSearchesPlainFoldersAndPackagesOnRequest)
{
  Testing::CTestFolder folder;
  const std::string root = folder.Join("plugins");
  Touch(root + "/Vendor/Sub/Chorus.vst3/Contents/x");
  Touch(root + "/Suite.vst3/Contents/Inner.vst3/Contents/x");
  Touch(root + "/Vendor/Sub/Chorus.txt");

  // The pointer starts as a non-null dummy, so a result that was never written cannot pass for
  // null.
  char* found = reinterpret_cast<char*>(1);
  EXPECT_TRUE(FindFile(root.c_str(), "Chorus.vst3", found, false, nullptr));
  EXPECT_EQ(Take(found), root + "/Vendor/Sub/Chorus.vst3");

  // Inner.vst3 lies inside another package, and packages are entered only when the fourth argument
  // is true. A failed search must also reset the pointer, which still holds the address Take has
  // just freed.
  EXPECT_FALSE(FindFile(root.c_str(), "Inner.vst3", found, false, nullptr));
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(FindFile(root.c_str(), "Inner.vst3", found, true, nullptr));
  EXPECT_EQ(Take(found), root + "/Suite.vst3/Contents/Inner.vst3");

  // Plain files and plain folders never match by name.
  EXPECT_FALSE(FindFile(root.c_str(), "Chorus.txt", found, true, nullptr));
  EXPECT_FALSE(FindFile(root.c_str(), "Sub", found, true, nullptr));
  EXPECT_FALSE(FindFile(folder.Join("missing").c_str(), "Chorus.vst3", found, true, nullptr));

  // With a check object the name argument no longer decides: "ignored" matches nothing in the
  // tree, yet Chorus.vst3 is found through its prefix. The last folder the check saw is the one
  // holding the match.
  CAcceptPrefix check("Cho");
  EXPECT_TRUE(FindFile(root.c_str(), "ignored", found, true, &check));
  EXPECT_EQ(Take(found), root + "/Vendor/Sub/Chorus.vst3");
  EXPECT_EQ(check.m_seenFolders.back(), root + "/Vendor/Sub");
}

TEST(FileSystem, FindFileFollowsLinksButNotRoundCycles)
{
  Testing::CTestFolder folder;
  const std::string root = folder.Join("plugins");
  Touch(folder.Join("elsewhere/Linked.vst3/Contents/x"));
  fs::create_directories(root + "/a");
  // "loop" leads back to the root and "self" to its own parent, so a search that follows links
  // without remembering where it has been would go round these two.
  fs::create_directory_symlink(root, root + "/a/loop");
  fs::create_directory_symlink(root + "/a", root + "/a/self");
  fs::create_directory_symlink(folder.Join("elsewhere"), root + "/a/external");

  char* found = nullptr;
  // A name that is nowhere forces the search through the entire tree, so it returns only if the
  // cycles are cut.
  EXPECT_FALSE(FindFile(root.c_str(), "Absent.vst3", found, true, nullptr));
  EXPECT_TRUE(FindFile(root.c_str(), "Linked.vst3", found, true, nullptr));
  // The path keeps the link's name, "external", and is not resolved to "elsewhere".
  EXPECT_EQ(Take(found), root + "/a/external/Linked.vst3");
}

TEST(FileSystem, FindActualPathCaseRespellsOnlyWhatItFinds)
{
  Testing::CTestFolder folder;
  Touch(folder.Join("Music/Take One.WAV"));
  Touch(folder.Join("Cat/Ärger.txt"));
  Touch(folder.Join("both/x"));
  Touch(folder.Join("Both/x"));

  // Elements are corrected one by one from the left, and from the first one not found the rest
  // stays as given: "cat/cat/cat" becomes "Cat/cat/cat" because "Cat" holds no "cat". An exact
  // match wins over another spelling, so "both/x" is not turned into "Both/x". Letters outside
  // ASCII are matched without regard to case too, and "." elements and a closing slash disappear.
  const struct
  {
    const char* given;
    const char* expected;
  } cases[] = {
      {"music/take one.wav", "Music/Take One.WAV"},
      {"MUSIC/./Take One.WAV/", "Music/Take One.WAV"},
      {"music/missing/take one.wav", "Music/missing/take one.wav"},
      {"cat/cat/cat", "Cat/cat/cat"},
      {"CAT/ärger.TXT", "Cat/Ärger.txt"},
      {"both/x", "both/x"},
  };
  for (const auto& c : cases)
  {
    const std::string given = folder.Join(c.given);
    EXPECT_EQ(Take(FindActualPathCase(given.c_str())), folder.Join(c.expected)) << c.given;
  }
  EXPECT_EQ(Take(FindActualPathCase("/")), "/");
}
} // namespace Korva::System
