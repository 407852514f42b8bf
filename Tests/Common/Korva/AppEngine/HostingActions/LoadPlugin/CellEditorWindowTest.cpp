// The cell's editor window against a fake window: shown with the show-editor
// parameter, placed by left and top (9999999 centres), the user's moves and
// close written back (closing as one undo step), asleep while the skin is,
// and what emptying or replacing the cell does to it.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Korva/AppEngine/HostingActions/IPluginEditorWindow.h"

#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"

#include <gtest/gtest.h>

namespace Korva::AppEngine::HostingActions {
namespace {
using AppEngine::Testing::Attributes;
using Testing::CHostingTestModel;
using Testing::CParamsPluginValue;

// Drives the action's editor window through model parameters and watches the result on a fake
// window that records calls. Going one way, the show, position and alive parameters reach the
// window through the action; going the other, UserMoves and UserCloses raise the window's events
// and the action writes the parameters. The counters live in the factory, outside the window, so
// they can still be read after the action has destroyed it. The fixture fills the model before it
// connects the action, as Connect is where the action finds its objects.
struct SWindowLog
{
  int created = 0;
  int destroyed = 0;
  int centred = 0;
  int moves = 0; // SetPosition calls
};

// Keeps its state public so that tests can read it and also disturb it. SetPosition counts its
// calls while UserMoves does not, which separates a move made by the action from one made by the
// user.
class CFakeEditorWindow : public IPluginEditorWindow
{
public:
  explicit CFakeEditorWindow(SWindowLog& log) : log(log) { ++log.created; }
  ~CFakeEditorWindow() override { ++log.destroyed; }
  Core::IEventProvider& GetClosedEvent() override { return closed; }
  Core::IEventProvider& GetMovedEvent() override { return moved; }
  void Show(bool show) override { visible = show; }
  bool IsVisible() const override { return visible; }
  Core::C2DPoint GetPosition() const override { return position; }
  void SetPosition(const Core::C2DPoint& to) override
  {
    ++log.moves;
    position = to;
  }
  void Center() override
  {
    ++log.centred;
    // Differs from the starting place 10, 10, so a centred window can be told from one that was
    // not placed.
    position = Core::C2DPoint(500, 400);
  }
  void BringToFront() override {}
  void ShowTopmost() override {}
  void SetEditor(Audio::Plugin::IPluginEditor*, const DataModel::IConstObjectInfo*, GUI::IWidget*) override
  {
    // Counts the calls alone; a rise shows that the action put new content into the same window.
    ++contents;
  }
  void SetTitleParts(const char* prefix, const char* suffix) override { title = std::string(prefix) + "|" + suffix; }

  // As the window system reports the user's actions.
  void UserMoves(int x, int y)
  {
    // The position changes before the event is raised, because the handler asks the window where
    // it is.
    position = Core::C2DPoint(x, y);
    moved.Notify();
  }
  void UserCloses()
  {
    // Hidden first, so the handler finds the window closed already.
    visible = false;
    closed.Notify();
  }

  SWindowLog& log;
  Core::CEventProvider closed;
  Core::CEventProvider moved;
  bool visible = false;
  Core::C2DPoint position{10, 10};
  int contents = 0;
  std::string title;
};

// The action destroys the window it gets from here. The pointer in last is not cleared then, so it
// may be used only while that window is alive.
class CFakeWindows : public IPluginEditorWindowFactory
{
public:
  IPluginEditorWindow* CreateEditorWindow(GUI::IWidget*) override
  {
    last = new CFakeEditorWindow(log);
    return last;
  }
  SWindowLog log;
  CFakeEditorWindow* last = nullptr;
};

// Counts outermost captures as undo steps: a begin adds one when the depth was 0 and nothing when
// nested.
struct CSkinSteps : Core::ICapture
{
  Core::IEventProvider& GetBeginCaptureEvent() override { return events; }
  Core::IEventProvider& GetEndCaptureEvent() override { return events; }
  bool IsCapturing() const override { return depth > 0; }
  void BeginCapture() override { steps += depth++ == 0 ? 1 : 0; }
  void EndCapture() override { --depth; }
  Core::CEventProvider events;
  int depth = 0;
  int steps = 0;
};

class CEditorWindowTest : public ::testing::Test
{
protected:
  // The maximum is raised to 10000000 before the values are set, so that 9999999 lies inside the
  // range.
  CEditorWindowTest()
  {
    model.AddParam("dsp.sample_rate", 1);
    left.GetWritableInfo().SetMax(1e7);
    top.GetWritableInfo().SetMax(1e7);
    left.SetValue(CLoadAudioPluginAction::kNoPosition);
    top.SetValue(CLoadAudioPluginAction::kNoPosition);
    model.AddProperty("dsp.input_property4").SetValue(CParamsPluginValue(CParamsPluginValue::Infos(2)));
    EXPECT_TRUE(model.Connect(*action));
  }
  ~CEditorWindowTest() override { action->Disconnect(); }
  // Null until the window is first shown and again once the cell is emptied. The cast holds
  // because the fixture's action gets its windows from CFakeWindows.
  CFakeEditorWindow* Window() { return static_cast<CFakeEditorWindow*>(action->GetEditorWindow()); }

  CHostingTestModel model;
  DataModel::Objects::CCaptureParam& alive = model.AddParam("alive", 1);
  DataModel::Objects::CCaptureParam& show = model.AddParam("cell.show");
  DataModel::Objects::CCaptureParam& left = model.AddParam("cell.left");
  DataModel::Objects::CCaptureParam& top = model.AddParam("cell.top");
  CFakeWindows windows;
  CSkinSteps skin;
  // Declared last, so it is destroyed before the factory, the capture and the model it was given
  // or connected to.
  std::unique_ptr<CLoadAudioPluginAction> action{
      dynamic_cast<CLoadAudioPluginAction*>(CLoadAudioPluginActionFactory(&skin, &windows)
                                                .CreateAction(Attributes({{"plugin_property_id", "dsp.input_property4"},
                                                                          {"plugin_show_editor_param_id", "cell.show"},
                                                                          {"plugin_editor_h_position_param_id", "cell.left"},
                                                                          {"plugin_editor_v_position_param_id", "cell.top"},
                                                                          {"display_prefix", "Cell 4: "}})))};
};

TEST_F(CEditorWindowTest, TheShowParameterOpensTheWindowWhereLeftAndTopSay)
{
  EXPECT_EQ(Window(), nullptr);
  show.SetValue(1);
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(Window()->visible);
  EXPECT_EQ(windows.log.centred, 1) << "9999999 centres";
  EXPECT_EQ(Window()->title, "Cell 4: | (Test)");
  left.SetValue(120);
  // Top holds this value already, so left is the one that changes. The count goes from 1 to 2 and
  // not to 3.
  top.SetValue(CLoadAudioPluginAction::kNoPosition);
  EXPECT_EQ(windows.log.centred, 2) << "either coordinate at 9999999 centres";
  // Now both coordinates are real, and the window is placed at 120, 80 instead of centred.
  top.SetValue(80);
  EXPECT_EQ(Window()->position.GetX(), 120);
  EXPECT_EQ(Window()->position.GetY(), 80);
  show.SetValue(0);
  EXPECT_FALSE(Window()->visible);
}

TEST_F(CEditorWindowTest, AUserMoveIsWrittenBackWithoutTheWindowJumping)
{
  show.SetValue(1);
  // Left and top are written one after the other. Were the window to follow each write, it would
  // be set to 300 with the old top in between, so no SetPosition call at all may result.
  const int movesBefore = windows.log.moves;
  Window()->UserMoves(300, 200);
  EXPECT_EQ(left.GetValue(), 300);
  EXPECT_EQ(top.GetValue(), 200);
  EXPECT_EQ(windows.log.moves, movesBefore);
  EXPECT_EQ(Window()->position.GetX(), 300);
}

TEST_F(CEditorWindowTest, ClosingIsOneUndoStepAndReopeningUsesTheStoredPlace)
{
  show.SetValue(1);
  Window()->UserMoves(250, 150);
  // Taken after the move, so that just the steps made by closing are counted.
  const int steps = skin.steps;
  Window()->UserCloses();
  EXPECT_EQ(show.GetValue(), 0);
  EXPECT_EQ(skin.steps, steps + 1);
  // Puts the window somewhere else behind the action's back; reopening at 250, 150 then shows that
  // the place came from the parameters.
  Window()->position = Core::C2DPoint(0, 0);
  show.SetValue(1);
  EXPECT_TRUE(Window()->visible);
  EXPECT_EQ(Window()->position.GetX(), 250);
  EXPECT_EQ(Window()->position.GetY(), 150);
}

TEST_F(CEditorWindowTest, AsleepTheWindowStaysHiddenUntilTheSkinWakes)
{
  // The skin sleeps before the window is asked for. The window is created all the same, but
  // showing and placing it wait until alive returns to 1.
  alive.SetValue(0);
  left.SetValue(40);
  top.SetValue(30);
  show.SetValue(1);
  ASSERT_NE(Window(), nullptr);
  EXPECT_FALSE(Window()->visible);
  EXPECT_EQ(Window()->position.GetX(), 10) << "no position applied while asleep";
  alive.SetValue(1);
  EXPECT_TRUE(Window()->visible);
  EXPECT_EQ(Window()->position.GetX(), 40);
  EXPECT_EQ(Window()->position.GetY(), 30);
}

TEST_F(CEditorWindowTest, EmptyingTheCellClosesTheWindowAndReplacingKeepsIt)
{
  show.SetValue(1);
  CFakeEditorWindow* window = Window();
  const int contents = window->contents;
  // Replacing one plug-in value with another must not close the window: the pointer stays the same
  // and only its content is set anew.
  model.Property("dsp.input_property4").SetValue(CParamsPluginValue(CParamsPluginValue::Infos(3)));
  EXPECT_EQ(Window(), window) << "a new plug-in shows in the same window";
  EXPECT_GT(window->contents, contents);
  EXPECT_TRUE(window->visible);

  // Gives left and top real values, so that their reset to 9999999 can be seen below.
  Window()->UserMoves(70, 60);
  const int steps = skin.steps;
  model.Property("dsp.input_property4").SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(windows.log.destroyed, 1);
  EXPECT_EQ(left.GetValue(), CLoadAudioPluginAction::kNoPosition);
  EXPECT_EQ(top.GetValue(), CLoadAudioPluginAction::kNoPosition);
  EXPECT_EQ(show.GetValue(), 0);
  // Resetting both coordinates and the show parameter falls into a single undo step.
  EXPECT_EQ(skin.steps, steps + 1);
}

// A skin that keeps no place for the window (the product's): a new window
// is centred (over the skin's window), not left at the screen's corner;
// once the user moved it, reopening keeps it there.
TEST_F(CEditorWindowTest, WithoutPositionParametersANewWindowOpensCentredOnceAndThenStaysPut)
{
  auto& otherShow = model.AddParam("other.show");
  model.AddProperty("dsp.input_property5").SetValue(CParamsPluginValue(CParamsPluginValue::Infos(2)));
  // A factory of its own, so its log counts this window alone. It is declared before the action
  // and therefore outlives it.
  CFakeWindows otherWindows;
  std::unique_ptr<CLoadAudioPluginAction> other{dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory(&skin, &otherWindows)
          .CreateAction(Attributes(
              {{"plugin_property_id", "dsp.input_property5"}, {"plugin_show_editor_param_id", "other.show"}})))};
  ASSERT_TRUE(model.Connect(*other));
  otherShow.SetValue(1);
  ASSERT_NE(otherWindows.last, nullptr);
  EXPECT_EQ(otherWindows.log.centred, 1);
  EXPECT_EQ(otherWindows.last->position.GetX(), 500);
  otherWindows.last->UserMoves(70, 60);
  otherWindows.last->UserCloses();
  otherShow.SetValue(1);
  EXPECT_TRUE(otherWindows.last->visible);
  EXPECT_EQ(otherWindows.log.centred, 1) << "centred once";
  // A second window would start at 10, 10, so 70 also shows that closing hid the window and
  // reopening brought the same one back.
  EXPECT_EQ(otherWindows.last->position.GetX(), 70);
  other->Disconnect();
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
