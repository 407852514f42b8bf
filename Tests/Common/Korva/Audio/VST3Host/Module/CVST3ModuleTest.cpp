#include "Common/Korva/Audio/VST3Host/VST3TestModules.h"
#include "Korva/Audio/PluginHost/Loaders/PluginFileLoaders.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Support/CRecordingPluginHostDialogs.h"
#include "Support/ModuleCutting.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace Korva::Testing::VST3 {
namespace {
using namespace Audio::VST3Host;

// The module's entry runs before the first user and its exit after the last
// one; opened again after the exit, it is entered again although its code
// stayed loaded.
TEST(CVST3Module, EntersOnceForItsUsersAndAgainAfterItsExit)
{
  STestModule first = STestModule::Open();
  ASSERT_NE(first.control, nullptr);
  const int entries = first.control->log.moduleEntries;
  const int exits = first.control->log.moduleExits;
  {
    STestModule second = STestModule::Open();
    EXPECT_EQ(second.control->log.moduleEntries, entries);
  }
  EXPECT_EQ(first.control->log.moduleExits, exits);
  STestControl* control = first.control;
  first.module.reset();
  EXPECT_EQ(control->log.moduleExits, exits + 1);
  STestModule again = STestModule::Open();
  EXPECT_EQ(control->log.moduleEntries, entries + 1);
}

TEST(CVST3Module, RefusesWhatIsNoVST3Module)
{
  std::string error;
  EXPECT_EQ(CVST3Module::Open("/nonexistent/None.vst3", &error), nullptr);
  EXPECT_FALSE(error.empty());
}

// A VST3 file the user opens that does not load: the file loader's alert
// keeps its fixed words and the message log gets one line naming the file
// and why (the system loader's text, the file cut short, no factory).
TEST(CVST3Module, AFileThatDoesNotLoadIsLoggedWithWhyBesideTheAlert)
{
  namespace fs = std::filesystem;
  CTestFolder folder;
  const auto copy = [&folder](const char* module, const char* name) {
    const std::string path = folder.Join(name);
    fs::copy_file(module, path);
    return path;
  };
  const std::string cut = copy(KORVA_BUNDLE_TEST_MODULE, "Cut.vst3");
  Korva::Testing::CutModuleWithinMappedBytes(cut, 1.0 / 3.0);
  // said: the start of the reason; also: a part of it, the system
  // loader's own words for the module it refused.
  struct SCase
  {
    std::string path;
    std::string name;
    std::string said;
    std::string also;
  };
  const SCase cases[] = {
      {copy(KORVA_UNRESOLVED_TEST_MODULE, "Unresolved.vst3"), "Unresolved", "the module does not load: ",
       "undefined symbol: KorvaFunctionNoLibraryDefines"},
      {cut, "Cut", "the module does not load: the file is cut short: its headers ask for ", ""},
      {copy(KORVA_BUNDLE_TEST_MODULE, "NoFactory.vst3"), "NoFactory", "the module gives no plug-in factory", ""},
  };
  CRecordingPluginHostDialogs dialogs;
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.path);
    dialogs.alerts.clear();
    CoreUtilities::CMemMessageLog log;
    Audio::PluginHost::CPluginFileLoader loader(Audio::PluginHost::kVST3FileLoaderName, "VST3");
    loader.SetMessageLog(&log);
    EXPECT_EQ(std::unique_ptr<DataModel::Objects::IDynamicPropertyValue>(loader.Load(c.path.c_str())), nullptr);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, "Error Loading the Plug-In");
    EXPECT_EQ(dialogs.alerts[0].message,
              "Could not load \"" + c.name + "\"\n\nPlease check that this is a compatible 64-bit Intel VST3 plug-in.");
    ASSERT_EQ(log.GetMessageCount(), 1);
    EXPECT_EQ(log.GetMessageType(0), Core::IMessageLog::kError);
    const std::string line = log.GetMessageText(0);
    const std::string start = "Error, the plug-in \"" + c.name + ".vst3\" could not be loaded: " + c.said;
    EXPECT_EQ(line.rfind(start, 0), 0u) << line;
    EXPECT_NE(line.find(c.also, start.size()), std::string::npos) << line;
  }
}

TEST(CVST3Module, CreatesTheClassesOfOurModuleAndOfTheJucePeer)
{
  for (const char* path : {KORVA_VST3_TEST_BUNDLE, KORVA_JUCE_VST3_PEER})
  {
    SCOPED_TRACE(path);
    std::string error;
    auto module = CVST3Module::Open(path, &error);
    ASSERT_NE(module, nullptr) << error;
    SInstance instance = SInstance::Create(*module);
    EXPECT_TRUE(instance.component);
    EXPECT_TRUE(instance.processor);
    EXPECT_TRUE(instance.controller);
    EXPECT_EQ(instance.classIdText.size(), 32u);
  }
}
} // namespace
} // namespace Korva::Testing::VST3
