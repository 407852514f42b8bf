// The preset action over a real built-in effect's presets manager: a preset
// file loads into the cell's plug-in; with sync_path the string follows the
// manager's current file on the model's thread, and never after the action
// disconnected.
#include "Korva/AppEngine/HostingActions/CLoadPluginPresetAction.h"

#include "HostingActionsTestSupport.h"
#include "Korva/Audio/Plugin/State/IPresetsManager.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"

#include "Support/BuiltInTestEffects.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

namespace Korva::AppEngine::HostingActions {
namespace {
using AppEngine::Testing::Attributes;
using Testing::CHostingTestModel;

// Runs the action against a real gain effect held by a model property. The member gain is
// constructed before the constructor's body runs, so it exists when its class id is loaded.
class CLoadPresetActionTest : public ::testing::Test
{
protected:
  CLoadPresetActionTest()
  {
    Audio::PluginHost::CBuiltInPluginPropertyValue value;
    EXPECT_TRUE(value.LoadPluginById(Korva::Testing::CBuiltInTestGain::kClassId));
    model.AddProperty("dsp.input_property2").SetValue(value);
  }
  Audio::Plugin::IAudioPlugin& Plugin()
  {
    // Looks the plug-in up through the property on each call, so the tests read the instance the
    // model holds. The reference cast throws std::bad_cast if the property holds another kind of
    // value.
    return *dynamic_cast<const Audio::PluginHost::IAudioPluginPropertyValue&>(
                model.Property("dsp.input_property2").GetValue())
                .GetPlugin()
                ->Get();
  }
  DataModel::ICaptureParam& Gain() { return *Plugin().GetAudioProcessor().GetParameters().GetAt(1); }
  // The factory hands out a raw pointer, which the unique_ptr takes over. sync is the attribute's
  // text, "true" or "false".
  std::unique_ptr<ICustomAction> Make(const char* sync)
  {
    return std::unique_ptr<ICustomAction>(CLoadPluginPresetActionFactory().CreateAction(Attributes(
        {{"plugin_property_id", "dsp.input_property2"}, {"preset_path_string_id", "preset.path"}, {"sync_path", sync}})));
  }

  Korva::Testing::CBuiltInTestGain gain;
  Korva::Testing::CTestFolder folder;
  CHostingTestModel model;
  // Bound to a string inside model, so it has to be declared after it.
  DataModel::Objects::CCaptureString& path = model.AddString("preset.path");
};

TEST_F(CLoadPresetActionTest, APresetFileLoadsAndTheSyncedPathFollowsOnTheModelsThread)
{
  const std::string file = folder.GetPath() + "/Loud.preset";
  Gain().SetValue(6.0);
  ASSERT_TRUE(Plugin().GetPresetsManager()->SavePreset(file.c_str(), nullptr));
  // Moved away from the saved 6.0, so that a load without effect would leave -3.0 and fail the
  // check.
  Gain().SetValue(-3.0);
  auto action = Make("true");
  ASSERT_TRUE(model.Connect(*action));
  path.SetValue(file.c_str());
  action->Execute();
  EXPECT_DOUBLE_EQ(Gain().GetValue(), 6.0);
  // Emptied after Execute and before the queue runs: the file name found afterwards can come only
  // from the queued notification, not from the test's own SetValue.
  path.SetValue("");
  model.queue.RunAll();
  EXPECT_EQ(std::string(path.GetValue()), file);

  // A notification still queued when the action disconnects writes nothing.
  path.SetValue(file.c_str());
  action->Execute();
  // Marks the string while the notification of the second load is still queued. Disconnect comes
  // before RunAll, so a late write would replace "kept".
  path.SetValue("kept");
  action->Disconnect();
  model.queue.RunAll();
  EXPECT_STREQ(path.GetValue(), "kept");
}

TEST_F(CLoadPresetActionTest, WithoutSyncTheStringIsNeverWritten)
{
  const std::string file = folder.GetPath() + "/Quiet.preset";
  ASSERT_TRUE(Plugin().GetPresetsManager()->SavePreset(file.c_str(), nullptr));
  auto action = Make("false");
  ASSERT_TRUE(model.Connect(*action));
  // The test itself puts this text there; it must still stand after the load and after the queue
  // has run.
  path.SetValue(file.c_str());
  action->Execute();
  model.queue.RunAll();
  EXPECT_EQ(std::string(path.GetValue()), file);
  EXPECT_EQ(model.queue.GetQueuedCount(), 0u);
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
