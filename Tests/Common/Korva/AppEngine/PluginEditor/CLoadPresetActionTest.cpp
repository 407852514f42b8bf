/*
 * Checks how CLoadPresetAction turns its attributes into a preset path and which paths it refuses.
 * The fixture lays out a data bank, a user folder and a folder outside both, then builds actions
 * from name and value pairs that share one message log. Some tests call ResolvePath directly;
 * others connect the action to a model whose invoker is a queue, where Execute only takes effect
 * once the test runs that queue. Refusals are read from the log.
 */
#include "Common/Korva/AppEngine/ActionTestModel.h"
#include "EditorTestSupport.h"

#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/PluginEditor/CEditorPresets.h"
#include "Korva/AppEngine/PluginEditor/CLoadPresetAction.h"
#include "Korva/AppEngine/PluginEditor/IEditorPresetsHost.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Support/CQueueInvoker.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace Korva::Audio::Plugin {
namespace {
using Korva::Testing::CTestDataPaths;
using Korva::Testing::CTestFolder;

// Does nothing and cancels each file dialog, since these tests look at resolved paths and the log
// instead.
class CQuietHost : public IEditorPresetsHost
{
public:
  void BeginPresetGesture() override {}
  void EndPresetGesture() override {}
  void OnPresetStateChanged() override {}
  void RequestHistoryStep() override {}
  void ShowError(const char*, const char*) override {}
  bool ChoosePresetFile(bool, const char*, const char*, Core::CCharString&) override { return false; }
};

class LoadPresetActionTest : public ::testing::Test
{
protected:
  LoadPresetActionTest() : paths(folder.GetPath())
  {
    for (const char* dir : {"data/Presets/Bank", "user/Presets", "elsewhere"})
      std::filesystem::create_directories(folder.Join(dir));
    for (const char* file : {"data/Presets/Bank/Warm.preset", "user/Presets/Mine.preset", "elsewhere/Evil.preset"})
      std::ofstream(folder.Join(file)) << "<Preset/>";
    // Only the paths are connected: they tell the editor where the preset folders are, and no
    // presets manager takes part.
    EditorPresetObjects objects;
    objects.paths = &paths;
    presets.Connect(objects);
  }
  // Builds an action from attribute pairs. The attributes are local and gone on return, so the
  // action has to take what it needs while it is constructed.
  std::unique_ptr<CLoadPresetAction> Make(std::initializer_list<std::pair<const char*, std::string>> values)
  {
    Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : values)
      attributes.SetValue(name, value.c_str());
    auto action = std::make_unique<CLoadPresetAction>(presets, attributes);
    action->SetMessageLog(&log);
    return action;
  }

  CTestFolder folder;
  CTestDataPaths paths;
  CQuietHost host;
  CEditorPresets presets{host};
  CoreUtilities::CMemMessageLog log;
};

TEST_F(LoadPresetActionTest, RelativePathsAreFoundInTheRootFoldersSkippingEmptyItems)
{
  // The ";;" leaves an empty item between the folders. Warm.preset is only in the second folder,
  // so the search has to get past both the empty item and the user folder.
  const std::string roots = folder.Join("user/Presets") + ";;" + folder.Join("data/Presets/Bank");
  auto action = Make({{"root_path", roots}, {"file_path", "Warm.preset"}});
  Core::CCharString path;
  ASSERT_TRUE(action->ResolvePath(path));
  EXPECT_EQ(std::string(path.GetString()), folder.Join("data/Presets/Bank/Warm.preset"));
}

TEST_F(LoadPresetActionTest, PathsOutsideThePresetFoldersAreNotLoaded)
{
  // The second path begins with the user preset folder, but its two ".." steps lead back out:
  // user/Presets/../../elsewhere is elsewhere. Comparing the text alone would accept it.
  for (const std::string& file : {folder.Join("elsewhere/Evil.preset"), folder.Join("user/Presets/../../elsewhere/Evil.preset"),
                                  std::string("/etc/passwd")})
  {
    SCOPED_TRACE(file);
    auto action = Make({{"file_path", file}});
    Core::CCharString path;
    EXPECT_FALSE(action->ResolvePath(path));
  }
}

TEST_F(LoadPresetActionTest, AStringObjectGivesThePathAndAWrongObjectIsReported)
{
  AppEngine::Testing::CActionTestModel model;
  Korva::Testing::CQueueInvoker queue;
  model.invoker = &queue;
  DataModel::Objects::CCaptureString& text = model.AddString("path", folder.Join("user/Presets/Mine.preset").c_str());
  model.AddParam("knob");

  // Both attributes are given; the string object wins, so "ignored.preset" must not show up in the
  // result.
  auto fromString = Make({{"file_path_string_id", "path"}, {"file_path", "ignored.preset"}});
  EXPECT_TRUE(fromString->Connect(model));
  Core::CCharString path;
  ASSERT_TRUE(fromString->ResolvePath(path));
  EXPECT_EQ(std::string(path.GetString()), folder.Join("user/Presets/Mine.preset"));

  // "knob" exists in the model but is a parameter, not a string, so Connect fails and logs while
  // file_path stays usable.
  auto wrongKind = Make({{"file_path_string_id", "knob"}, {"file_path", folder.Join("user/Presets/Mine.preset")}});
  EXPECT_FALSE(wrongKind->Connect(model));
  ASSERT_EQ(log.GetMessageCount(0), 1);
  EXPECT_STREQ(log.GetMessageText(0), "knob: Unknown string identifier (wrong object type).");
  ASSERT_TRUE(wrongKind->ResolvePath(path)) << "file_path is used instead";

  // A script sets the string to a path outside: reported, not loaded.
  text.SetValue("/etc/passwd");
  // Only queues the load; the string's new value is refused when the queue runs, which adds the
  // second message.
  fromString->Execute();
  queue.RunAll();
  EXPECT_EQ(log.GetMessageCount(0), 2);
}

TEST_F(LoadPresetActionTest, ALoadStillQueuedWhenTheActionGoesNeverRuns)
{
  AppEngine::Testing::CActionTestModel model;
  Korva::Testing::CQueueInvoker queue;
  model.invoker = &queue;
  // A path that would be refused is chosen on purpose: had the load run, it would have left a
  // message to count.
  auto action = Make({{"file_path", "/etc/passwd"}});
  action->Connect(model);
  action->Execute();
  // Destroyed between queueing and running. The queue outlives the action, so the pending call
  // must be withdrawn or do nothing.
  action.reset();
  queue.RunAll();
  EXPECT_EQ(log.GetMessageCount(), 0) << "the run would have reported the refused path";
}

} // namespace
} // namespace Korva::Audio::Plugin
