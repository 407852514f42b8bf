/*
 * Tests the way from a creation record to running plug-in internals, for the product and for a
 * built-in component. The fill functions put core, package, options and perhaps an editor into a
 * record, and an internals constructor then takes over what the record carries. Paths are rooted
 * in temporary folders, so a skin or preset exists only where a test wrote it, and it has to be
 * written before the fill that should find it. The later tests cover what internals share: the
 * message loop and, for built-in components, the configuration.
 */
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Common/Korva/Audio/Plugin/CFakePluginCore.h"
#include "Support/CFakePluginEditor.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDllFilePaths.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/Audio/Plugin/Settings/CSharedAudioPluginFilePaths.h"
#include "Korva/Audio/Plugin/Internals/CSharedAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Editor/PluginEditorHooks.h"
#include "Korva/Audio/Plugin/Factories/PluginFactories.h"
#include "Korva/Serialization/History/CIncrementalHistoryManager.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Audio/Plugin/Settings/TAudioPluginConfig.h"
#include "Korva/System/Files/FileSystem.h"
#include "Support/ScopedVariable.h"
#include "Support/TestFolder.h"

namespace Korva::Audio::Plugin {
namespace {
using Korva::Testing::CScopedVariable;

// The editor is opaque here: a creator hands out this token's address.
char g_editorToken = 0;
int g_editorsCreated = 0;
// The result is the address of a char, good for comparing only. It must not reach internals, which
// would delete it as a real editor.
ICustomPluginGUI* CreateTokenEditor(const IAudioPluginDataPath& /*paths*/)
{
  ++g_editorsCreated;
  return reinterpret_cast<ICustomPluginGUI*>(&g_editorToken);
}

class PluginFactoriesTest : public ::testing::Test
{
protected:
  // The counter is a global, so it is reset for each test and counts don't depend on the order in
  // which tests run.
  PluginFactoriesTest() { g_editorsCreated = 0; }

  SPluginPathRoots Roots() const
  {
    SPluginPathRoots roots;
    roots.moduleFile = m_folder.Join("Trellion.so").c_str();
    roots.preferencesRoot = m_folder.Join("config").c_str();
    roots.documentsRoot = m_folder.Join("Documents").c_str();
    return roots;
  }
  // The folder is whatever stands before the last slash: "a/b/c.xml" creates "a/b". The path
  // therefore needs a slash. A failed ASSERT_TRUE returns from this helper only, and the calling
  // test goes on. The temporary stream closes at the end of its statement, so the file is complete
  // on return.
  static void WriteFile(const std::string& path, const char* text)
  {
    ASSERT_TRUE(System::CreateFolderRecursive(path.substr(0, path.rfind('/')).c_str()));
    std::ofstream(path) << text;
  }

  Korva::Testing::CTestFolder m_folder;
  CPackageInfo m_product{"Vantrel Audio", "Vantrel's Trellion", ""};
  // Vendor and title equal the product's, so the extra name alone tells the component apart.
  CPackageInfo m_effect{"Vantrel Audio", "Vantrel's Trellion", "LP Filter"};
};

// An editor only when "default.xml" lies in the data folder's "Skins", and
// only from the factory's creator; looking creates no folder.
TEST_F(PluginFactoriesTest, EditorOnlyWithTheDefaultSkin)
{
  // The variant that creates no folders, because the test checks further down that looking for a
  // skin left no user data folder behind.
  const CSharedAudioPluginFilePathsNoCreate effectPaths(&m_effect, Roots());
  const CAudioPluginDllFilePaths productPaths(&m_product, Roots());
  // The record holds a bare pointer and no internals are built here to take the core over, so the
  // test keeps it.
  std::unique_ptr<DSP::IFilter> core(new Testing::CFakePluginCore(2, 1, 0, false));
  PluginCreationRecord record;

  // One record serves all the fills below, so each fill has to overwrite the editor and options
  // left by the one before.
  FillBuiltinCreationRecord(record, core.get(), m_effect, PluginOptions(), &CreateTokenEditor, Roots());
  EXPECT_EQ(record.editor, nullptr);
  EXPECT_EQ(record.core, core.get());
  EXPECT_EQ(record.packageInfo, &m_effect);
  EXPECT_FALSE(record.options.cpuMetering);
  EXPECT_FALSE(System::IsFolder(effectPaths.GetUserDataFolder()));
  FillProductCreationRecord(record, core.get(), m_product, &CreateTokenEditor, Roots());
  EXPECT_EQ(record.editor, nullptr);
  // The product fill gets no options argument: it brings its own, with CPU metering on, in place
  // of the defaults passed for the built-in component.
  EXPECT_TRUE(record.options.cpuMetering);
  EXPECT_EQ(g_editorsCreated, 0);

  WriteFile(effectPaths.GetDefaultSkinFilePath(), "<Skin/>");
  WriteFile(productPaths.GetDefaultSkinFilePath(), "<Skin/>");
  FillBuiltinCreationRecord(record, core.get(), m_effect, PluginOptions(), &CreateTokenEditor, Roots());
  EXPECT_EQ(record.editor, reinterpret_cast<ICustomPluginGUI*>(&g_editorToken));
  FillProductCreationRecord(record, core.get(), m_product, &CreateTokenEditor, Roots());
  EXPECT_EQ(record.editor, reinterpret_cast<ICustomPluginGUI*>(&g_editorToken));
  // One call from each of the two fills; the earlier fills without a skin added nothing.
  EXPECT_EQ(g_editorsCreated, 2);
  // The skin files still exist and the record still holds the token from the last fill, so a null
  // editor shows that the fill clears the old pointer.
  FillBuiltinCreationRecord(record, core.get(), m_effect, PluginOptions(), nullptr, Roots());
  EXPECT_EQ(record.editor, nullptr) << "no creator and no editor layer installed";

  // The editor layer's skin editor serves factories without a creator of
  // their own, never in place of one.
  static char layerToken = 0;
  // Because layerToken is static, the lambda reaches it without a capture.
  InstallDefaultEditorMaker([]() { return reinterpret_cast<ICustomPluginGUI*>(&layerToken); });
  FillBuiltinCreationRecord(record, core.get(), m_effect, PluginOptions(), nullptr, Roots());
  EXPECT_EQ(record.editor, reinterpret_cast<ICustomPluginGUI*>(&layerToken));
  FillProductCreationRecord(record, core.get(), m_product, &CreateTokenEditor, Roots());
  EXPECT_EQ(record.editor, reinterpret_cast<ICustomPluginGUI*>(&g_editorToken));
  // The installed maker would outlast this test, and a later fill without a creator could then
  // receive this token as its editor.
  InstallDefaultEditorMaker(nullptr);
}

// The product's internals over a configuration of their own, as the module
// would build it.
class CTestInternals : public CAudioPluginInternals
{
public:
  // The configuration is passed by reference and stays with the test, which can build several
  // internals over one. Declare it before the internals so that it is destroyed after them.
  CTestInternals(const PluginCreationRecord& record, IAudioPluginStaticSettings& configuration)
      : CAudioPluginInternals(record, "SelfBuiltin", configuration)
  {}
};

TEST_F(PluginFactoriesTest, InternalsTakeWhatTheRecordCarries)
{
  using CConfig = TAudioPluginConfig<CAudioPluginDllFilePaths>;
  struct SCase
  {
    const char* factoryDefault; // relative to the factory presets folder, or null
    int expectedRule;
  };
  // Only a default preset inside "Factory Presets" gives rule 1. One placed directly in the folder
  // gives 0, the same as having none.
  for (const SCase& test : {SCase{nullptr, 0}, SCase{"Default.preset", 0}, SCase{"Factory Presets/Default.preset", 1}})
  {
    // A new folder for each case, otherwise a preset written by one case would still be found by
    // the next.
    Korva::Testing::CTestFolder folder;
    SPluginPathRoots roots;
    roots.moduleFile = folder.Join("Trellion.so").c_str();
    roots.preferencesRoot = folder.Join("config").c_str();
    roots.documentsRoot = folder.Join("Documents").c_str();
    CConfig config(&m_product, roots);
    // The name is appended without a separator, so this relies on the folder path ending in one.
    // The file is written before the record is filled and the internals are built, so that either
    // step can find it.
    if (test.factoryDefault != nullptr)
      WriteFile(std::string(config.GetDataPath().GetFactoryPresetsFolder()) + test.factoryDefault, "<Preset/>");

    PluginCreationRecord record;
    FillProductCreationRecord(record, new Testing::CFakePluginCore(2, 2, 1, false), m_product, nullptr, roots);
    record.defaultRefreshRate = 25.0;
    auto product = std::make_unique<DSP::CFilterProductInfo>("Maker", "Name", "1.0");
    record.productInfo = product.get();
    const CPackageInfo package("Vendor", "Title", nullptr);
    // Replaces the m_product pointer set by the fill. The configuration was built from m_product,
    // so reading "Title" back below shows that the package comes from the record.
    record.packageInfo = &package;
    CTestInternals internals(record, config);
    // The record and what it points to may go once the internals exist.
    product.reset();
    // Emptying the record must not delete the core, which the internals go on using below.
    record = PluginCreationRecord();

    const std::string label = test.factoryDefault != nullptr ? test.factoryDefault : "no default";
    EXPECT_EQ(internals.GetOptions().presetPathRule, test.expectedRule) << label;
    EXPECT_TRUE(internals.GetOptions().cpuMetering);
    ASSERT_NE(internals.GetProductInfo(), nullptr);
    EXPECT_STREQ(internals.GetProductInfo()->GetMaker(), "Maker");
    EXPECT_STREQ(internals.GetPackageInfo().GetTitle(), "Title");
    // The package was built with a null extra name, which reads back as an empty string.
    EXPECT_STREQ(internals.GetPackageInfo().GetExtra(), "");
    EXPECT_STREQ(internals.GetFormatName(), "SelfBuiltin");
    EXPECT_EQ(internals.GetInputParamsInfo().GetCount(), 3); // "Bypass" and the core's two
    // The record's refresh rate ends up in the settings of the configuration, not only in the
    // internals.
    EXPECT_EQ(config.GetSettings().GetDefaultOutputRefreshRate(), 25.0);
    EXPECT_EQ(internals.GetEditor(), nullptr);
    ASSERT_NE(internals.GetPresetsManager(), nullptr);
  }
}

// The internals own the record's editor and pass the record's options on.
TEST_F(PluginFactoriesTest, InternalsOwnTheEditorAndApplyTheOptions)
{
  using CConfig = TAudioPluginConfig<CAudioPluginDllFilePaths>;
  // Configuration and log stand outside the inner block because both are needed until the
  // internals are gone: the editor writes to the log while it is being deleted.
  CConfig config(&m_product, Roots());
  Testing::SEditorLog log;
  {
    PluginCreationRecord record;
    FillProductCreationRecord(record, new Testing::CFakePluginCore(2, 2, 1, false), m_product, nullptr, Roots());
    record.editor = new Testing::CFakeEditor(log);
    record.options.undoDepth = 3;
    record.options.storeStateInPresets = false;
    CTestInternals internals(record, config);
    // The record keeps its pointer after construction, but the internals own the editor from here
    // on, so nothing else may delete it.
    EXPECT_EQ(internals.GetEditor(), record.editor);
    EXPECT_EQ(internals.GetHistory().GetMaxDepth(), 3);
    EXPECT_FALSE(internals.GetAppliedOptions().storeStateInPresets);

    const std::string path = m_folder.Join("empty.preset");
    ASSERT_TRUE(internals.GetPresetsManager()->SavePreset(path.c_str(), nullptr));
    Serialization::CXmlDataObject saved("Preset", 0);
    ASSERT_TRUE(saved.LoadFromFile(path.c_str()));
    int version = 0;
    EXPECT_FALSE(saved.ReadInt("version", version)) << "a preset without the state when presets store none";
  }
  // Read after the block, since the end of the internals is what deletes the editor. The count
  // must be exactly one, and the editor must have been disconnected by then.
  EXPECT_EQ(log.deleted, 1);
  EXPECT_FALSE(log.connectedWhenDeleted);
}

// The internals of a module share one message-loop thread while any of
// them runs its timers; a later one starts a fresh thread.
TEST_F(PluginFactoriesTest, InternalsShareTheModuleMessageLoop)
{
  using CConfig = TAudioPluginConfig<CAudioPluginDllFilePaths>;
  CConfig config(&m_product, Roots());
  // Timers are started here because running timers are what makes internals a user of the message
  // loop.
  const auto make = [this, &config] {
    PluginCreationRecord record;
    FillProductCreationRecord(record, new Testing::CFakePluginCore(1, 2, 0, false), m_product, nullptr, Roots());
    auto internals = std::make_unique<CTestInternals>(record, config);
    internals->StartTimers();
    return internals;
  };
  // The counts below are relative to this one, so the test doesn't depend on users that already
  // exist in the process.
  const int before = CAudioPluginMessageLoopInstance::GetUsers();
  auto first = make();
  auto second = make();
  EXPECT_EQ(CAudioPluginMessageLoopInstance::GetUsers(), before + 2);
  // "Bypass" first, then the core's inputs as the core itself lists them.
  EXPECT_STREQ(first->GetInputParamsInfo().GetAt(0)->GetName(), "Bypass");
  // "Bypass" takes index 0, so the core's index i appears at i + 1: entry 2 is the core's entry 1.
  // The pointers are compared, so the list must hold the core's own objects and not copies.
  EXPECT_EQ(first->GetInputParamsInfo().GetAt(1), first->GetCore().GetInputParamsInfo().GetAt(0));
  EXPECT_EQ(first->GetInputParamsInfo().GetAt(2), first->GetCore().GetInputParamsInfo().GetAt(1));
  first.reset();
  second.reset();
  EXPECT_EQ(CAudioPluginMessageLoopInstance::GetUsers(), before);
  auto third = make();
  EXPECT_EQ(CAudioPluginMessageLoopInstance::GetUsers(), before + 1);
}

// Built-in components of one name and layout share one configuration while
// any of them lives; another layout gets its own.
TEST_F(PluginFactoriesTest, BuiltinInternalsShareTheirConfiguration)
{
  // The user folders of this process under the test folder: nothing of the
  // real user's is read or written.
  const CScopedVariable home("HOME", m_folder.GetPath());
  const CScopedVariable config("XDG_CONFIG_HOME", m_folder.Join("config"));
  const CScopedVariable documents("XDG_DOCUMENTS_DIR", m_folder.Join("Documents"));
  const auto make = [this](uint32_t flags) {
    PluginCreationRecord record;
    // No default skin is written in this test, so the creator isn't called and its token never
    // reaches the internals.
    FillBuiltinCreationRecord(record, new Testing::CFakePluginCore(1, 1, 0, false), m_effect, PluginOptions(),
                              &CreateTokenEditor, Roots());
    return std::make_unique<CSharedAudioPluginInternals>(record, "Builtin", flags);
  };
  auto first = make(kSharedConfigNoCreate);
  auto second = make(kSharedConfigNoCreate);
  auto other = make(kSharedConfigComponent);
  // Copied into a string because the key is still needed after the internals it came from are
  // destroyed.
  const std::string key = first->GetConfigurationKey();
  EXPECT_EQ(&first->GetConfiguration(), &second->GetConfiguration());
  EXPECT_NE(&first->GetConfiguration(), &other->GetConfiguration());
  // Two and not three: the internals made with the other flags use a different configuration.
  EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUserCount(key.c_str()), 2);
  EXPECT_STREQ(first->GetFormatName(), "Builtin");
  EXPECT_STREQ(second->GetPackageInfo().GetExtra(), "LP Filter");
  EXPECT_FALSE(first->GetOptions().cpuMetering);
  first.reset();
  EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUserCount(key.c_str()), 1);
  second.reset();
  // The last user has gone, so the key has no users left.
  EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUserCount(key.c_str()), 0);
}

} // namespace
} // namespace Korva::Audio::Plugin
