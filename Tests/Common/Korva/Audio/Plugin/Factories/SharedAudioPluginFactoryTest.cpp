/*
 * Tests the factories that create whole plug-ins, for built-in components and for the product
 * placed in one of its own cells. A test sets up a factory with its path roots and, where needed,
 * an editor creator, then asks for objects through the runtime registry or straight from the
 * factory. The checks look through the returned plug-in at its internals, core, editor and shared
 * configuration. Factories live on the test's stack, so a registration has to end before its
 * factory does.
 */
#include "Common/Korva/Audio/Plugin/CFakePluginCore.h"
#include "Support/CFakePluginEditor.h"
#include "Common/Korva/Audio/Plugin/CTestPluginHost.h"

#include "Korva/Audio/Plugin/Settings/CAudioPluginDllFilePaths.h"
#include "Korva/Audio/Plugin/Settings/CSharedAudioPluginFilePaths.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/Factories/SelfSharedAudioPluginFactory.h"
#include "Korva/Audio/Plugin/Factories/SharedAudioPluginFactory.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/System/Files/FileSystem.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace Korva::Audio::Plugin {
namespace {
constexpr const char* kEffectId = "{1F0E4D1C-4B7A-4C55-9D34-6C6A2F0B7E01}";
constexpr const char* kVoidEffectId = "{1F0E4D1C-4B7A-4C55-9D34-6C6A2F0B7E02}";
constexpr const char* kProductId = "{1F0E4D1C-4B7A-4C55-9D34-6C6A2F0B7E03}";

// An effect built from its channel count, and one built without argument.
class CChannelsCore : public Testing::CFakePluginCore
{
public:
  // The count comes from the factory's stored argument, so a test can read it back from the core's
  // inputs.
  explicit CChannelsCore(int channels) : CFakePluginCore(channels, 1, 0, false) {}
};

class CPlainCore : public Testing::CFakePluginCore
{
public:
  // Three input parameters and one output parameter; with "Bypass" the finished plug-in lists 5.
  CPlainCore() : CFakePluginCore(2, 3, 1, false) {}
};

// Shared by all tests in the process and not reset, so compare deletions with a count taken
// earlier and not with a fixed number.
Testing::SEditorLog g_editorLog;
ICustomPluginGUI* MakeFakeEditor(const IAudioPluginDataPath&)
{
  return new Testing::CFakeEditor(g_editorLog);
}

SPluginPathRoots RootsIn(const Korva::Testing::CTestFolder& folder)
{
  SPluginPathRoots roots = Testing::TestPathRoots(folder);
  roots.applicationFile = folder.Join("Trellion").c_str();
  return roots;
}

// The path needs a slash, as the part before the last one becomes the folder. A failed assertion
// leaves this helper only, not the test.
void CreateFile(const std::string& path)
{
  ASSERT_TRUE(System::CreateFolderRecursive(path.substr(0, path.rfind('/')).c_str()));
  std::ofstream(path) << "<skin/>";
}

// The static_cast checks nothing, so it is right only when interfaceId names IAudioPlugin. For
// other ids the tests expect null, which stays null through the cast.
std::unique_ptr<IAudioPlugin> Create(const char* classId, const char* interfaceId)
{
  return std::unique_ptr<IAudioPlugin>(static_cast<IAudioPlugin*>(Runtime::CreateObject(classId, interfaceId)));
}

// The cast is to a reference, so a plug-in of another type throws std::bad_cast instead of giving
// a null to test for.
CAudioPluginInternalsBase& InternalsOf(IAudioPlugin& plugin)
{
  return dynamic_cast<CAudioPluginFromCore&>(plugin).GetInternals();
}

// A factory registered under its key for the test's length.
template <class Factory>
struct TRegistered
{
  // The registry gets the factory's address and no ownership. Declare this object after the
  // factory, so that it is destroyed first and the registry isn't left with a dangling pointer.
  // The id is kept as a pointer and must live as long.
  TRegistered(const char* id, Factory& factory) : classId(id)
  {
    EXPECT_TRUE(Runtime::RegisterObjectFactory(classId, IAudioPlugin::GetInterfaceId(), &factory));
  }
  ~TRegistered() { Runtime::UnregisterObjectFactory(classId, IAudioPlugin::GetInterfaceId()); }
  const char* classId;
};

TEST(SharedAudioPluginFactory, CreatesIndependentBuiltinsThatShareTheirComponentsConfiguration)
{
  Korva::Testing::CTestFolder folder;
  const CPackageInfo package("Vantrel Audio", "Factory Tests", "Channels");
  // The final 6 is the argument kept for CChannelsCore's constructor; the input count checked
  // below must match it.
  SharedAudioPluginFactory<CChannelsCore, int> factory(kEffectId, package, 0, 6);
  // Set before the first creation, so that every plug-in made here looks for its files in the test
  // folder.
  factory.SetPathRoots(RootsIn(folder));
  const TRegistered<decltype(factory)> registered(kEffectId, factory);

  auto first = Create(kEffectId, IAudioPlugin::GetInterfaceId());
  auto second = Create(kEffectId, IAudioPlugin::GetInterfaceId());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  CAudioPluginInternalsBase& internals = InternalsOf(*first);
  EXPECT_STREQ(internals.GetFormatName(), "Builtin");
  EXPECT_STREQ(first->GetTypeName(), "Built-In");
  EXPECT_EQ(internals.GetCore().GetCurrentIOConfiguration().GetInputsInfo().GetCount(), 6)
      << "the construction argument reached the core";
  EXPECT_NE(&internals.GetCore(), &InternalsOf(*second).GetCore()) << "a core of its own";
  EXPECT_EQ(first->GetEditor(), nullptr) << "no default skin, no editor";

  // The string keeps its own copy of the key, which is used after both plug-ins are gone.
  const std::string key = dynamic_cast<CSharedAudioPluginInternals&>(internals).GetConfigurationKey();
  EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUserCount(key.c_str()), 2);
  // Index 0 is "Bypass", so index 1 is the core's first input. The plug-ins share a configuration
  // but not parameter values, so 0.7 must not show up in the second.
  first->GetAudioProcessor().SetParameterValueAt(1, 0, 0.7);
  EXPECT_NE(second->GetAudioProcessor().GetParameters().GetAt(1)->GetValue(), 0.7);
  first.reset();
  EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUserCount(key.c_str()), 1);
  // The second plug-in must keep working after the first one, which shared its configuration, has
  // been destroyed.
  second->GetAudioProcessor().SetParameterValueAt(1, 0, 0.4);
  EXPECT_DOUBLE_EQ(second->GetAudioProcessor().GetParameters().GetAt(1)->GetValue(), 0.4);
  second.reset();
  EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUserCount(key.c_str()), 0);
}

TEST(SharedAudioPluginFactory, AnswersOnlyItsOwnKeyExactly)
{
  const CPackageInfo package("Vantrel Audio", "Factory Tests", "Plain");
  SharedAudioPluginFactory<CPlainCore> factory(kVoidEffectId, package, 0);
  struct SKey
  {
    const char* classId;
    const char* interfaceId;
  };
  // In order: another class id, the right id in lower case, a foreign interface id, a null
  // interface and a null class. The second case shows that ids are compared with regard to letter
  // case.
  for (const SKey& key : {SKey{kEffectId, IAudioPlugin::GetInterfaceId()},
                          SKey{"{1f0e4d1c-4b7a-4c55-9d34-6c6a2f0b7e02}", IAudioPlugin::GetInterfaceId()},
                          SKey{kVoidEffectId, "{E900AD5C-B0A3-480F-A963-328411029EE6}"},
                          SKey{kVoidEffectId, nullptr}, SKey{nullptr, IAudioPlugin::GetInterfaceId()}})
  {
    SCOPED_TRACE(key.classId != nullptr ? key.classId : "null");
    EXPECT_EQ(factory.CreateObject(key.classId, key.interfaceId), nullptr);
  }
  // The same factory answers its exact key, so the nulls above come from the keys and not from a
  // factory that can't create anything.
  std::unique_ptr<IAudioPlugin> plugin(
      static_cast<IAudioPlugin*>(factory.CreateObject(kVoidEffectId, IAudioPlugin::GetInterfaceId())));
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->GetAudioProcessor().GetConstParameters().GetCount(), 5) << "Bypass, 3 inputs, 1 output";
}

TEST(SharedAudioPluginFactory, MakesAnEditorOnlyWhenTheComponentsDefaultSkinExists)
{
  Korva::Testing::CTestFolder folder;
  const SPluginPathRoots roots = RootsIn(folder);
  const CPackageInfo package("Vantrel Audio", "Factory Tests", "Skinned");
  SharedAudioPluginFactory<CChannelsCore, int> factory(kEffectId, package, 0, 2);
  factory.SetPathRoots(roots);
  factory.SetEditorCreator(&MakeFakeEditor);
  std::unique_ptr<IAudioPlugin> without(
      static_cast<IAudioPlugin*>(factory.CreateObject(kEffectId, IAudioPlugin::GetInterfaceId())));
  EXPECT_EQ(without->GetEditor(), nullptr);

  // Uses the same package and roots as the factory, so the file lands where the factory looks. The
  // skin is searched for at each creation, so no new factory is needed.
  CreateFile(CSharedAudioPluginFilePathsNoCreate(&package, roots).GetDefaultSkinFilePath());
  const int deleted = g_editorLog.deleted;
  std::unique_ptr<IAudioPlugin> with(
      static_cast<IAudioPlugin*>(factory.CreateObject(kEffectId, IAudioPlugin::GetInterfaceId())));
  EXPECT_NE(with->GetEditor(), nullptr) << "the next creation has one";
  with.reset();
  EXPECT_EQ(g_editorLog.deleted, deleted + 1) << "and deletes it with the plug-in";
}

TEST(SelfSharedAudioPluginFactory, GivesTheProductItselfInOneOfItsCells)
{
  Korva::Testing::CTestFolder folder;
  const CPackageInfo package("Vantrel Audio", "Vantrel's Trellion", "");
  // Starts from the product's options and switches one on, so that the check below can tell the
  // factory's options were used.
  PluginOptions options = GetProductPluginOptions();
  options.selectableIOConfiguration = true;
  SelfSharedAudioPluginFactory<CPlainCore> factory(kProductId, package, options);
  factory.SetPathRoots(RootsIn(folder));
  const TRegistered<decltype(factory)> registered(kProductId, factory);

  EXPECT_EQ(Create(kProductId, "{E900AD5C-B0A3-480f-A963-328411029EE7}"), nullptr);
  auto plugin = Create(kProductId, IAudioPlugin::GetInterfaceId());
  ASSERT_NE(plugin, nullptr);
  // The product gets CAudioPluginInternals here, where the built-in component above has
  // CSharedAudioPluginInternals.
  auto& internals = dynamic_cast<CAudioPluginInternals&>(InternalsOf(*plugin));
  EXPECT_STREQ(internals.GetFormatName(), "SelfBuiltin");
  EXPECT_NE(dynamic_cast<CPlainCore*>(&internals.GetCore()), nullptr);
  EXPECT_TRUE(internals.GetOptions().selectableIOConfiguration) << "the factory's options";
  EXPECT_TRUE(internals.IsIOConfigurationSelectable());
  EXPECT_EQ(plugin->GetEditor(), nullptr) << "no default skin in the product's data folder";
  // Each creation builds internals of its own, even for the same key while the first plug-in is
  // alive.
  auto other = Create(kProductId, IAudioPlugin::GetInterfaceId());
  EXPECT_NE(&InternalsOf(*other), &internals);
}

} // namespace
} // namespace Korva::Audio::Plugin
