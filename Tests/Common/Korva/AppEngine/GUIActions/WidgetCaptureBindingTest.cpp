// The widget and capture binding of a dialog-launching action, over models
// that have any subset of the three objects (or an object of the wrong
// kind), and its gesture pair: the begin action before, the end action
// after, each only when bound.
#include "Korva/AppEngine/GUIActions/WidgetCaptureBinding.h"

#include "../ActionTestModel.h"
#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/Runtime/CDynamicObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korva::AppEngine::GUIActions {
namespace {
using Testing::CActionTestModel;

struct CWord : Core::ICommand
{
  CWord(std::vector<std::string>& log, std::string word) : log(log), word(std::move(word)) {}
  void Execute() override { log.push_back(word); }
  std::vector<std::string>& log;
  std::string word;
};

// A model with what the case names; "param" stands in for an object of the
// wrong kind under the widget's name.
struct SBindingModel
{
  SBindingModel(bool begin, bool end, const char* widgetKind)
  {
    if (begin)
      model.objects.AddObject(WidgetCaptureBinding::kBeginCaptureId,
                              DataModel::CDynamicObjectBuilder().CreateForAction(beginAction, false), true);
    if (end)
      model.objects.AddObject(WidgetCaptureBinding::kEndCaptureId,
                              DataModel::CDynamicObjectBuilder().CreateForAction(endAction, false), true);
    if (std::string(widgetKind) == "widget")
    {
      auto* object = new Runtime::CDynamicObject();
      object->AddInterface(new Core::TOwnership<GUI::IWidget>(&widget, Core::TOwnership<GUI::IWidget>::Borrowed),
                           Runtime::TInterfaceTraits<GUI::IWidget>::GetInterfaceId());
      model.objects.AddObject(WidgetCaptureBinding::kWidgetId, object, true);
    }
    else if (std::string(widgetKind) == "param")
      model.AddParam(WidgetCaptureBinding::kWidgetId);
  }
  CActionTestModel model;
  std::vector<std::string> log;
  CWord begin{log, "begin"};
  CWord end{log, "end"};
  DataModel::Objects::CAction beginAction{&begin};
  DataModel::Objects::CAction endAction{&end};
  GUI::Dialogs::CDialogBackground widget;
};

TEST(WidgetCaptureBinding, BindsWhatTheModelHasAndRunsOnlyTheBoundHalvesOfTheGesture)
{
  struct SCase
  {
    bool begin;
    bool end;
    const char* widget; // "widget", "param" (wrong kind) or "none"
    std::vector<std::string> gesture;
  };
  for (const SCase& c : {SCase{true, true, "widget", {"begin", "end"}}, SCase{false, true, "widget", {"end"}},
                         SCase{true, false, "none", {"begin"}}, SCase{false, false, "param", {}}})
  {
    SBindingModel skin(c.begin, c.end, c.widget);
    WidgetCaptureBinding binding;
    EXPECT_TRUE(binding.Bind(skin.model));
    EXPECT_EQ(binding.beginCapture != nullptr, c.begin);
    EXPECT_EQ(binding.endCapture != nullptr, c.end);
    EXPECT_EQ(binding.widget, std::string(c.widget) == "widget" ? static_cast<GUI::IWidget*>(&skin.widget) : nullptr)
        << c.widget;
    binding.BeginCapture();
    binding.EndCapture();
    EXPECT_EQ(skin.log, c.gesture);
    EXPECT_EQ(skin.model.log.GetMessageCount(), 0) << "the binding reports nothing";
  }
}

TEST(WidgetCaptureBinding, BindingAgainReplacesAllThreeAndClearLeavesNone)
{
  SBindingModel full(true, true, "widget");
  SBindingModel empty(false, false, "none");
  WidgetCaptureBinding binding;
  ASSERT_TRUE(binding.Bind(full.model));
  ASSERT_NE(binding.widget, nullptr);
  EXPECT_TRUE(binding.Bind(empty.model));
  EXPECT_EQ(binding.widget, nullptr);
  EXPECT_EQ(binding.beginCapture, nullptr);
  EXPECT_EQ(binding.endCapture, nullptr);
  ASSERT_TRUE(binding.Bind(full.model));
  binding.Clear();
  EXPECT_EQ(binding.widget, nullptr);
  EXPECT_EQ(binding.beginCapture, nullptr);
  EXPECT_EQ(binding.endCapture, nullptr);
  binding.BeginCapture();
  EXPECT_TRUE(full.log.empty());
}

} // namespace
} // namespace Korva::AppEngine::GUIActions
