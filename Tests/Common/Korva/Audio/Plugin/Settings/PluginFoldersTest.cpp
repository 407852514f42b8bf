/*
 * Checks how the plug-in's folders, files and keys are derived from the module path, the package
 * texts and the preferences and documents roots. The module, component and external layouts place
 * user files differently, and constructing their path objects creates folders on disk. The tests
 * therefore point the roots, or the environment variables behind them, at a temporary folder, or
 * use a layout that creates nothing. Further tests cover the counted sharing of configurations,
 * the reset of a creation record and the default server name.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Korva/Audio/Plugin/Factories/AudioPluginModuleServices.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDllFilePaths.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/Audio/Plugin/Settings/CSharedAudioPluginConfigHolder.h"
#include "Korva/Audio/Plugin/Settings/CSharedAudioPluginFilePaths.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/Plugin/Settings/PluginFolders.h"
#include "Korva/System/Files/FileSystem.h"
#include "Support/ScopedVariable.h"
#include "Support/TestFolder.h"

namespace Korva::Audio::Plugin {
namespace {

// Only the preferences and documents roots lie in the test folder. The module path need not exist,
// since the data paths are compared as text.
SPluginPathRoots RootsIn(const Korva::Testing::CTestFolder& folder, const char* module = "/Apps/Trellion.so")
{
  SPluginPathRoots roots;
  roots.moduleFile = module;
  roots.applicationFile = "/usr/bin/trellion";
  roots.preferencesRoot = folder.Join("config").c_str();
  roots.documentsRoot = folder.Join("Documents").c_str();
  return roots;
}

TEST(PluginFoldersTest, DataFolderLiesBesideTheModuleOrInTheBundle)
{
  struct SCase
  {
    const char* module;
    const char* dataFolder;
  };
  // The data folder is the module path without its extension, plus " data". In a bundle, the
  // binary folder directly under "Contents" is replaced by "Resources".
  const SCase cases[] = {
      {"/Apps/tool", "/Apps/tool data"},
      {"/usr/lib/vst/Comp.so", "/usr/lib/vst/Comp data"},
      {"/x.vst3/Contents/MacOS/x", "/x.vst3/Contents/Resources/x data"},
      {"/home/u/.vst3/x.vst3/Contents/x86_64-linux/x.so", "/home/u/.vst3/x.vst3/Contents/Resources/x data"},
      // A binary folder outside "Contents" is no bundle.
      {"/opt/MacOS/x", "/opt/MacOS/x data"},
  };
  for (const SCase& item : cases)
    EXPECT_STREQ(GetDataFolderPathOf(item.module).GetString(), item.dataFolder) << item.module;

  SPluginPathRoots roots;
  roots.moduleFile = "/home/u/.vst3/x.vst3/Contents/x86_64-linux/x.so";
  // The bundle is found by going up from the binary past its folder and "Contents". A module
  // outside a bundle, as in the next case, is returned unchanged.
  EXPECT_STREQ(GetModuleBundlePath(roots).GetString(), "/home/u/.vst3/x.vst3");
  roots.moduleFile = "/Apps/tool";
  EXPECT_STREQ(GetModuleBundlePath(roots).GetString(), "/Apps/tool");
  // An empty name keeps its separator, so the result ends in an underscore.
  EXPECT_STREQ(JoinPackageNames("a", "b", "").GetString(), "a_b_");
}

TEST(PluginFoldersTest, ModuleLayout)
{
  Korva::Testing::CTestFolder folder;
  // The vendor is left empty, so the vendor in the expected paths and in the key is a default that
  // the paths object fills in.
  const CPackageInfo package("", "Vantrel's Trellion", "");
  const CAudioPluginDllFilePaths paths(&package, RootsIn(folder));
  const std::string documents = folder.Join("Documents") + "/Vantrel Audio/Vantrel's Trellion";
  // The preferences path uses a shorter name than the documents path, which carries the full
  // title.
  const std::string preferences = folder.Join("config") + "/Vantrel Audio/Trellion/";
  EXPECT_STREQ(paths.GetDataFolder(), "/Apps/Trellion data");
  EXPECT_STREQ(paths.GetModelFilePath(), "/Apps/Trellion data/Model/model.model");
  EXPECT_STREQ(paths.GetGlobalModelFilePath(), "/Apps/Trellion data/Model/global.model");
  EXPECT_STREQ(paths.GetAboutFilePath(), "/Apps/Trellion data/About/about.xml");
  EXPECT_STREQ(paths.GetDefaultSkinFilePath(), "/Apps/Trellion data/Skins/default.xml");
  EXPECT_STREQ(paths.GetFactoryPresetsFolder(), "/Apps/Trellion data/Presets/");
  EXPECT_STREQ(paths.GetLegalFolder(), "/Apps/Trellion data/Legal/");
  EXPECT_EQ(paths.GetPreferencesFolder(), preferences);
  EXPECT_EQ(paths.GetGlobalPreferencesFilePath(), preferences + "global.pref");
  // This path has no trailing slash, while the data folder next to it has one; code that appends a
  // file name depends on the difference.
  EXPECT_EQ(paths.GetUserDocumentsFolder(), documents);
  EXPECT_EQ(paths.GetUserDataFolder(), documents + "/");
  EXPECT_EQ(paths.GetUserPresetsFolder(), documents + "/Presets/");
  EXPECT_EQ(paths.GetUserSkinsFolder(), documents + "/Skins/");
  EXPECT_STREQ(paths.GetPluginKey(), "Vantrel Audio_Vantrel's Trellion_");
  // Nothing in the test made these folders: the constructor did.
  EXPECT_TRUE(System::IsFolder(paths.GetUserPresetsFolder()));
  EXPECT_TRUE(System::IsFolder(paths.GetUserSkinsFolder()));
  EXPECT_TRUE(System::IsFolder(paths.GetPreferencesFolder()));

  // A second construction yields the same texts.
  const CAudioPluginDllFilePaths again(&package, RootsIn(folder));
  // The folders exist by now, which must not alter the paths.
  EXPECT_STREQ(again.GetUserPresetsFolder(), paths.GetUserPresetsFolder());

  // Without documents the user folders stay empty.
  SPluginPathRoots noDocuments = RootsIn(folder);
  noDocuments.documentsRoot.Clear();
  // A null package is accepted too.
  const CAudioPluginDllFilePaths bare(nullptr, noDocuments);
  EXPECT_STREQ(bare.GetUserPresetsFolder(), "");
  EXPECT_STREQ(bare.GetUserDataFolder(), "");
}

TEST(PluginFoldersTest, ComponentAndExternalLayouts)
{
  Korva::Testing::CTestFolder folder;
  const CPackageInfo package("Vantrel Audio", "Vantrel's Trellion", "LP Filter");
  const CSharedAudioPluginFilePaths component(&package, EFolderCreation::kCreate, RootsIn(folder));
  // The third package text names the component, and its data lies inside the data folder of the
  // module.
  EXPECT_STREQ(component.GetDataFolder(), "/Apps/Trellion data/Resources/Components/LP Filter");
  EXPECT_STREQ(component.GetFactoryPresetsFolder(), "/Apps/Trellion data/Resources/Components/LP Filter/Presets/");
  EXPECT_EQ(component.GetUserPresetsFolder(),
            folder.Join("Documents") + "/Vantrel Audio/Vantrel's Trellion/Components/LP Filter/Presets/");
  EXPECT_EQ(component.GetGlobalPreferencesFilePath(),
            folder.Join("config") + "/Vantrel Audio/Trellion/Components/LP Filter/global.pref");
  // The title is not part of this key, so packages that differ only in their title get the same
  // one.
  EXPECT_STREQ(component.GetPluginKey(), "Vantrel Audio_BuiltInComponents_LP Filter");
  EXPECT_TRUE(System::IsFolder(component.GetUserPresetsFolder()));

  // In the external layout the component takes the place of the title in the user's folders and in
  // the key. The data folder stays the same as in the component layout.
  const CSharedExternalAudioPluginFilePaths external(&package, EFolderCreation::kCreate, RootsIn(folder));
  EXPECT_EQ(external.GetUserPresetsFolder(), folder.Join("Documents") + "/Vantrel Audio/LP Filter/Presets/");
  EXPECT_STREQ(external.GetDataFolder(), component.GetDataFolder());
  EXPECT_STREQ(external.GetPluginKey(), "Vantrel Audio_LP Filter_");

  Korva::Testing::CTestFolder untouched;
  // Needs a test folder of its own, because the layouts above have already created folders in the
  // first one.
  const CSharedAudioPluginFilePathsNoCreate probe(&package, RootsIn(untouched));
  EXPECT_FALSE(System::FileExists(untouched.Join("Documents").c_str()));
  EXPECT_FALSE(System::FileExists(untouched.Join("config").c_str()));
}

TEST(PluginFoldersTest, SharedConfigurationsAreCountedPerKeyAndLayout)
{
  // The no-create layout keeps the test off the user's real folders.
  const CPackageInfo package("Vantrel Audio", "Test Title", "Shared Test");
  // Plain pointers let the test end each holder at a chosen point and follow the count from 2 to 1
  // to 0.
  auto* first = new CSharedAudioPluginConfigHolder(&package, kSharedConfigNoCreate);
  auto* second = new CSharedAudioPluginConfigHolder(&package, kSharedConfigNoCreate);
  EXPECT_EQ(&first->GetConfiguration(), &second->GetConfiguration());
  // Copied, because the key is still needed after both holders are deleted.
  const std::string key = first->GetKey();
  EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUserCount(key.c_str()), 2);
  delete first;
  EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUserCount(key.c_str()), 1);
  delete second;
  EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUserCount(key.c_str()), 0);
}


TEST(PluginFoldersTest, LayoutsOfOneComponentDoNotShareAConfiguration)
{
  // The component layout creates the user folders: keep them in a test folder.
  Korva::Testing::CTestFolder home;
  // The holders below take no roots, so the environment decides where their folders go. It must be
  // redirected before the first holder is built.
  const Korva::Testing::CScopedVariable homeVariable("HOME", home.GetPath());
  const Korva::Testing::CScopedVariable configVariable("XDG_CONFIG_HOME", home.Join("config"));
  const CPackageInfo package("Vantrel Audio", "Test Title", "Layout Test");
  const CSharedAudioPluginConfigHolder component(&package, kSharedConfigComponent);
  const CSharedAudioPluginConfigHolder probe(&package, kSharedConfigNoCreate);
  // Both holders have the same package, so the layout alone must keep them apart. Sharing would
  // give one of them the paths and folder creation of the other.
  EXPECT_NE(&component.GetConfiguration(), &probe.GetConfiguration());
  EXPECT_NE(std::string(component.GetConfiguration().GetDataPath().GetUserPresetsFolder()).find(home.GetPath()),
            std::string::npos);
}

TEST(PluginCreationRecordTest, DefaultsAndPackageTexts)
{
  PluginCreationRecord record;
  // Changed first, so that the values checked below must come from the reset and not from the
  // constructor.
  record.defaultRefreshRate = 10.0;
  record.options.undoDepth = 3;
  ResetPluginCreationRecord(record);
  EXPECT_EQ(record.defaultRefreshRate, 50.0);
  EXPECT_EQ(record.options.undoDepth, 128);
  EXPECT_EQ(record.options.presetPathRule, 2);
  EXPECT_TRUE(record.options.storeStateInPresets);
  EXPECT_EQ(record.core, nullptr);

  // Null texts are stored as empty ones, so the getters return a string that can be read.
  const CPackageInfo empty(nullptr, nullptr, nullptr);
  EXPECT_STREQ(empty.GetVendor(), "");
  EXPECT_STREQ(empty.GetTitle(), "");
  EXPECT_STREQ(empty.GetExtra(), "");
  CPackageInfo copy;
  // The cast selects assignment from the interface. The temporary is gone after this statement,
  // before the copy is read.
  copy = static_cast<const IPackageInfo&>(CPackageInfo("v", "t", "e"));
  EXPECT_STREQ(copy.GetExtra(), "e");
}

} // namespace
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::Plugin {
namespace {

TEST(PluginFoldersTest, DefaultServerName)
{
  EXPECT_STREQ(MakeDefaultServerName("Trellion.app").GetString(), "Trellion Server");
  // Every trailing ".app" is removed, not just the last one.
  EXPECT_STREQ(MakeDefaultServerName("A.app.app").GetString(), "A Server");
  EXPECT_STREQ(MakeDefaultServerName("trellion").GetString(), "trellion Server");
  // This name depends on the running program, so the test only asks that it is not empty.
  EXPECT_NE(GetDefaultServerName()[0], '\0');
}

} // namespace
} // namespace Korva::Audio::Plugin
