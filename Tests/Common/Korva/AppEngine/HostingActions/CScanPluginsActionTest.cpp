// The scan action's skin face: the child it starts gets the output folder
// and the VST folders of the preferences, or the VST host's without a
// "global" object (one of another kind is reported); without a child program, or
// inside a host, nothing runs and the log says so; a cell's menu offers the scan only with
// a scan folder, and its scan reports to the cell's log. In a skin model, what the scan and the open actions report
// while they run reaches the model's log, the scan's failures from its own
// thread too, and a model that goes while a scan reports takes nothing down.
#include "Korva/AppEngine/HostingActions/CScanPluginsAction.h"

#include "../ActionTestModel.h"
#include "Korva/AppEngine/CustomActions/CCustomActionWrapper.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Korva/AppEngine/HostingActions/Cells/CCellMenuModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/Audio/PluginHost/Scanning/ScanPluginFormat.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/Runtime/CDynamicObject.h"
#include "Korva/Runtime/INamedObjectsFactory.h"
#include "Korva/System/Processes/CDesktopPortal.h"
#include "Korva/System/Processes/IProcessOwner.h"
#include "Support/CQueueInvoker.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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
  // A plug-in that never returns from its entry point must not hold the
  // scan for good: the child is given a time limit per file.
  ASSERT_GE(arguments.size(), 5u);
  EXPECT_GT(std::atof(arguments[4].c_str()), 0.0);
  EXPECT_EQ(preferences.created, preferences.released) << "the preference is handed back";
}

// The product's skins have no preferences object: the scan still finds the
// VST plug-ins, in the VST host's folders, and the skin loads cleanly.
TEST_F(CScanTest, WithoutGlobalObjectsTheScanTakesTheVSTHostsFoldersAndConnects)
{
  const Audio::PluginHost::IScanPluginFormat* vst =
      Audio::PluginHost::GetScanPluginFormat(Audio::PluginHost::EScanFormat::kVST);
  ASSERT_NE(vst, nullptr) << "this program links the VST host";
  ASSERT_STRNE(vst->GetDefaultFolders(), "");
  EXPECT_TRUE(model.Connect(action));
  EXPECT_TRUE(model.Messages().empty()) << model.Messages().front();
  const std::vector<std::string> arguments = RunScan();
  ASSERT_GE(arguments.size(), 4u);
  EXPECT_EQ(arguments[3], vst->GetDefaultFolders());
}

// A "global" object that is not the preferences is the skin's mistake.
TEST_F(CScanTest, AGlobalObjectOfAnotherKindIsReported)
{
  ASSERT_TRUE(model.objects.AddObject("global", new Runtime::CDynamicObject(), true));
  EXPECT_FALSE(model.Connect(action));
  EXPECT_EQ(model.Messages(), std::vector<std::string>{"global: Unknown object identifier (wrong object type)."});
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

// What holds the log the user sees and the skin model that reports to it,
// as an editor's skin widget does; the model runs on modelThread.
struct CSkinOwner
{
  explicit CSkinOwner(System::IThreadInvoker& modelThread) : model(nullptr, &modelThread, nullptr, &log) {}
  std::vector<std::string> Texts(int type) const
  {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      if (log.GetMessageType(i) == type)
        texts.emplace_back(log.GetMessageText(i));
    return texts;
  }

  CoreUtilities::CMemMessageLog log;
  CSkinModel model;
};

// A skin's model built by the skin model factory from a small skin text:
// the scan, the open actions and an OpenUrl function. The build's log goes
// with the build, as a plug-in's model file load does with its own; the
// model's thread is a queue the test runs, as the GUI's loop would.
class CScanInASkinModelTest : public ::testing::Test
{
protected:
  CScanInASkinModelTest()
  {
    std::ofstream(failingScript) << "#!/bin/sh\nsleep 0.05\nexit 3\n";
    std::filesystem::permissions(failingScript, std::filesystem::perms::owner_all);
  }
  void Build()
  {
    auto* global = new Runtime::CDynamicObject();
    global->AddInterface(new Core::TOwnership<Runtime::INamedObjectsFactory>(
                             &preferences, Core::TOwnership<Runtime::INamedObjectsFactory>::Borrowed),
                         Runtime::INamedObjectsFactory::GetInterfaceId());
    ASSERT_TRUE(owner->model.GetObjects().AddObject("global", global, true));
    CoreUtilities::CMemMessageLog buildLog;
    CSkinParser parser(&buildLog);
    CSkinModelFactory factory(&buildLog, &parser, &owner->model, nullptr);
    ASSERT_TRUE(factory.AddCustomAction("PluginHost::ScanPlugins", new CScanPluginsActionFactory(), true));
    const std::string text = "<MODEL>"
                             "<ACTION id='scan' type='PluginHost::ScanPlugins' scanner_output_path='" +
                             folder.Join("records") +
                             "'/>"
                             "<ACTION id='open' type='OpenUrl' url='https://example.org/manual'/>"
                             "<ACTION id='reveal' type='OpenDirectory' url='" +
                             folder.GetPath() +
                             "'/>"
                             "<FUNCTION_INVOKE_ACTION id='page' function='OpenUrl' "
                             "arg_url=\"'https://example.org/page'\"/>"
                             "</MODEL>";
    EXPECT_TRUE(factory.ParseModelText(text.c_str(), false));
    EXPECT_EQ(buildLog.GetMessageCount(Core::IMessageLog::kError), 0)
        << (buildLog.GetMessageCount() > 0 ? buildLog.GetMessageText(0) : "");
    owner->log.Clear();
  }
  DataModel::Objects::IConstAction& Action(const char* id) const
  {
    Runtime::IDynamicObject* object = owner->model.GetObjects().GetObject(id);
    EXPECT_NE(object, nullptr) << id;
    return *static_cast<DataModel::Objects::IConstAction*>(object->GetInterface(DataModel::Ids::kIConstAction));
  }
  CScanPluginsAction& Scan() const
  {
    return dynamic_cast<CScanPluginsAction&>(dynamic_cast<CCustomActionWrapper&>(Action("scan")).GetCustomAction());
  }
  // Starts a scan whose every child fails, and waits for its first report.
  void StartFailingScan()
  {
    Scan().SetProgram({failingScript, "--RunLib"});
    Action("scan").Execute();
    ASSERT_TRUE(modelThread.WaitForCommand()) << "the launcher reports from its thread";
  }

  Korva::Testing::CTestFolder folder;
  const std::string failingScript = folder.Join("failing.sh");
  CPreferences preferences{"/usr/lib/vst"};
  Korva::Testing::COwnThreadQueueInvoker modelThread;
  std::unique_ptr<CSkinOwner> owner = std::make_unique<CSkinOwner>(modelThread);
};

TEST_F(CScanInASkinModelTest, InsideAHostTheActionsRefusalsReachTheModelsLog)
{
  Build();
  {
    const System::CProcessOwnerScope guest(nullptr);
    for (const char* id : {"scan", "open", "reveal", "page"})
      Action(id).Execute();
  }
  const std::string refused = std::string(" was not opened: ") + System::kNoDesktopPortal;
  EXPECT_EQ(owner->Texts(Core::IMessageLog::kError),
            (std::vector<std::string>{"Scan Plug-Ins: the plug-ins were not scanned: a plug-in inside a host starts "
                                      "no programs; scan them in the standalone program.",
                                      "OpenUrl: 'https://example.org/manual'" + refused,
                                      "OpenDirectory: '" + folder.GetPath() + "'" + refused,
                                      "OpenUrl: 'https://example.org/page'" + refused}));
  EXPECT_EQ(Scan().GetLauncher().GetLaunchCount(), 0);
}

TEST_F(CScanInASkinModelTest, TheScansFailuresComeFromItsThreadToTheModelsLogOnTheModelsThread)
{
  Build();
  StartFailingScan();
  ASSERT_TRUE(Scan().GetLauncher().Wait(10000));
  EXPECT_EQ(owner->log.GetMessageCount(), 0) << "nothing written from the launcher thread";
  modelThread.RunAll();
  constexpr int kTries = Audio::PluginHost::CPluginScanLauncher::kMaxFailuresWithoutProgress;
  EXPECT_EQ(owner->Texts(Core::IMessageLog::kWarning),
            std::vector<std::string>(kTries, "The plug-in scanner ended with code 3; starting it again"));
  EXPECT_EQ(owner->Texts(Core::IMessageLog::kError),
            std::vector<std::string>{"Error, the plug-in scanner failed " + std::to_string(kTries) +
                                     " times without getting further; the scan is given up"});
}

// The log's owner takes its log away while a scan runs, as a plug-in's
// model does after its build, or goes with the model; the scan's reports
// then reach nothing, and never a log that is gone.
TEST_F(CScanInASkinModelTest, TheLogOrItsOwnerGoingWhileAScanReportsTakesNothingDown)
{
  for (const bool modelToo : {false, true})
  {
    SCOPED_TRACE(modelToo ? "the owner and its model go" : "the log is detached and goes");
    owner = std::make_unique<CSkinOwner>(modelThread);
    Build();
    auto goingLog = std::make_unique<CoreUtilities::CMemMessageLog>();
    owner->model.SetMessageLog(goingLog.get());
    StartFailingScan();
    if (modelToo)
      owner.reset(); // stops the scan
    else
    {
      owner->model.SetMessageLog(nullptr);
      ASSERT_TRUE(Scan().GetLauncher().Wait(10000));
    }
    goingLog.reset();
    modelThread.RunAll();
  }
}

// The cell menu's "Scan Plug-Ins..." is a member of the cell's action: it
// reports where the cell's own runs do, which in a model is the run log.
TEST(CellMenuScan, InsideAHostItsRefusalReachesTheCellsLog)
{
  const std::unique_ptr<CLoadAudioPluginAction> cell(
      dynamic_cast<CLoadAudioPluginAction*>(CLoadAudioPluginActionFactory().CreateAction(
          AppEngine::Testing::Attributes({{"scanner_output_path", "/tmp/records"}}))));
  CoreUtilities::CMemMessageLog log;
  (void)cell->SetMessageLog(&log);
  {
    const System::CProcessOwnerScope guest(nullptr);
    cell->ScanPlugins();
  }
  ASSERT_EQ(log.GetMessageCount(Core::IMessageLog::kError), 1);
  EXPECT_NE(std::string(log.GetMessageText(0)).find("Scan Plug-Ins: the plug-ins were not scanned"), std::string::npos)
      << log.GetMessageText(0);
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
