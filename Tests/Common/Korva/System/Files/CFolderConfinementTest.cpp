/*
 * Checks a guard that tells whether a path lies below one of its added folders. Both sides are
 * compared after links and ".." are resolved, so the place a path leads to decides, not its
 * spelling. The fixture builds a real folder tree with links, and the tests ask about paths in it.
 */
#include "Korva/System/Files/CFolderConfinement.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Korva::System::CFolderConfinement;

namespace {
// A skin folder beside an outside one, with links inside the skin that
// lead out and one that stays in.
class FolderConfinementTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    namespace fs = std::filesystem;
    fs::create_directories(m_root.Join("skin/sub"));
    fs::create_directories(m_root.Join("outside"));
    // Its name begins with "skin", so a plain prefix comparison without a separator would wrongly
    // take it as inside.
    fs::create_directories(m_root.Join("skinOther"));
    for (const char* name : {"skin/a.xml", "skin/sub/b.xml", "outside/secret.xml", "skinOther/c.xml"})
      std::ofstream(m_root.Join(name)) << "x";
    fs::create_symlink(m_root.Join("outside/secret.xml"), m_root.Join("skin/link.xml"));
    // A relative target is resolved from the folder holding the link, so this leads to the
    // "outside" folder beside "skin".
    fs::create_symlink("../outside", m_root.Join("skin/linkedFolder"));
    fs::create_symlink("sub/b.xml", m_root.Join("skin/inner.xml"));
    // The folder itself reached through a link resolves to the same place.
    fs::create_symlink(m_root.Join("skin"), m_root.Join("skinLink"));
    m_confinement.Add(m_root.Join("skinLink/").c_str());
  }

  bool Contains(const std::string& name) const { return m_confinement.Contains(m_root.Join(name).c_str()); }

  Korva::Testing::CTestFolder m_root;
  CFolderConfinement m_confinement;
};
} // namespace

TEST_F(FolderConfinementTest, ComparesResolvedPaths)
{
  // A path need not exist to be inside, so a file about to be created can be asked about. The
  // folder itself does not count as its own content.
  const struct
  {
    const char* name;
    bool inside;
  } cases[] = {
      {"skin/a.xml", true},
      {"skin/sub/b.xml", true},
      {"skin/sub/../a.xml", true},
      {"skin/missing/new.xml", true},
      {"skin/inner.xml", true},
      {"skin/../outside/secret.xml", false},
      {"skin/sub/../../outside/secret.xml", false},
      {"skin/link.xml", false},
      {"skin/linkedFolder/secret.xml", false},
      {"skin/linkedFolder/missing.xml", false},
      {"skinOther/c.xml", false},
      {"skin", false},
      {"skin/", false},
  };
  for (const auto& test : cases)
    EXPECT_EQ(Contains(test.name), test.inside) << test.name;
}

TEST_F(FolderConfinementTest, RefusesRelativeAndEmptyPathsAndKnowsNoFolderWhenEmpty)
{
  EXPECT_FALSE(m_confinement.Contains("skin/a.xml"));
  EXPECT_FALSE(m_confinement.Contains(""));
  EXPECT_FALSE(m_confinement.Contains(nullptr));
  CFolderConfinement empty;
  empty.Add("relative/folder");
  empty.Add("");
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty.Contains(m_root.Join("skin/a.xml").c_str()));
  CFolderConfinement root;
  // The root already ends in a separator; appending another before comparing would match nothing.
  root.Add("/");
  EXPECT_TRUE(root.Contains("/etc/passwd"));
}
