/*
 * Checks that callback objects run a command on the events of a parameter for as long as they
 * live. A counting command shows each run. The deletable forms also own the parameter passed to
 * them, so the tests keep only a plain pointer to drive it.
 */
#include "Korva/Audio/Plugin/Processing/PluginChangeCallbacks.h"

#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include <gtest/gtest.h>

namespace Korva::Audio::Plugin {
namespace {

struct SCount : Core::ICommand
{
  void Execute() override { ++count; }
  int count = 0;
};

DataModel::Objects::CCaptureParam* MakeParam()
{
  auto* param = new DataModel::Objects::CCaptureParam();
  // Leaves room for the test values, which go up to 4.0.
  param->GetWritableInfo().SetMax(10.0);
  return param;
}

TEST(PluginChangeCallbacksTest, ItemCallbacksFollowTheirObjectWhileTheyLive)
{
  SCount target;
  std::unique_ptr<DataModel::Objects::CCaptureParam> param(MakeParam());
  {
    ItemChangedCallback callback(&target, *param);
    param->SetValue(1.0);
    EXPECT_EQ(target.count, 1);
    ItemChangedCallback idle(nullptr, *param); // no target: nothing to run
    param->SetValue(2.0);
    EXPECT_EQ(target.count, 2);
  }
  param->SetValue(3.0);
  EXPECT_EQ(target.count, 2) << "a destroyed callback no longer listens";

  // The owning form takes its object with it.
  DataModel::Objects::CCaptureParam* owned = MakeParam();
  // From here the callback owns the parameter: the plain pointer is valid only until the reset
  // below.
  auto callback = std::make_unique<DeletableItemChangedCallback>(&target, owned);
  owned->SetValue(4.0);
  EXPECT_EQ(target.count, 3);
  callback.reset(); // stops listening, then deletes the object (checked under ASan)
}

TEST(PluginChangeCallbacksTest, CaptureCallbacksRunTheBeginAndEndCommands)
{
  SCount begun;
  SCount ended;
  DataModel::Objects::CCaptureParam* param = MakeParam();
  {
    // Deletes the parameter at the end of the scope, which is why the second case makes a new one.
    DeletableCaptureCallbacks callbacks(param, &begun, &ended);
    param->BeginCapture();
    param->EndCapture();
    EXPECT_EQ(begun.count, 1);
    EXPECT_EQ(ended.count, 1);
  }
  DataModel::Objects::CCaptureParam* other = MakeParam();
  // A null command is allowed and skipped. The end counter carries on from the first case, hence 2
  // below.
  DeletableCaptureCallbacks onlyEnd(other, nullptr, &ended);
  other->BeginCapture();
  other->EndCapture();
  EXPECT_EQ(begun.count, 1);
  EXPECT_EQ(ended.count, 2);
}

} // namespace
} // namespace Korva::Audio::Plugin
