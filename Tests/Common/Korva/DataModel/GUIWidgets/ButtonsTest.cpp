// Action and parameter buttons through the toolkit's routing, the group
// box's nine-piece layout and its gap rule, and the system action button.
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageActionButton.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageGroupBox.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageParamButton.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CGUISysActionButton.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"

#include "HostedWidget.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;
namespace Keys = GUI::Keys;
using Kind = NG::EMouseEventKind;

// An action that logs its runs and whether the button's gesture was open.
struct CLoggedAction
{
  // The action receives the address of command, so command must stay declared before action: it is
  // then constructed first and destroyed last.
  explicit CLoggedAction(const char* name = "Run") : action(&command, false)
  {
    action.GetWritableInfo().SetName(name);
  }
  // Logs a capital R for a run inside an open capture and a small r for one outside it or with no
  // capture set. An expected "R" thus checks the timing as well as the run.
  void OnRun() { log += capture != nullptr && capture->IsCapturing() ? "R" : "r"; }
  // Swapping empties the log, so each check sees only the runs since the one before.
  std::string Take()
  {
    std::string taken;
    taken.swap(log);
    return taken;
  }
  Core::TCommand<CLoggedAction> command{this, &CLoggedAction::OnRun};
  Objects::CAction action;
  Core::IConstCapture* capture = nullptr;
  std::string log;
};

struct CActionButtonRig
{
  // The member order counts: hosted is initialised from button, so button comes first, and the two
  // logged actions are declared ahead of both so that they outlive the hosted widget.
  CActionButtonRig() : button(new CGUIImageActionButton(nullptr, nullptr)), hosted(button)
  {
    for (int state = 0; state < PushableWidget::kStatesCount; ++state)
      button->GetImages().SetImage(state, Solid(C2DSize(20, 20), CColor(0, state * 60, 0)), nullptr);
    // The button takes the size of its 20 x 20 images. This is why (5, 5) in the gestures is over
    // the button and (40, 5) is outside it.
    button->GetImages().SizeToImages();
    left.capture = &button->GetLeftActionControl();
    right.capture = &button->GetRightActionControl();
  }
  CLoggedAction left{"Left"};
  CLoggedAction right{"Right"};
  CGUIImageActionButton* button;
  CHostedWidget hosted;
};

TEST(CGUIImageActionButton, RunsItsActionOnAReleaseOverItInsideTheGesture)
{
  CActionButtonRig rig;
  EXPECT_FALSE(rig.button->IsEnabled()) << "no action";
  rig.button->GetLeftActionControl().Connect(&rig.left.action);
  rig.button->GetRightActionControl().Connect(&rig.right.action);
  EXPECT_TRUE(rig.button->IsEnabled());
  GUI::Testing::CCount begins(rig.button->GetLeftActionControl().GetBeginCaptureEvent());
  GUI::Testing::CCount ends(rig.button->GetLeftActionControl().GetEndCaptureEvent());
  CHostedWidget& h = rig.hosted;

  // Leaving and coming back expects two captures where leaving alone expects one, so the return
  // opens a new one. The right-click rows expect a capture as well, although the counters listen
  // to the left control.
  const struct
  {
    const char* name;
    std::function<void()> gesture;
    const char* leftRuns;
    const char* rightRuns;
    int captures;
  } cases[] = {
      {"click", [&] { h.Move(5, 5), h.Press(5, 5), h.Release(5, 5); }, "R", "", 1},
      {"out and released outside", [&] { h.Press(5, 5), h.Move(40, 5, true), h.Release(40, 5), h.Move(5, 5); }, "", "", 1},
      {"out and back in", [&] { h.Press(5, 5), h.Move(40, 5, true), h.Move(5, 5, true), h.Release(5, 5); }, "R", "", 2},
      {"double click runs twice",
       [&] { h.Press(5, 5), h.Release(5, 5), h.Press(5, 5, 2), h.Release(5, 5, 2); }, "RR", "", 2},
      {"right click", [&] { h.Send(Kind::kButtonDown, 5, 5, NG::ButtonBit(1), 1, 1), h.Send(Kind::kButtonUp, 5, 5, 0, 1, 1); },
       "", "R", 1},
      {"right double click runs once by itself",
       [&] {
         h.Send(Kind::kButtonDown, 5, 5, NG::ButtonBit(1), 1, 2);
         h.Send(Kind::kButtonUp, 5, 5, 0, 1, 2);
       },
       "", "R", 1},
  };
  // The rows run in order on one rig, so each has to leave the button at rest. The row released
  // outside ends by moving the pointer back over the button for the next one.
  for (const auto& c : cases)
  {
    c.gesture();
    EXPECT_EQ(rig.left.Take(), c.leftRuns) << c.name;
    EXPECT_EQ(rig.right.Take(), c.rightRuns) << c.name;
    EXPECT_EQ(begins.Take(), c.captures) << c.name;
    EXPECT_EQ(ends.Take(), c.captures) << c.name;
    EXPECT_NE(rig.button->GetPushableState().GetValue(), PushableWidget::kPushed) << c.name;
  }

  rig.button->GetUserControl().SetExecuteOnMouseDown(true);
  h.Press(5, 5);
  EXPECT_EQ(rig.left.Take(), "R") << "on the press";
  h.Release(5, 5);
  EXPECT_EQ(rig.left.Take(), "") << "not again at the release";

  GUI::IKeyboardTarget& keys = *rig.button->GetKeyboardTarget();
  // Goes back to running on the release, so that the keyboard is tried in the normal mode.
  rig.button->GetUserControl().SetExecuteOnMouseDown(false);
  keys.OnKeyDown(CKey(Keys::kKeyEnter));
  keys.OnKeyUp(CKey(Keys::kKeyEnter));
  EXPECT_EQ(rig.left.Take(), "R");
  // The test does not enable the user control again, yet the last check expects an enabled button:
  // IsEnabled goes by the left action.
  rig.button->GetUserControl().SetEnabled(false);
  EXPECT_FALSE(keys.HandlesKey(CKey(Keys::kKeyEnter)));

  rig.left.action.SetEnabled(false);
  EXPECT_FALSE(rig.button->IsEnabled()) << "follows its left action";
  rig.right.action.SetEnabled(false);
  rig.left.action.SetEnabled(true);
  EXPECT_TRUE(rig.button->IsEnabled()) << "the right action does not count";
}

struct CParamButtonRig
{
  explicit CParamButtonRig(Objects::EParamType type, double min, double max, double defaultValue = 0)
      : param(type, min, max, defaultValue), button(new CGUIImageParamButton(&param.param)), hosted(button)
  {
    for (int state = 0; state < PushableWidget::kStatesCount; ++state)
      button->GetStripGraphics().SetImage(state, Solid(C2DSize(20, 40), CColor(state * 60, 0, 0)), nullptr);
    button->GetStripGraphics().SetImagesCount(2);
    button->GetStripGraphics().SizeToImages();
    // Places the pointer over the button first, because Click calls the mouse target directly and
    // sends no move of its own.
    hosted.Move(5, 5);
  }
  // The modifiers go with the press only; the release carries none. A click with Alt therefore has
  // to be recognised at the press.
  void Click(std::vector<int> modifiers = {})
  {
    button->GetMouseTarget()->OnLeftButtonDown(CMouse({5, 5}, modifiers));
    button->GetMouseTarget()->OnLeftButtonUp(CMouse({5, 5}));
  }
  CRecordedParam param;
  CGUIImageParamButton* button;
  CHostedWidget hosted;
};

TEST(CGUIImageParamButton, StepsToTheNextPositionAndLoops)
{
  CParamButtonRig rig(Objects::kInteger, 0, 3, 2);
  rig.button->GetControl().SetPositionsCount(-1); // the frames set two; the integer's own four count
  std::vector<double> values;
  for (int click = 0; click < 4; ++click)
  {
    rig.Click();
    values.push_back(rig.param.Value());
  }
  // The first click gives 1, so the parameter starts at 0 and not at its default of 2. The fourth
  // click steps from 3, the last position, back to 0.
  EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 0}));
  EXPECT_EQ(rig.param.Take(), "BEBEBEBE");
  rig.button->SetLoop(false);
  rig.param.param.SetValue(3);
  rig.Click();
  EXPECT_EQ(rig.param.Value(), 3) << "stays at the last position";

  rig.param.param.SetValue(0);
  // Throws away what the earlier clicks and SetValue left in the log, so the next check covers the
  // Alt click alone.
  rig.param.Take();
  rig.Click({Keys::kModifierAlt});
  EXPECT_EQ(rig.param.Value(), 2) << "reset to the default, no step";
  EXPECT_EQ(rig.param.Take(), "BE");
  EXPECT_NE(rig.button->GetPushableState().GetValue(), PushableWidget::kPushed);

  rig.hosted.Press(5, 5);
  rig.hosted.Move(40, 5, true);
  rig.hosted.Release(40, 5);
  EXPECT_EQ(rig.param.Value(), 2) << "released outside: no step";
  EXPECT_EQ(rig.param.Take(), "BE");

  GUI::IKeyboardTarget& keys = *rig.button->GetKeyboardTarget();
  keys.OnKeyDown(CKey(Keys::kKeyEnter));
  keys.OnKeyUp(CKey(Keys::kKeyEnter));
  // Looping is still off, but the step from 2 to 3 does not pass the last position and so goes
  // through.
  EXPECT_EQ(rig.param.Value(), 3);
  keys.OnKeyDown(CKey('d'));
  EXPECT_EQ(rig.param.Value(), 2);
}

TEST(CGUIImageParamButton, AContinuousParameterTogglesBetweenItsEnds)
{
  CParamButtonRig rig(Objects::kReal, -1, 1);
  rig.button->GetControl().SetPositionsCount(-1);
  // The positions are the two ends, -1 and 1. From -0.5 the step goes up to 1. The midpoint 0.0
  // counts as the upper position: with looping it wraps to -1, without it stays at the top and
  // gives 1. 0.9 wraps to -1 in the same way.
  const struct
  {
    double start;
    bool loop;
    double after;
  } cases[] = {{-0.5, true, 1}, {0.0, true, -1}, {0.0, false, 1}, {0.9, true, -1}};
  for (const auto& c : cases)
  {
    rig.button->SetLoop(c.loop);
    rig.param.param.SetValue(c.start);
    rig.Click();
    EXPECT_EQ(rig.param.Value(), c.after) << c.start << (c.loop ? " loop" : "");
  }
  rig.button->GetControl().SetPositionsCount(1);
  rig.param.param.SetValue(0.3);
  rig.Click();
  EXPECT_EQ(rig.param.Value(), 0.3) << "one position: nothing written";
}

TEST(CImageGroupBoxGraphics, LaysTheNinePiecesOutAroundTheArea)
{
  CImageGroupBoxGraphics box;
  // Corners 10 x 8, edges 4 thick, centre 6 x 6.
  const C2DSize sizes[9] = {{10, 8}, {6, 4}, {10, 8}, {4, 6}, {6, 6}, {4, 6}, {10, 8}, {6, 4}, {10, 8}};
  for (int piece = 0; piece < 9; ++piece)
    box.SetPieceImage(piece, Solid(sizes[piece], CColor(piece * 25, 0, 0)), nullptr);
  // The edges fill what the corners leave: 100 - 10 - 10 = 80 wide and 50 - 8 - 8 = 34 high. The
  // centre reaches to the edges' thickness instead, 100 - 4 - 4 = 92 by 50 - 4 - 4 = 42 from (4,
  // 4), and so overlaps the corners.
  box.SetSize(C2DSize(100, 50));
  const struct
  {
    Core::C2DPoint position;
    C2DSize size;
  } expected[9] = {{{0, 0}, {10, 8}},  {{10, 0}, {80, 4}},  {{90, 0}, {10, 8}}, {{0, 8}, {4, 34}}, {{4, 4}, {92, 42}},
                   {{96, 8}, {4, 34}}, {{0, 42}, {10, 8}}, {{10, 46}, {80, 4}}, {{90, 42}, {10, 8}}};
  for (int piece = 0; piece < 9; ++piece)
  {
    EXPECT_EQ(box.GetPiecePosition(piece), expected[piece].position) << piece;
    EXPECT_EQ(box.GetPieceSize(piece), expected[piece].size) << piece;
  }
  // Two corners of 10 need 20, so the top edge would come to 15 - 20 = -5 and is held at 0.
  box.SetSize(C2DSize(15, 50));
  EXPECT_EQ(box.GetPieceSize(1).width, 0) << "narrower than its corners: never negative";
}

TEST(CImageGroupBoxGraphics, HasGapsWhereThePiecesWithImagesLeaveHoles)
{
  // Pieces are numbered row by row from 0. Only rows and columns that hold an image count, and
  // each crossing of them must be filled. "012" uses one row and fills it. In "0124" piece 4
  // brings in the middle row, where 3 and 5 are missing. "13457" uses every row and column but
  // lacks the corners. No image at all counts as a gap.
  const struct
  {
    const char* name;
    const char* filled; // one digit per piece with an image
    bool gaps;
  } cases[] = {
      {"nothing", "", true},
      {"all nine", "012345678", false},
      {"all but the centre", "01235678", true},
      {"the centre alone", "4", false},
      {"the top row alone", "012", false},
      {"the left column alone", "036", false},
      {"a corner alone", "0", false},
      {"top row and one middle piece", "0124", true},
      {"the middle row and column", "13457", true},
  };
  for (const auto& c : cases)
  {
    CImageGroupBoxGraphics box;
    for (const char* digit = c.filled; *digit != 0; ++digit)
      box.SetPieceImage(*digit - '0', Solid(C2DSize(4, 4), CColor(1, 2, 3)), nullptr);
    box.SetSize(C2DSize(30, 30));
    EXPECT_EQ(box.HasGaps(), c.gaps) << c.name;
    EXPECT_EQ(box.IsTransparent(), c.gaps) << c.name;
  }
}

TEST(CGUISysActionButton, RunsAnEnabledActionInOneCaptureAndTakesItsName)
{
  // Declared before the button, so the action is still alive when the button connected to it is
  // destroyed.
  CLoggedAction action("Save preset");
  CGUISysActionButton button(nullptr);
  action.capture = &button.GetActionControl();
  button.Click();
  EXPECT_EQ(action.Take(), "") << "no action";
  button.GetActionControl().Connect(&action.action);
  EXPECT_STREQ(button.GetText(), "Save preset");
  EXPECT_TRUE(button.IsEnabled());
  button.Click();
  EXPECT_EQ(action.Take(), "R");
  action.action.SetEnabled(false);
  EXPECT_FALSE(button.IsEnabled());
  // Click is called directly, with no mouse routing to filter it, so the button itself has to
  // refuse a disabled action.
  button.Click();
  EXPECT_EQ(action.Take(), "");
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets
