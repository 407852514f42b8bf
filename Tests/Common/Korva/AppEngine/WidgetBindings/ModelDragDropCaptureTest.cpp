// Drags and drops as user gestures, with fake events: every begin of a
// capture is paired with an end, and a finished move puts the dragged
// parameter back to its default.
#include "WidgetInputTestSupport.h"

#include "Korva/AppEngine/WidgetBindings/CModelDragSourceCapture.h"
#include "Korva/AppEngine/WidgetBindings/CModelDropTargetCapture.h"
#include "Korva/Containers/TStdConstValueIterator.h"
#include "Korva/Core/Values/CEnable.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/System/Clipboard/IClipboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Korva::AppEngine {
namespace {
using Testing::CCountCommand;
using Testing::CFakeMouseEvent;

// A clipboard that offers no format and no data, so whether a drop is accepted rests on the
// receiver's answer alone.
class CNoClipboard : public System::IClipboard
{
public:
  bool Clear() override { return true; }
  bool SetData(const void*, int, const char*) override { return true; }
  bool IsFormatAvailable(const char*) override { return false; }
  int GetChangeCount() override { return 0; }
  Core::IConstBuffer* GetData(const char*) override { return nullptr; }
  GUI::CFormatsIterator* CreateFormatsIterator() override { return nullptr; }
};

class CReceiver : public GUI::IClipboardDataReceiver
{
public:
  explicit CReceiver(bool accepts) : m_accepts(accepts) {}
  GUI::CFormatsIterator* CreateFormatsIterator() override
  {
    return new Containers::TStdConstValueIterator<const char*, std::vector<const char*>>(&m_formats);
  }
  bool CanReceive(System::IClipboard&) override { return m_accepts; }
  bool Receive(System::IClipboard&) override { return true; }

private:
  std::vector<const char*> m_formats{"model::param"};
  bool m_accepts;
};

// Counts the capture's begins and ends.
struct SCaptureCounts
{
  // The counters are themselves the listeners, so a capture that began before this point isn't
  // counted.
  explicit SCaptureCounts(Core::ICapture& capture)
  {
    capture.GetBeginCaptureEvent().AddListener(begins);
    capture.GetEndCaptureEvent().AddListener(ends);
  }
  CCountCommand begins;
  CCountCommand ends;
};

TEST(ModelDragDropCapture, ADragIsOneGestureAndAMoveResetsTheParameter)
{
  DataModel::Objects::CCaptureParam param;
  param.GetWritableInfo().SetMax(1.0);
  param.GetWritableInfo().SetDefault(0.25);
  // Value, default and maximum all differ, so a reset shows as 0.75 falling to 0.25.
  param.SetValue(0.75);
  const DataModel::CDynamicObjectBuilder builder;
  const std::unique_ptr<Runtime::IDynamicObject> object(builder.CreateForParam(param, false));
  Core::CEnable model;
  CCountCommand modelToggles;
  model.GetEnabledChangedEvent().AddListener(modelToggles);
  SCaptureCounts paramCaptures(param);

  CModelDragSourceCapture source;
  SCaptureCounts gestures(source);
  CModelDragSourceCapture::CMoveCleanup cleanup(*object, &model);
  // The cleanup runs only as a move listener of the source; without this registration a finished
  // move would leave the parameter at 0.75.
  source.AddMoveListener(&cleanup);
  const CFakeMouseEvent press(1, 1, 1);

  EXPECT_NE(source.BeginDrag(Core::C2DPoint(1, 1), press), 0);
  EXPECT_TRUE(source.IsCapturing());
  source.EndDrag(GUI::kDragCopy);
  EXPECT_FALSE(source.IsCapturing());
  EXPECT_EQ(param.GetValue(), 0.75) << "a copy leaves the source as it was";

  source.BeginDrag(Core::C2DPoint(1, 1), press);
  source.EndDrag(GUI::kDragMove);
  EXPECT_EQ(param.GetValue(), 0.25) << "a move takes the value away";
  EXPECT_EQ(gestures.begins.count, 2);
  EXPECT_EQ(gestures.ends.count, 2);
  // Two drags have ended by now but only the move reset the parameter, so the parameter's own
  // count is 1 while the source's is 2.
  EXPECT_EQ(paramCaptures.begins.count, 1) << "the reset is a gesture of the parameter";
  EXPECT_EQ(paramCaptures.ends.count, 1);
  EXPECT_EQ(modelToggles.count, 2) << "disabled for the reset, then enabled again";
  EXPECT_TRUE(model.IsEnabled());

  // With nothing allowed BeginDrag answers 0 and no EndDrag follows. The begins are compared with
  // the ends rather than with a number, so the check holds whether such a drag opens and closes a
  // gesture or opens none.
  source.SetAllowedOperations(0);
  EXPECT_EQ(source.BeginDrag(Core::C2DPoint(1, 1), press), 0);
  EXPECT_FALSE(source.IsCapturing()) << "a drag that allows nothing ends its gesture at once";
  EXPECT_EQ(gestures.begins.count, gestures.ends.count);
}

TEST(ModelDragDropCapture, EveryWayOfADropEndsItsGesture)
{
  CNoClipboard clipboard;
  const CFakeMouseEvent over(3, 3, 1);
  struct SCase
  {
    const char* what;
    bool accepts;
    bool leaves;
  };
  const SCase cases[] = {{"dropped", true, false}, {"left", true, true}, {"refused", false, false}};
  for (const SCase& c : cases)
  {
    // Target, receiver and counters are new for each case, so the counts of 1 below stand for one
    // gesture and don't add up over the loop.
    CModelDropTargetCapture target;
    CReceiver receiver(c.accepts);
    target.AddReceiver(&receiver, GUI::kDragCopy | GUI::kDragMove);
    SCaptureCounts gestures(target);
    target.DragEnter(clipboard, over, GUI::kDragCopy | GUI::kDragMove);
    // Entering starts the gesture even when the receiver will refuse, so this holds in all three
    // cases.
    EXPECT_TRUE(target.IsCapturing()) << c.what;
    // Three ways out: leaving, dropping, or a PrepareForDrop that answers 0. After a 0 no Drop
    // follows, so PrepareForDrop has to end the gesture itself or the count of ends would stay at
    // 0.
    if (c.leaves)
      target.DragLeave(clipboard, over, GUI::kDragCopy);
    else if (target.PrepareForDrop(clipboard, over, GUI::kDragCopy | GUI::kDragMove) != 0)
    {
      // Copy and move are both offered and both in the receiver's mask; the drop settles on move.
      EXPECT_EQ(target.Drop(clipboard, over, GUI::kDragCopy | GUI::kDragMove), GUI::kDragMove) << c.what;
    }
    EXPECT_FALSE(target.IsCapturing()) << c.what;
    EXPECT_EQ(gestures.begins.count, 1) << c.what;
    EXPECT_EQ(gestures.ends.count, 1) << c.what;
  }
}
} // namespace
} // namespace Korva::AppEngine
