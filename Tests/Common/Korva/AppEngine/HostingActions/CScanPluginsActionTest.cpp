// The scan action's skin face: the child it starts gets the output folder
// and the VST folders of the preferences; a missing "global" object is
// reported and leaves the VST folders empty; without a child program, or
// inside a host, nothing runs and the log says so; a cell's menu offers the scan only with
// a scan folder.
#include "Korva/AppEngine/HostingActions/CScanPluginsAction.h"

#include "../ActionTestModel.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Korva/AppEngine/HostingActions/Cells/CCellMenuModel.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/Runtime/CDynamicObject.h"
#include "Korva/Runtime/INamedObjectsFactory.h"
#include "Korva/System/Processes/IProcessOwner.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Korva::AppEngine::HostingActions {
namespace {

// Preferences that give one string, the VST folders.
class CPreferences : public Runtime::INamedObjectsFactory
{
public:
  explicit CPreferences(const char* folders) { m_folders.SetValue(folders); }
  void* CreateObject(const char* name, const char* interfaceId, void*) override
  {
    if (std::string(name) != "vst_plugins_paths_x64" || std::string(interfaceId) != DataModel::Ids::kIConstCaptureString)
      return nullptr;
    ++created;
    return static_cast<DataModel::IConstCaptureString*>(&m_folders);
  }
  bool ReleaseObject(void*, const char*) override
  {
    ++released;
    return true;
  }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override { return nullptr; }

  int created = 0;
  int released = 0;

private:
  DataModel::Objects::CCaptureString m_folders;
};

class CScanTest : public ::testing::Test
{
protected:
  CScanTest()
  {
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << folder.Join("arguments") << "\"\nexit 0\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  void AddPreferences()
  {
    auto* object = new Runtime::CDynamicObject();
    object->AddInterface(new Core::TOwnership<Runtime::INamedObjectsFactory>(&preferences,
                                                                             Core::TOwnership<Runtime::INamedObjectsFactory>::Borrowed),
                         Runtime::INamedObjectsFactory::GetInterfaceId());
    ASSERT_TRUE(model.objects.AddObject("global", object, true));
  }
  std::vector<std::string> RunScan()
  {
    action.SetProgram({script, "--RunLib"});
    action.Execute();
    EXPECT_TRUE(action.GetLauncher().Wait(10000));
    std::ifstream file(folder.Join("arguments"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
      lines.push_back(line);
    return lines;
  }

  Korva::Testing::CTestFolder folder;
  const std::string script = folder.Join("scanner.sh");
  CPreferences preferences{"/usr/lib/vst;/opt/vst"};
  AppEngine::Testing::CActionTestModel model;
  CScanPluginsAction action{folder.GetPath() + "/records/./"};
};

TEST_F(CScanTest, TheChildGetsTheOutputFolderAndThePreferencesVSTFolders)
{
  AddPreferences();
  ASSERT_TRUE(model.Connect(action));
  const std::vector<std::string> arguments = RunScan();
  ASSERT_GE(arguments.size(), 4u);
  EXPECT_EQ(arguments[0], "--RunLib");
  EXPECT_EQ(arguments[1], "PluginsScanExec");
  EXPECT_EQ(arguments[2], folder.GetPath() + "/records") << "normalised";
  EXPECT_EQ(arguments[3], "/usr/lib/vst;/opt/vst");
  EXPECT_EQ(preferences.created, preferences.released) << "the preference is handed back";
}

TEST_F(CScanTest, WithoutGlobalObjectsTheScanRunsWithoutVSTFoldersAndConnectSaysWhy)
{
  EXPECT_FALSE(model.Connect(action));
  EXPECT_EQ(model.Messages(), std::vector<std::string>{"global: Unknown identifier (object does not exist)."});
  const std::vector<std::string> arguments = RunScan();
  ASSERT_GE(arguments.size(), 4u);
  EXPECT_EQ(arguments[3], "");
}

TEST_F(CScanTest, WithoutAChildProgramNothingRunsAndTheLogSaysSo)
{
  CoreUtilities::CMemMessageLog log;
  (void)action.SetMessageLog(&log);
  action.SetProgram({});
  action.Execute();
  ASSERT_EQ(log.GetMessageCount(Core::IMessageLog::kError), 1);
  EXPECT_NE(std::string(log.GetMessageText(0)).find("no scanner program"), std::string::npos);
  EXPECT_EQ(action.GetLauncher().GetLaunchCount(), 0);
}

TEST_F(CScanTest, InsideAHostNoScannerStartsAndTheLogSaysWhy)
{
  CoreUtilities::CMemMessageLog log;
  (void)action.SetMessageLog(&log);
  action.SetProgram({script, "--RunLib"});
  {
    const System::CProcessOwnerScope guest(nullptr);
    action.Execute();
  }
  ASSERT_EQ(log.GetMessageCount(Core::IMessageLog::kError), 1);
  EXPECT_NE(std::string(log.GetMessageText(0)).find("a plug-in inside a host starts no programs"), std::string::npos)
      << log.GetMessageText(0);
  EXPECT_EQ(action.GetLauncher().GetLaunchCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(folder.Join("arguments")));
}

TEST(ScanPluginsActionFactory, TheCellMenuOffersTheScanOnlyWithAScanFolder)
{
  for (const char* path : {"", "/tmp/records"})
  {
    SCOPED_TRACE(path);
    AppEngine::Testing::CActionTestModel model;
    model.AddParam("dsp.sample_rate", 1);
    model.AddParam("alive", 1);
    const std::unique_ptr<CLoadAudioPluginAction> cell(dynamic_cast<CLoadAudioPluginAction*>(
        CLoadAudioPluginActionFactory().CreateAction(AppEngine::Testing::Attributes({{"scanner_output_path", path}}))));
    EXPECT_EQ(cell->HasScan(), *path != '\0');
    EXPECT_EQ(cell->GetScanAction() != nullptr ? cell->GetScanAction()->GetOutputFolder() : "", path);
  }
  const std::unique_ptr<ICustomAction> scan(
      CScanPluginsActionFactory().CreateAction(AppEngine::Testing::Attributes({{"scanner_output_path", "/r"}})));
  EXPECT_EQ(dynamic_cast<CScanPluginsAction&>(*scan).GetOutputFolder(), "/r");
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
