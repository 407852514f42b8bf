#include "Korva/Audio/PluginHost/Scanning/NamedEntryPoints.h"
#include "Korva/Audio/PluginHost/Loaders/PluginBundles.h"

#include "Support/ModuleCutting.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Korva::Audio::PluginHost {
namespace {
namespace fs = std::filesystem;
using Testing::CTestFolder;

using AnswerFunction = int (*)();

int CallAnswer(CPluginBundle* bundle, const char* name)
{
  auto* function = reinterpret_cast<AnswerFunction>(GetBundleFunction(bundle, name));
  return function != nullptr ? function() : -1;
}

// A copy of the test module inside folder/relative, which gets code of its own.
std::string CopyModule(const CTestFolder& folder, const std::string& relative)
{
  const fs::path target = fs::path(folder.GetPath()) / relative;
  fs::create_directories(target.parent_path());
  fs::copy_file(KORVA_BUNDLE_TEST_MODULE, target);
  return target.string();
}

TEST(PluginBundlesTest, AModuleLoadsOnceAndIsSharedByItsUsers)
{
  bool firstLoad = false;
  CPluginBundle* first = OpenPluginBundle(KORVA_BUNDLE_TEST_MODULE, &firstLoad);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(firstLoad);
  // The user's reference and the one the loaded code keeps.
  EXPECT_EQ(GetBundleRetainCount(first), 2);
  EXPECT_EQ(CallAnswer(first, "KorvaBundleTestAnswer"), 42);

  CPluginBundle* second = OpenPluginBundle(KORVA_BUNDLE_TEST_MODULE, &firstLoad);
  EXPECT_EQ(second, first);
  EXPECT_FALSE(firstLoad);
  EXPECT_EQ(GetBundleRetainCount(first), 3);
  EXPECT_EQ(CallAnswer(first, "KorvaBundleTestInitialisations"), 1);

  ReleasePluginBundle(second);
  ReleasePluginBundle(first);
  EXPECT_EQ(GetBundleRetainCount(first), 1) << "the code stays loaded";
  // Opened again after every user let go: the same code, not loaded anew.
  CPluginBundle* again = OpenPluginBundle(KORVA_BUNDLE_TEST_MODULE, &firstLoad);
  EXPECT_EQ(again, first);
  EXPECT_FALSE(firstLoad);
  EXPECT_EQ(CallAnswer(again, "KorvaBundleTestInitialisations"), 1);
  ReleasePluginBundle(again);
}

TEST(PluginBundlesTest, NullInputAndMissingFunctionsGiveNothing)
{
  bool firstLoad = true;
  EXPECT_EQ(OpenPluginBundle(nullptr, &firstLoad), nullptr);
  EXPECT_FALSE(firstLoad);
  EXPECT_EQ(OpenPluginBundle(""), nullptr);
  EXPECT_EQ(OpenPluginBundle("/nonexistent/Foo.so"), nullptr);
  EXPECT_EQ(GetBundleFunction(nullptr, "KorvaBundleTestAnswer"), nullptr);
  EXPECT_EQ(GetBundleRetainCount(nullptr), 0);
  EXPECT_STREQ(GetBundleExecutablePath(nullptr), "");
  ReleasePluginBundle(nullptr);

  CPluginBundle* bundle = OpenPluginBundle(KORVA_BUNDLE_TEST_MODULE);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(GetBundleFunction(bundle, nullptr), nullptr);
  EXPECT_EQ(GetBundleFunction(bundle, "NoSuchFunction"), nullptr);
  ReleasePluginBundle(bundle);
}

TEST(PluginBundlesTest, AFileThatIsNoModuleDoesNotOpen)
{
  CTestFolder folder;
  const std::string path = folder.Join("Broken.so");
  std::ofstream(path) << "not a module";
  bool firstLoad = true;
  EXPECT_EQ(OpenPluginBundle(path.c_str(), &firstLoad), nullptr);
  EXPECT_FALSE(firstLoad);
  EXPECT_EQ(OpenPluginBundle(path.c_str()), nullptr) << "a failed load leaves nothing behind";
}

// A module cut short (a copy that stopped) is refused before the system's
// loader maps the missing bytes, which ends the process with SIGBUS; the
// whole copy beside it still opens.
TEST(PluginBundlesTest, AModuleCutShortDoesNotOpenAndDoesNotTakeTheProcessDown)
{
  CTestFolder folder;
  const std::string whole = CopyModule(folder, "Whole.so");
  // Cuts within what the loader maps: past it a build may keep only
  // debugging sections, which nothing maps.
  const uintmax_t size = Korva::Testing::MappedModuleBytes(whole);
  ASSERT_GT(size, 200u);
  for (const uintmax_t kept : {uintmax_t{40}, uintmax_t{200}, size / 4, size / 2})
  {
    const std::string cut = folder.Join("Cut" + std::to_string(kept) + ".so");
    fs::copy_file(whole, cut);
    fs::resize_file(cut, kept);
    EXPECT_EQ(OpenPluginBundle(cut.c_str()), nullptr) << kept << " of " << size << " mapped bytes";
  }
  CPluginBundle* bundle = OpenPluginBundle(whole.c_str());
  ASSERT_NE(bundle, nullptr);
  ReleasePluginBundle(bundle);
}

// Why a module did not open is said, so the user can mend it: the system
// loader's own text (a missing symbol or library, a file that is no
// module), the file cut short, no module at the path. An open that works
// leaves the text alone.
TEST(PluginBundlesTest, AModuleThatDoesNotOpenSaysWhy)
{
  CTestFolder folder;
  const std::string cut = CopyModule(folder, "Cut.so");
  Korva::Testing::CutModuleWithinMappedBytes(cut, 0.5);
  const std::string text = folder.Join("Text.so");
  std::ofstream(text) << "not a module, only some words that run past the length of an ELF header's own bytes";
  struct SCase
  {
    std::string path;
    std::string said;
  };
  const SCase cases[] = {
      {KORVA_UNRESOLVED_TEST_MODULE, "undefined symbol: KorvaFunctionNoLibraryDefines"},
      {text, text + ": invalid ELF header"},
      {cut, "the file is cut short: its headers ask for "},
      {"/nonexistent/Foo.so", "no module file is there"},
      {"", "no path was given"},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.path);
    std::string problem;
    EXPECT_EQ(OpenPluginBundle(c.path.c_str(), nullptr, &problem), nullptr);
    EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
  }
  std::string problem = "untouched";
  CPluginBundle* bundle = OpenPluginBundle(KORVA_BUNDLE_TEST_MODULE, nullptr, &problem);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(problem, "untouched");
  ReleasePluginBundle(bundle);
}

// The module files of VST3 bundle folders: NAME.so under the architecture's
// folder, else the one module there; a folder with several and no NAME.so
// names none.
TEST(PluginBundlesTest, Vst3BundleFoldersNameTheirModule)
{
  CTestFolder folder;
  const std::string named = CopyModule(folder, "Named.vst3/Contents/x86_64-linux/Named.so");
  const std::string only = CopyModule(folder, "Only.vst3/Contents/x86_64-linux/Other.so");
  CopyModule(folder, "Two.vst3/Contents/x86_64-linux/A.so");
  CopyModule(folder, "Two.vst3/Contents/x86_64-linux/B.so");
  fs::create_directories(folder.Join("Empty.vst3"));

  EXPECT_STREQ(FindBundleExecutable(folder.Join("Named.vst3").c_str()).GetString(), named.c_str());
  EXPECT_STREQ(FindBundleExecutable(folder.Join("Named.vst3/").c_str()).GetString(), named.c_str());
  EXPECT_STREQ(FindBundleExecutable(folder.Join("Only.vst3").c_str()).GetString(), only.c_str());
  EXPECT_STREQ(FindBundleExecutable(folder.Join("Two.vst3").c_str()).GetString(), "");
  EXPECT_STREQ(FindBundleExecutable(folder.Join("Empty.vst3").c_str()).GetString(), "");
  EXPECT_STREQ(FindBundleExecutable(named.c_str()).GetString(), named.c_str());

  // A copy is a module of its own: its code is loaded and initialised anew.
  bool firstLoad = false;
  CPluginBundle* bundle = OpenPluginBundle(folder.Join("Named.vst3").c_str(), &firstLoad);
  ASSERT_NE(bundle, nullptr);
  EXPECT_TRUE(firstLoad);
  EXPECT_EQ(CallAnswer(bundle, "KorvaBundleTestInitialisations"), 1);
  // Another spelling of the same path reaches the same bundle.
  CPluginBundle* respelled = OpenPluginBundle((folder.Join("Named.vst3") + "/../Named.vst3").c_str(), &firstLoad);
  EXPECT_EQ(respelled, bundle);
  EXPECT_FALSE(firstLoad);
  ReleasePluginBundle(respelled);
  ReleasePluginBundle(bundle);
  EXPECT_EQ(OpenPluginBundle(folder.Join("Two.vst3").c_str()), nullptr);
}

int EntryOne(int, char**)
{
  return 1;
}

int EntryTwo(int, char**)
{
  return 2;
}

TEST(NamedEntryPointsTest, OnlyRegisteredNamesAreFoundAndTheFirstRegistrationStays)
{
  EXPECT_TRUE(RegisterNamedEntryPoint("KorvaTestEntry", &EntryOne));
  EXPECT_TRUE(RegisterNamedEntryPoint("KorvaTestEntry", &EntryTwo));
  NamedEntryPoint found = FindNamedEntryPoint("KorvaTestEntry");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found(0, nullptr), 1);
  EXPECT_EQ(FindNamedEntryPoint(nullptr), nullptr);
  EXPECT_EQ(FindNamedEntryPoint("KorvaTestEntr"), nullptr);
  // Names the process exports are not entry points.
  for (const char* exported : {"main", "malloc", "RegisterNamedEntryPoint"})
    EXPECT_EQ(FindNamedEntryPoint(exported), nullptr) << exported;
}
} // namespace
} // namespace Korva::Audio::PluginHost
