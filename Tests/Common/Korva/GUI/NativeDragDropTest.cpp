// The native half of drag and drop over the off-screen back end: the
// operation masks both ways, the drag threshold, the formats a view takes
// and the drop callbacks reaching the targets.
#include "DragDropTestSupport.h"
#include "Korva/GUI/Native/CWidget.h"
#include "LightWidgetTestSupport.h"
#include "OffscreenWidgets.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Platform/AppKit/CPasteboard.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace {
using namespace Korva::GUI;
namespace NG = Korva::Platform::NativeGUI;
namespace DO = Korva::GUI::DragOperations;
using Korva::Core::C2DSize;
using Korva::GUI::Testing::CTextSource;
using Korva::GUI::Testing::CTextTarget;
using Korva::Platform::CPasteboard;

TEST(DragOperationMasks, MapBothWaysAsThePlatformShowsThem)
{
  // One framework mask with its two native readings: source is the full set of bits offered,
  // answer the one operation shown. Move is offered as both 16 and 32, which makes 48, so copy and
  // move give 1 + 48 = 49. All three together also set 4: 1 + 2 + 48 + 4 = 55. The unknown bit 8
  // maps to nothing.
  struct SCase
  {
    int framework;
    uint32_t source;
    uint32_t answer;
  };
  // Allowed operations as offered, and a receiver's answer as shown: only
  // single operations are shown; copy and move together show nothing.
  const SCase cases[] = {
      {0, 0, 0},       {kDragCopy, 1, 1}, {kDragMove, 48, 16}, {kDragLink, 2, 2}, {kDragCopy | kDragMove, 49, 0},
      {kDragCopy | kDragMove | kDragLink, 55, 0}, {8, 0, 0},
  };
  for (const SCase& c : cases)
  {
    EXPECT_EQ(DO::SourceMaskToNative(c.framework), c.source) << c.framework;
    EXPECT_EQ(DO::AnswerToNative(c.framework), c.answer) << c.framework;
  }
  // The way back depends on the moment. While offered, 4 alone reads as all three operations, and
  // 48 as move. At the end of a session just a single operation counts, so 4 and 48 both read as
  // none, while 16 or 32 alone is a move.
  struct SNative
  {
    uint32_t native;
    int offered;
    int ended;
  };
  const SNative natives[] = {
      {1, kDragCopy, kDragCopy}, {2, kDragLink, kDragLink}, {16, kDragMove, kDragMove}, {32, kDragMove, kDragMove},
      {4, kDragCopy | kDragMove | kDragLink, 0}, {8, 0, 0}, {48, kDragMove, 0}, {0, 0, 0},
  };
  for (const SNative& n : natives)
  {
    EXPECT_EQ(DO::OfferedToFramework(n.native), n.offered) << n.native;
    EXPECT_EQ(DO::EndedToFramework(n.native), n.ended) << n.native;
  }
}

TEST(DragOperationMasks, ARestrictedOfferReadsAsItsModifier)
{
  // The event has no modifier state of its own here: it is read from the offer. An offer cut down
  // to 1 reads as alt, to 4 as cmd and to 2 as ctrl, while the full 55 reads as no modifier. Index
  // 1 is down for none of them.
  const struct
  {
    uint32_t offered;
    bool alt, cmd, ctrl;
  } cases[] = {{1, true, false, false}, {4, false, true, false}, {2, false, false, true}, {55, false, false, false}};
  for (const auto& c : cases)
  {
    const CDropMouseEvent event(Korva::Core::C2DPoint(), c.offered);
    EXPECT_EQ(event.IsModifierDown(0), c.alt) << c.offered;
    EXPECT_EQ(event.IsModifierDown(1), false);
    EXPECT_EQ(event.IsModifierDown(2), c.cmd) << c.offered;
    EXPECT_EQ(event.IsModifierDown(3), c.ctrl) << c.offered;
    EXPECT_FALSE(event.IsAnyButtonDown());
  }
}

// A widget that is nothing but a native view of 100 by 80, enough to receive mouse events and
// drops. View casts unchecked to the off-screen view and dereferences it, so the widget must have
// been created in a parent first.
class CPlainWidget : public CWidget
{
public:
  CPlainWidget() { SetSize(C2DSize(100, 80)); }
  NG::COffscreenView& View() { return *static_cast<NG::COffscreenView*>(GetNativeView()); }

protected:
  bool CreateNative(IWidget& parent) override { return CreateNativeView(parent); }
};

// Puts a plain widget into a parent before each test. A failed ASSERT in SetUp keeps the test body
// from running, so the tests can use the native view without checking it.
class NativeDragDrop : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_parent.Create(nullptr));
    m_parent.SetSize(C2DSize(300, 200));
    ASSERT_TRUE(m_widget.CreateIn(m_parent));
  }
  // Press and DragTo belong together: the press sets the point the drag distance is measured from,
  // and the moves carry the same button as still held.
  void Press(int x, int y)
  {
    m_widget.View().DispatchMouse(Testing::MouseAt(NG::EMouseEventKind::kButtonDown, x, y, NG::ButtonBit(0)));
  }
  void DragTo(int x, int y)
  {
    m_widget.View().DispatchMouse(Testing::MouseAt(NG::EMouseEventKind::kMove, x, y, NG::ButtonBit(0)));
  }
  // The info carries the bare pasteboard pointer, so the pasteboard has to stay alive until the
  // drop callback given this info has returned.
  static NG::SDragInfo Drag(int x, int y, uint32_t offered, CPasteboard* pasteboard)
  {
    NG::SDragInfo info;
    info.position = {x, y};
    info.offered = offered;
    info.pasteboard = pasteboard;
    return info;
  }
  // The caller receives the reference from Create and must Release it. The clipboard is needed
  // just to write the text, and the pasteboard outlives it.
  static CPasteboard* TextPasteboard(const char* text)
  {
    CPasteboard* pasteboard = CPasteboard::Create();
    Korva::System::CClipboard clipboard(pasteboard);
    Korva::System::SetClipboardText(clipboard, text);
    return pasteboard;
  }
  NG::INativeDropClient& Drops() { return *m_widget.GetNativeDropClient(); }

  // Declared before the widget, so the widget is destroyed first, while its parent still exists.
  Testing::CTestWidget m_parent;
  CPlainWidget m_widget;
};

TEST_F(NativeDragDrop, ADragStartsThreePointsFromThePressWithTheSourcesDataAndMask)
{
  CTextSource source("dragged", kDragCopy | kDragMove | kDragLink);
  m_widget.AddDragSource(&source);
  Press(10, 10);
  // The distance is taken from the press at 10, 10. Here it is 2 across and 2 up, too little,
  // while the next move is 3 down and starts the drag.
  DragTo(12, 8);
  EXPECT_FALSE(m_widget.View().IsDragging()) << "2 points in both directions start nothing";
  DragTo(10, 13);
  ASSERT_TRUE(m_widget.View().IsDragging());
  EXPECT_FALSE(m_widget.IsMouseDown()) << "the platform's drag has the pointer";
  const NG::SDragRequest& request = m_widget.View().GetDragRequest();
  EXPECT_EQ(request.allowed, 55u);
  const CPasteboard::CData data = request.pasteboard->GetData(Korva::System::GetTextClipboardFormat());
  ASSERT_TRUE(data);
  EXPECT_EQ(std::string(data->begin(), data->end()), "dragged");
  EXPECT_TRUE(source.IsDragging());
  EXPECT_EQ(request.image, nullptr) << "a source without a picture drags none";
  // Ending with 0 means that no operation took place: the source hears of the end but is not told
  // to remove its item.
  m_widget.View().EndDragSession(0);
  EXPECT_EQ(source.log, (std::vector<std::string>{"end:0"}));
}

TEST_F(NativeDragDrop, TheSessionsEndReachesTheSourceMappedAndOnlyAMoveRemovesTheItem)
{
  // The end is mapped to the framework's value before the source hears it: 16 arrives as 2, a
  // move, and is followed by "moved"; 1 arrives as 1, a copy; 4 names no single operation and
  // arrives as 0.
  const struct
  {
    uint32_t ended;
    std::vector<std::string> log;
  } cases[] = {
      {16, {"end:2", "moved"}}, {1, {"end:1"}}, {4, {"end:0"}}, {0, {"end:0"}},
  };
  for (const auto& c : cases)
  {
    CTextSource source("x", kDragMove | kDragCopy);
    m_widget.AddDragSource(&source);
    Press(10, 10);
    DragTo(20, 10);
    ASSERT_TRUE(m_widget.View().IsDragging());
    EXPECT_EQ(m_widget.View().GetDragRequest().allowed, 49u);
    m_widget.View().EndDragSession(c.ended);
    EXPECT_EQ(source.log, c.log) << c.ended;
    EXPECT_FALSE(source.IsDragging());
    // The source lives for one round of the loop, so it must be taken off the widget before it is
    // destroyed.
    m_widget.RemoveDragSource(&source);
  }
}

TEST_F(NativeDragDrop, ASourceRemovedDuringTheDragIsNotToldOfItsEnd)
{
  auto source = std::make_unique<CTextSource>("x", kDragCopy);
  m_widget.AddDragSource(source.get());
  Press(10, 10);
  DragTo(20, 10);
  ASSERT_TRUE(m_widget.View().IsDragging());
  m_widget.RemoveDragSource(source.get());
  source.reset();
  // The source is already freed, so a pointer kept by the widget from the start of the drag would
  // be used after its end here. There is nothing to expect beyond getting through the call.
  m_widget.View().EndDragSession(1);
}

TEST_F(NativeDragDrop, ASourceThatRefusesOrIsMissedStartsNothing)
{
  CTextSource refusing("x", 0);
  m_widget.AddDragSource(&refusing);
  Press(10, 10);
  // 20 points each way is far beyond the threshold, so the distance cannot be what holds the drag
  // back: first it is the empty mask, then the disabled source.
  DragTo(30, 30);
  EXPECT_FALSE(m_widget.View().IsDragging());
  m_widget.RemoveDragSource(&refusing);
  CTextSource disabled("x", kDragCopy);
  disabled.SetEnabled(false);
  m_widget.AddDragSource(&disabled);
  Press(10, 10);
  DragTo(30, 30);
  EXPECT_FALSE(m_widget.View().IsDragging());
}

TEST_F(NativeDragDrop, TheViewTakesTheFormatsOfItsTargetsWhileOneOfThemIsLeft)
{
  CTextTarget first(kDragCopy);
  CTextTarget second(kDragMove);
  m_widget.AddDropTarget(&first);
  m_widget.AddDropTarget(&second);
  // Both targets take the same format, which is listed once. Removing the first must not withdraw
  // it, because the second still needs it.
  const std::vector<std::string> text{Korva::System::GetTextClipboardFormat()};
  EXPECT_EQ(m_widget.View().GetDropTypes(), text);
  m_widget.RemoveDropTarget(&first);
  EXPECT_EQ(m_widget.View().GetDropTypes(), text);
  m_widget.RemoveDropTarget(&second);
  EXPECT_TRUE(m_widget.View().GetDropTypes().empty());
}

// A copy-only receiver answers copy during the drag and at the drop, even
// when the source offers move first: the source then keeps its item.
TEST_F(NativeDragDrop, TheDropAnswersTheOperationTheDragShowedTheReceiver)
{
  // The offer 49 is copy and move. A copy receiver gets 1, one that takes both gets the move, 16,
  // and a link receiver gets 0 because no link is offered.
  const struct
  {
    int receives;
    uint32_t offered;
    uint32_t shown;
    uint32_t performed;
  } cases[] = {
      {kDragCopy, 49, 1, 1}, {kDragMove | kDragCopy, 49, 16, 16}, {kDragLink, 49, 0, 0}, {kDragCopy, 1, 1, 1},
  };
  for (const auto& c : cases)
  {
    CTextTarget target(c.receives);
    m_widget.AddDropTarget(&target);
    CPasteboard* pasteboard = TextPasteboard("dropped");
    NG::INativeView& view = *m_widget.GetNativeView();
    EXPECT_EQ(Drops().OnNativeDragEntered(view, Drag(5, 5, c.offered, pasteboard)), c.shown) << c.receives;
    EXPECT_EQ(Drops().OnNativeDragUpdated(view, Drag(6, 5, c.offered, pasteboard)), c.shown) << c.receives;
    EXPECT_EQ(target.IsHovering(), c.shown != 0);
    // The platform's order is enter, update, prepare, perform. A refused prepare means no perform,
    // which only the row that expects 0 may reach.
    if (Drops().OnNativeDragPrepare(view, Drag(6, 5, c.offered, pasteboard)))
      EXPECT_EQ(Drops().OnNativeDragPerform(view, Drag(6, 5, c.offered, pasteboard)), c.performed) << c.receives;
    else
      EXPECT_EQ(c.performed, 0u);
    EXPECT_EQ(target.receiver.received.size(), c.performed != 0 ? 1u : 0u);
    EXPECT_FALSE(target.IsHovering());
    pasteboard->Release();
    m_widget.RemoveDropTarget(&target);
  }
}

TEST_F(NativeDragDrop, ATargetLeftOrMissedIsToldToLeave)
{
  CTextTarget target(kDragCopy);
  m_widget.AddDropTarget(&target);
  CPasteboard* pasteboard = TextPasteboard("t");
  NG::INativeView& view = *m_widget.GetNativeView();
  EXPECT_EQ(Drops().OnNativeDragEntered(view, Drag(5, 5, 1, pasteboard)), 1u);
  EXPECT_TRUE(target.IsHovering());
  Drops().OnNativeDragExited(view, Drag(5, 5, 1, pasteboard));
  EXPECT_FALSE(target.IsHovering());
  target.SetEnabled(false);
  EXPECT_EQ(Drops().OnNativeDragEntered(view, Drag(5, 5, 1, pasteboard)), 0u);
  // Perform is called here without a prepare, so the disabled target must be passed over at the
  // drop itself and not just while hovering.
  EXPECT_EQ(Drops().OnNativeDragPerform(view, Drag(5, 5, 1, pasteboard)), 0u);
  EXPECT_TRUE(target.receiver.received.empty());
  pasteboard->Release();
}
TEST_F(NativeDragDrop, TheSourcesPictureFollowsThePointerFromWhereItWasPressed)
{
  CTextSource source("x", kDragCopy);
  Testing::CDragPicture picture;
  source.SetDragImage(&picture);
  m_widget.AddDragSource(&source);
  Press(25, 12);
  DragTo(35, 12);
  // The drag starts at 35, 12, but the offset expected below is counted from the press at 25, 12.
  // Counting from the current pointer would give -35 and make the picture jump.
  ASSERT_TRUE(m_widget.View().IsDragging());
  const NG::SDragRequest& request = m_widget.View().GetDragRequest();
  ASSERT_NE(request.image, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(request.image), 40);
  EXPECT_EQ(cairo_image_surface_get_height(request.image), 20);
  // The picture's corner (0, 0) sat 25, 12 from the press.
  EXPECT_EQ(request.imageOffset, (NG::SPoint{-25, -12}));
  // In cairo's ARGB32 format a pixel is one 32-bit value with alpha in the top byte, so this
  // checks that the picture's first pixel was painted opaque.
  const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(request.image));
  EXPECT_EQ(pixels[0] & 0xFF000000u, 0xFF000000u);
  m_widget.View().EndDragSession(1);
  EXPECT_EQ(source.log, (std::vector<std::string>{"end:1"}));
}
} // namespace
