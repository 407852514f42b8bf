/*
 * Wraps getter and setter pairs of a plain object as captured values and checks what reaches the
 * object, what comes back and which events fire. Numbers enter as double and are converted to the
 * member's type. A wrapper given an event and a capture by its owner uses those and leaves
 * notifying to the owner. CCaptureText, which holds its text itself, is checked for the same
 * notify-on-set rule.
 */
#include "Korva/DataModel/Capture/CCaptureText.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"

#include "Common/Korva/DataModel/DataModelTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace Korva::DataModel {
namespace {
using Objects::CParamInfo;
using Objects::CStringInfo;
using Objects::IConstParamInfo;
using Objects::IConstStringInfo;
using Testing::CEventCounter;

enum class EMode
{
  kA = 0,
  kB = 1,
  kC = 2,
};

// The wrapped object. Only SetVisible and SetCount raise sets, so it tells how often a wrapper
// really called a setter, even when the value stayed the same.
struct CWidget
{
  bool visible = false;
  int count = 0;
  long long big = 0;
  float opacity = 0;
  EMode mode = EMode::kA;
  std::string title;
  int sets = 0;

  bool IsVisible() const { return visible; }
  void SetVisible(bool value) { visible = value, ++sets; }
  int GetCount() { return count; } // a non-const getter
  void SetCount(int value) { count = value, ++sets; }
  long long GetBig() const { return big; }
  void SetBig(long long value) { big = value; }
  float GetOpacity() const { return opacity; }
  void SetOpacity(float value) { opacity = value; }
  EMode GetMode() const { return mode; }
  void SetMode(int value) { mode = static_cast<EMode>(value); }
  const char* GetTitle() const { return title.c_str(); }
  void SetTitle(const char* value) { title = value; }
};

TEST(CaptureValueWrappers, ConvertClampAndNotify)
{
  CWidget widget;
  TCaptureValueWrapper<CWidget, IConstParamInfo, CParamInfo, bool, bool> visible(&widget, &CWidget::IsVisible,
                                                                                 &CWidget::SetVisible);
  CEventCounter changed(visible.GetValueChangedEvent());
  // A bool member becomes true for a non-zero number, so 0.4 is not rounded or cut to 0 first.
  visible.SetValue(0.4);
  EXPECT_TRUE(widget.visible);
  EXPECT_EQ(visible.GetValue(), 1.0);
  visible.SetValue(0.0);
  visible.SetValue(0.0); // no comparison: the setter runs and the event fires again
  EXPECT_FALSE(widget.visible);
  // NaN compares unequal to zero and so counts as true.
  visible.SetValue(NAN);
  EXPECT_TRUE(widget.visible);
  EXPECT_EQ(widget.sets, 4);
  EXPECT_EQ(changed.Count(), 4);

  TCaptureValueWrapper<CWidget, IConstParamInfo, CParamInfo, int, int> count(&widget, &CWidget::GetCount,
                                                                             &CWidget::SetCount);
  // Numbers are truncated toward zero, so 2.7 gives 2 and -2.7 gives -2. Those beyond int stop at
  // its limits and NaN becomes 0; a bare cast of such doubles would be undefined behaviour.
  struct
  {
    double value;
    int member;
  } counts[] = {{2.7, 2}, {-2.7, -2}, {1e12, INT_MAX}, {-1e12, INT_MIN}, {NAN, 0}, {INFINITY, INT_MAX}};
  for (const auto& c : counts)
  {
    count.SetValue(c.value);
    EXPECT_EQ(widget.count, c.member) << c.value;
  }
  count.GetWritableInfo().CopyFrom(
      static_cast<const IConstParamInfo&>(CParamInfo(Objects::kInteger, "count", nullptr, nullptr, nullptr, 0, 10, 3)));
  count.SetValue(50); // SetValue never clamps
  EXPECT_EQ(widget.count, 50);
  count.SetValueFromText("50"); // text does
  EXPECT_EQ(widget.count, 10);

  TCaptureValueWrapper<CWidget, IConstParamInfo, CParamInfo, long long, long long> big(&widget, &CWidget::GetBig,
                                                                                       &CWidget::SetBig);
  big.SetValue(1e30);
  EXPECT_EQ(widget.big, LLONG_MAX);
  TCaptureValueWrapper<CWidget, IConstParamInfo, CParamInfo, float, float> opacity(&widget, &CWidget::GetOpacity,
                                                                                   &CWidget::SetOpacity);
  // 0.1 is narrowed to the nearest float, which is what 0.1f is, so the exact comparison holds.
  opacity.SetValue(0.1);
  EXPECT_EQ(widget.opacity, 0.1f);
  TCaptureValueWrapper<CWidget, IConstParamInfo, CParamInfo, EMode, int> mode(&widget, &CWidget::GetMode,
                                                                              &CWidget::SetMode);
  // 2.2 is cut to 2 before the int setter turns it into kC.
  mode.SetValue(2.2);
  EXPECT_EQ(widget.mode, EMode::kC);
  EXPECT_EQ(mode.GetValue(), 2.0);
}

TEST(CaptureValueWrappers, NullOwnerGivenEventsAndStrings)
{
  // With no owner there is nothing to read, so the info's default of 7 answers. SetValue has
  // nowhere to store 3, yet it still fires the event once.
  TCaptureValueWrapper<CWidget, IConstParamInfo, CParamInfo, int, int> orphan(nullptr, &CWidget::GetCount,
                                                                              &CWidget::SetCount);
  orphan.GetWritableInfo().SetDefault(7);
  CEventCounter orphanChanged(orphan.GetValueChangedEvent());
  EXPECT_EQ(orphan.GetValue(), 7);
  orphan.SetValue(3);
  EXPECT_EQ(orphan.GetValue(), 7);
  EXPECT_EQ(orphanChanged.Count(), 1);

  CWidget widget;
  Core::CEventProvider ownersEvent;
  Core::CCapture ownersCapture;
  TCaptureValueWrapper<CWidget, IConstStringInfo, CStringInfo, const char*, const char*> title(
      &widget, &CWidget::GetTitle, &CWidget::SetTitle, &ownersEvent, &ownersCapture);
  CEventCounter changed(title.GetValueChangedEvent());
  title.SetValue("Mix");
  EXPECT_EQ(changed.Count(), 0); // the given event is its owner's business
  title.SetValueFromText("");
  EXPECT_EQ(widget.title, "");
  title.SetValueFromText("Dry");
  const std::unique_ptr<char[]> text(title.GetValueAsText());
  EXPECT_STREQ(text.get(), "Dry");
  // The gesture is opened on the given capture, so the owner's object and the wrapper both report
  // it.
  title.BeginCapture();
  EXPECT_TRUE(ownersCapture.IsCapturing());
  EXPECT_TRUE(title.IsCapturing());

  const TConstCaptureValueWrapper<CWidget, IConstParamInfo, CParamInfo, bool> readOnly(&widget, &CWidget::IsVisible);
  EXPECT_EQ(readOnly.GetValue(), 0.0);
}

TEST(CCaptureText, NotifiesEverySetAndCapturesOnce)
{
  CCaptureText text(nullptr);
  EXPECT_STREQ(text.GetValue(), "");
  CEventCounter changed(text.GetValueChangedEvent());
  // Null is stored as the empty string and still counts as a set: with the two equal "a" calls
  // that makes three events.
  text.SetValue(nullptr);
  EXPECT_STREQ(text.GetValue(), "");
  text.SetValue("a");
  text.SetValue("a");
  EXPECT_EQ(changed.Count(), 3);
  CEventCounter begin(text.GetBeginCaptureEvent());
  CEventCounter end(text.GetEndCaptureEvent());
  // An end without a begin fires nothing. The repeated begin and the repeated end that follow add
  // no events either.
  text.EndCapture();
  text.BeginCapture();
  text.BeginCapture();
  text.EndCapture();
  text.EndCapture();
  EXPECT_EQ(begin.Count(), 1);
  EXPECT_EQ(end.Count(), 1);
}
} // namespace
} // namespace Korva::DataModel
