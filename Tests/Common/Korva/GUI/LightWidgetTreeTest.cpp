// The light widget's tree, placement, invalidation and state, hosted in a
// system widget over the off-screen back end where a host matters.
#include "Korva/GUI/DragDropInterfaces.h"
#include "Korva/GUI/FormatNamesIterator.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "LightWidgetTestSupport.h"
#include "OffscreenWidgets.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Korva::GUI {
namespace {
using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Testing::CCount;
using Testing::CTestLight;
using Testing::CTestLightHost;
namespace NG = Platform::NativeGUI;

// A hosted tree with a view in no window: root 100 x 80 at (0, 0).
class HostedTree : public ::testing::Test
{
protected:
  // The host lies in a key window, so that focus requests reach the widgets.
  HostedTree()
      : window(NG::GetNativeGUI().CreateWindow({0, 0, 200, 200}, 0)),
        host(new CTestLight(C2DPoint(0, 0), C2DSize(100, 80)))
  {
    host.Create(&window->GetContentView());
    window->Show(true);
    window->MakeKey();
    // The cast holds because the initialiser above built the host around a CTestLight.
    root = &static_cast<CTestLight&>(host.Root());
  }
  ~HostedTree() override { window->Close(); }

  CTestLight* Add(ILightWidget& parent, C2DPoint position, C2DSize size)
  {
    auto* child = new CTestLight(position, size);
    // The parent owns the child from here on, so the returned pointer is dead once
    // RemoveAllChildren has run.
    parent.InsertChild(child, true, nullptr);
    return child;
  }
  // Taking the rectangles also empties the record. Tests call this once and drop the result, so
  // that the repaints caused by building the tree do not count.
  std::vector<NG::SRect> Invalidated() { return host.View()->TakeInvalidations(); }

  NG::INativeWindow* window;
  CTestLightHost host;
  CTestLight* root = nullptr;
};

// Each case builds root > parent > child and invalidates the child; the host
// sees what is left after the clipping up the tree.
TEST_F(HostedTree, InvalidationsAreClippedUpTheTree)
{
  struct Case
  {
    const char* name;
    C2DPoint parentAt;
    C2DSize parentSize;
    C2DPoint childAt;
    C2DSize childSize;
    bool parentVisible;
    bool childVisible;
    std::vector<NG::SRect> expected;
  };
  // Expected areas are in the root's coordinates. In the third case the child covers (15, 12) to
  // (35, 32); the parent starts at (20, 20), which leaves 15 x 12. In the fourth, 50 x 50 at (70,
  // 60) is cut by the 100 x 80 root to 30 x 20.
  const Case cases[] = {
      {"inside", {10, 10}, {60, 60}, {5, 5}, {20, 10}, true, true, {{15, 15, 20, 10}}},
      {"cut by the parent", {0, 0}, {40, 40}, {10, 10}, {50, 50}, true, true, {{10, 10, 30, 30}}},
      {"left and top of the parent", {20, 20}, {40, 40}, {-5, -8}, {20, 20}, true, true, {{20, 20, 15, 12}}},
      {"cut by the root", {70, 60}, {60, 60}, {0, 0}, {50, 50}, true, true, {{70, 60, 30, 20}}},
      {"outside the parent", {0, 0}, {40, 40}, {45, 0}, {10, 10}, true, true, {}},
      {"hidden child", {0, 0}, {40, 40}, {0, 0}, {10, 10}, true, false, {}},
      {"hidden parent", {0, 0}, {40, 40}, {0, 0}, {10, 10}, false, true, {}},
      {"empty child", {0, 0}, {40, 40}, {5, 5}, {0, 10}, true, true, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    CTestLight* parent = Add(*root, c.parentAt, c.parentSize);
    CTestLight* child = Add(*parent, c.childAt, c.childSize);
    // Visibility is set after the insertion, and any repaint this causes is thrown away before the
    // child is invalidated.
    parent->Show(c.parentVisible);
    child->Show(c.childVisible);
    (void)Invalidated();
    {
      // The inner block ends the counter's life before RemoveAllChildren deletes the child whose
      // event it listens to.
      CCount ownRequests(child->GetInvalidatedEvent());
      // Whoever draws the child's subtree (a drag image, an adapter) hears
      // the same requests with their areas.
      struct CAreas : Core::TIArgCommand<const Core::C2DRectangle&>
      {
        void Execute(const Core::C2DRectangle& area) override { areas.push_back(area); }
        std::vector<Core::C2DRectangle> areas;
      } subtree;
      child->GetTreeGraphics()->GetRedrawEvent().AddListener(subtree);
      child->Invalidate();
      // The listener is a local object, so it must leave the event before the block ends. The
      // areas it collected stay readable for the check below.
      child->GetTreeGraphics()->GetRedrawEvent().RemoveListener(&subtree);
      EXPECT_EQ(Invalidated(), c.expected);
      // A hidden widget still marks itself; an empty one does nothing at all.
      EXPECT_EQ(ownRequests.count, c.childSize.width > 0 ? 1 : 0);
      // This area is in the child's own coordinates and is not clipped: in "cut by the parent" the
      // listener hears 50 x 50 while the host sees 30 x 30. A width of 0 picks out the empty
      // child, the one case where nothing is heard.
      EXPECT_EQ(subtree.areas, c.childSize.width > 0 ? std::vector<Core::C2DRectangle>{Core::C2DRectangle(
                                                           Core::C2DPoint(0, 0), c.childSize)}
                                                     : std::vector<Core::C2DRectangle>{});
    }
    // Deletes the parent and its child, so the next case starts with a bare root.
    root->RemoveAllChildren();
  }
}

// Placement repaints the old and the new area in the parent and leaves the
// widget's own picture valid; repeated values change nothing.
TEST_F(HostedTree, PlacementRepaintsTheParentOnlyAndOnlyOnChange)
{
  CTestLight* child = Add(*root, C2DPoint(10, 10), C2DSize(20, 20));
  (void)Invalidated();
  CCount own(child->GetInvalidatedEvent());
  CCount moved(child->GetPositionInWindowChangedEvent());
  CCount opacity(child->GetOpacityChangedEvent());
  CCount shown(child->GetVisibilityChangedEvent());
  child->SetPosition(C2DPoint(30, 5));
  // Two separate rectangles are expected, the old place first, and not one that encloses both.
  EXPECT_EQ(Invalidated(), (std::vector<NG::SRect>{{10, 10, 20, 20}, {30, 5, 20, 20}}));
  // The four calls from here repeat the current position, opacity and visibility, so neither a
  // repaint nor an event may follow.
  child->SetPosition(C2DPoint(30, 5));
  child->MoveBy(Core::C2DVector(0, 0));
  child->SetOpacity(1.0f);
  child->Show(true);
  EXPECT_TRUE(Invalidated().empty());
  // The one move counted is the first SetPosition; the repeated position and the zero vector added
  // nothing.
  EXPECT_EQ(moved.Take(), 1);
  // 1.5 is clamped to 1.0, which the widget already has, so no event fires. -1.0 is clamped to
  // 0.0, and that is the single change counted below.
  child->SetOpacity(1.5f);
  EXPECT_EQ(child->GetOpacity(), 1.0f);
  child->SetOpacity(-1.0f);
  EXPECT_EQ(child->GetOpacity(), 0.0f);
  EXPECT_EQ(opacity.Take(), 1);
  child->Show(false);
  child->Show(false);
  EXPECT_EQ(shown.Take(), 1);
  // The counter has run since before the first move, so this covers the moves, the opacity changes
  // and the hiding together.
  EXPECT_EQ(own.count, 0) << "placement does not dirty the widget's own picture";
}

// The drawing follows the same order: where the children overlap, the last
// one's colour shows.
TEST(LightWidgetTree, InsertionPlacesAndOwnershipFollowsTheLastInsert)
{
  // Black differs from the three children's colours, so a black pixel means that no child was
  // drawn there.
  CTestLight parent(C2DPoint(0, 0), C2DSize(50, 50), Core::CColor(0, 0, 0));
  CTestLight a(C2DPoint(0, 0), C2DSize(5, 5), Core::CColor(255, 0, 0));
  CTestLight b(C2DPoint(0, 0), C2DSize(5, 5), Core::CColor(0, 255, 0));
  // On the heap, unlike a and b, because the parent takes ownership of it later and deletes it.
  auto* c = new CTestLight(C2DPoint(0, 0), C2DSize(5, 5), Core::CColor(0, 0, 255));
  const std::map<const ILightWidget*, std::uint32_t> colours{{&a, 0xFF0000}, {&b, 0x00FF00}, {c, 0x0000FF}};
  parent.InsertChild(&a, false, nullptr);
  parent.InsertChild(&b, false, nullptr);
  parent.InsertChild(c, false, &a); // directly after a
  // Reads the children from first to last, which is also from bottom to top. GetChildren returns
  // an iterator that the caller must delete, hence the unique_ptr.
  const auto order = [&] {
    std::vector<ILightWidget*> children;
    const std::unique_ptr<Containers::I2WaysIterator<ILightWidget>> it(parent.GetChildren());
    for (it->Start(); !it->IsDone(); it->Next())
      children.push_back(it->GetCurrent());
    return children;
  };
  // Draws the whole tree into a small image and returns the colour of pixel (2, 2). That point
  // lies in the parent and in all three 5 x 5 children, so the topmost one decides the result.
  const auto shownOnTop = [&] {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
    cairo_t* context = cairo_create(image);
    {
      // The block destroys the surface wrapper before the cairo context it draws through is
      // released.
      Graphics::CairoDrawSurface surface(context);
      parent.GetTreeGraphics()->Draw(surface);
    }
    cairo_destroy(context);
    // Cairo wants pending drawing flushed before the pixels are read directly.
    cairo_surface_flush(image);
    // The stride is in bytes and may include padding, so the start of row 2 is found from it and
    // not from the width.
    const unsigned char* row = cairo_image_surface_get_data(image) + 2 * cairo_image_surface_get_stride(image);
    // RGB24 keeps each pixel in 32 bits with the top byte unused; the mask drops that byte so the
    // value compares with the map's.
    const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[2] & 0xFFFFFF;
    cairo_surface_destroy(image);
    return pixel;
  };
  // A null third argument put a and b at the end in turn, while naming a placed c between them.
  EXPECT_EQ(order(), (std::vector<ILightWidget*>{&a, c, &b}));
  EXPECT_EQ(shownOnTop(), colours.at(&b));
  parent.InsertChild(c, true, nullptr); // already there: only the ownership changes
  EXPECT_EQ(order(), (std::vector<ILightWidget*>{&a, c, &b}));
  a.BringToFront();
  EXPECT_EQ(order(), (std::vector<ILightWidget*>{c, &b, &a}));
  EXPECT_EQ(shownOnTop(), colours.at(&a));
  // A widget that is no child of the parent is answered with false.
  EXPECT_FALSE(parent.RemoveChild(&parent));
  // False does not mean that nothing was removed. The result tells whether the child was owned,
  // and so whether the caller must now delete it; a is detached all the same.
  EXPECT_FALSE(parent.RemoveChild(&a)) << "a was inserted unowned and keeps that through BringToFront";
  EXPECT_EQ(a.GetParent(), nullptr);
  EXPECT_EQ(shownOnTop(), colours.at(&b));
  // The iterator walks backwards too and stays done past either end.
  const std::unique_ptr<Containers::I2WaysIterator<ILightWidget>> it(parent.GetChildren());
  // Two children are left, c and b: the first step back reaches c and the second passes the start.
  it->Last();
  EXPECT_EQ(it->GetCurrent(), &b);
  it->Previous();
  it->Previous();
  EXPECT_TRUE(it->IsDone());
  // Takes out the unowned b first, so that c is the only child when RemoveAllChildren runs.
  parent.RemoveChild(&b);
  EXPECT_EQ(shownOnTop(), colours.at(c));
  parent.RemoveAllChildren(); // deletes c, which is owned now
  EXPECT_EQ(shownOnTop(), 0x000000u);
  // A parent that was emptied must accept and draw children again.
  parent.InsertChild(&b, false, nullptr);
  EXPECT_EQ(shownOnTop(), colours.at(&b));
  // b is a local declared after the parent and so is destroyed before it; it leaves the tree
  // first.
  parent.RemoveChild(&b);
}

TEST(LightWidgetTree, RemovingAllChildrenDeletesTheOwnedAndDetachesTheOthers)
{
  // Its destructor writes to a flag outside the object, so a test can check the deletion without
  // touching freed memory. The flag must outlive the widget.
  struct CDeleteRecorder : CTestLight
  {
    explicit CDeleteRecorder(bool& deleted) : CTestLight(C2DPoint(0, 0), C2DSize(5, 5)), m_deleted(deleted) {}
    ~CDeleteRecorder() override { m_deleted = true; }
    bool& m_deleted;
  };
  bool ownedDeleted = false, grandChildDeleted = false;
  CTestLight parent(C2DPoint(0, 0), C2DSize(50, 50));
  CTestLight kept(C2DPoint(0, 0), C2DSize(5, 5));
  auto* owned = new CDeleteRecorder(ownedDeleted);
  parent.InsertChild(owned, true, nullptr);
  parent.InsertChild(&kept, false, nullptr);
  // This one belongs to owned and not to the parent, so its flag shows that the deletion reaches
  // down through the levels.
  owned->InsertChild(new CDeleteRecorder(grandChildDeleted), true, nullptr);
  parent.RemoveAllChildren();
  EXPECT_TRUE(ownedDeleted);
  EXPECT_TRUE(grandChildDeleted);
  EXPECT_EQ(kept.GetParent(), nullptr);
  const std::unique_ptr<Containers::I2WaysIterator<ILightWidget>> it(parent.GetChildren());
  it->Start();
  EXPECT_TRUE(it->IsDone());
  // Removing an owned child hands it back without deleting it.
  auto* handed = new CDeleteRecorder(ownedDeleted = false);
  // The assignment in the constructor call above cleared ownedDeleted and passed a reference to
  // it, so the same flag now watches this widget.
  parent.InsertChild(handed, true, nullptr);
  EXPECT_TRUE(parent.RemoveChild(handed));
  EXPECT_FALSE(ownedDeleted);
  // The true from RemoveChild made the test the owner.
  delete handed;
}

// The state is derived from enabled, hover and focus; every change fires once.
TEST_F(HostedTree, StateFollowsEnabledHoverAndFocus)
{
  CTestLight* widget = Add(*root, C2DPoint(10, 10), C2DSize(20, 20));
  // GetState returns a const reference, while the event to listen to is reached through a
  // non-const one; the cast bridges that and changes no value.
  CCount changes(const_cast<Core::TIConstValue<IWidgetBase::EWidgetState>&>(widget->GetState()).GetValueChangedEvent());
  const auto state = [&] { return widget->GetState().GetValue(); };
  EXPECT_EQ(state(), IWidgetBase::kNormal);
  widget->SetFocus(true);
  EXPECT_TRUE(widget->HasFocus());
  EXPECT_EQ(state(), IWidgetBase::kFocus);
  const Private::CDummyEvent plain;
  const NG::SMouseEvent at = Testing::MouseAt(NG::EMouseEventKind::kEnter, 5, 5);
  const Private::CPlatformMouseEvent enter(at);
  // Calls the widget's own dispatcher and bypasses the host's routing, so no real pointer position
  // plays a part.
  widget->GetMouseDispatcher()->OnMouseEnter(enter);
  EXPECT_EQ(state(), IWidgetBase::kHover) << "hover wins over focus";
  // Disabling covers hover and focus without clearing them: enabling brings hover back, and the
  // mouse leaving then uncovers the focus that was held all along.
  widget->SetEnabled(false);
  EXPECT_EQ(state(), IWidgetBase::kDisabled);
  widget->SetEnabled(true);
  EXPECT_EQ(state(), IWidgetBase::kHover);
  widget->GetMouseDispatcher()->OnMouseLeave(plain);
  EXPECT_EQ(state(), IWidgetBase::kFocus);
  widget->SetFocus(false);
  EXPECT_EQ(state(), IWidgetBase::kNormal);
  // The six are focus, hover, disabled, hover, focus and normal. An intermediate state on the way,
  // such as normal between disabled and hover, would raise the count.
  EXPECT_EQ(changes.count, 6);
  // Without accepting the focus, SetFocus does nothing.
  widget->SetAcceptFocus(false);
  widget->SetFocus(true);
  EXPECT_FALSE(widget->HasFocus());
}

// A widget never becomes its own descendant: every walk of the tree would
// go round for ever.
TEST(LightWidgetTree, AnAncestorIsNeverInsertedBelowItself)
{
  CTestLight top(C2DPoint(0, 0), C2DSize(50, 50));
  CTestLight middle(C2DPoint(0, 0), C2DSize(40, 40));
  top.InsertChild(&middle, false, nullptr);
  // Tries three ways to close a loop: an ancestor below its child, a widget below itself, and the
  // first again from the child's side through SetParent. The calls report nothing, so the tree is
  // read afterwards.
  middle.InsertChild(&top, false, nullptr);
  middle.InsertChild(&middle, false, nullptr);
  top.SetParent(&middle, false, nullptr);
  EXPECT_EQ(top.GetParent(), nullptr);
  EXPECT_EQ(middle.GetParent(), &top);
  const std::unique_ptr<Containers::I2WaysIterator<ILightWidget>> children(middle.GetChildren());
  children->Start();
  EXPECT_TRUE(children->IsDone());
  // middle is a local that is destroyed before top, so it is detached first.
  top.RemoveChild(&middle);
}

TEST(LightWidgetTree, HitTestingFollowsTheBoundsAndTheGraphics)
{
  CTestLight disc(C2DPoint(0, 0), C2DSize(20, 20), Core::CColor(0, 0, 0), /*disc=*/true);
  EXPECT_TRUE(disc.HitTest(C2DPoint(10, 10)));
  EXPECT_FALSE(disc.HitTest(C2DPoint(0, 0))) << "the corner lies outside the disc";
  CTestLight block(C2DPoint(0, 0), C2DSize(20, 20));
  EXPECT_TRUE(block.HitTest(C2DPoint(0, 0)));
  // With a width of 20 the last column is x = 19, so 20 is already outside, while (0, 0) above is
  // inside.
  EXPECT_FALSE(block.HitTest(C2DPoint(20, 0)));
  EXPECT_FALSE(block.HitTest(C2DPoint(-1, 5)));
}

// A drag source and a drop target registered with a counted fake manager.
class CRecordingManager : public virtual IInputManager
{
public:
  // Returns the former holder and stores the new one. Neither widget is told, so a test sees just
  // the pointer.
  ILightWidget* SetFocus(ILightWidget* widget) override { return std::exchange(focus, widget); }
  ILightWidget* GetFocus() const override { return focus; }
  void UpdateAutoFocus() override {}
  ILightWidget* SetCapture(ILightWidget* widget) override { return std::exchange(capture, widget); }
  ILightWidget* GetCapture() const override { return capture; }
  bool HasCapture(const ILightWidget* widget) const override { return widget == capture; }
  // Additions and removals are summed, so a removal too many shows as a negative count and a
  // missing one as a positive count.
  void RegisterDragSource(bool add) override { sources += add ? 1 : -1; }
  // A type whose count falls back to 0 keeps its entry, which is why the test expects zeros and
  // not an empty map.
  void RegisterDropType(const char* type, bool add) override { types[type] += add ? 1 : -1; }
  // Compares and stores the address without calling the widget, so this also works while the
  // widget is being destroyed.
  void ForgetWidget(ILightWidget* widget) override
  {
    forgotten.insert(widget);
    if (widget == focus)
      focus = nullptr;
    if (widget == capture)
      capture = nullptr;
  }
  ILightWidget* SetTouchWidget(ILightWidget*, int64_t) override { return nullptr; }
  ILightWidget* GetTouchWidget(int64_t) const override { return nullptr; }

  ILightWidget* focus = nullptr;
  ILightWidget* capture = nullptr;
  int sources = 0;
  std::map<std::string, int> types;
  std::set<ILightWidget*> forgotten;
};

class CTarget : public virtual IDragDropTarget
{
public:
  explicit CTarget(std::vector<Core::CCharString> types) : m_types(std::move(types)) {}
  bool IsActiveAt(const C2DPoint&) override { return true; }
  // The iterator is given the address of m_types, so the target must stay alive while one is in
  // use.
  CFormatsIterator* BuildSupportedTypesIterator() const override
  {
    return new Detail::TFormatNamesIterator<std::vector<Core::CCharString>>(&m_types);
  }
  int DragEnter(System::IClipboard&, const IMouseEvent&, int) override { return 0; }
  int DragOver(System::IClipboard&, const IMouseEvent&, int) override { return 0; }
  void DragLeave(System::IClipboard&, const IMouseEvent&, int) override {}
  int PrepareForDrop(System::IClipboard&, const IMouseEvent&, int) override { return 0; }
  int Drop(System::IClipboard&, const IMouseEvent&, int) override { return 0; }

private:
  std::vector<Core::CCharString> m_types;
};

class CSource : public virtual IDragDropSource
{
public:
  CFormatsIterator* CreateFormatsIterator() override { return nullptr; }
  bool WriteData(System::IClipboard&, const char*) override { return false; }
  // Active at every point, so a null from GetDragSourceAt must come from the widget's own check of
  // its bounds.
  bool IsActiveAt(const C2DPoint&) override { return true; }
  Graphics::I2DGraphics* GetDragImage() override { return nullptr; }
  C2DPoint GetDragImagePosition() override { return C2DPoint(); }
  bool HasFormat(const char*) override { return false; }
  int BeginDrag(const C2DPoint&, const IMouseEvent&) override { return 1; }
  void SetDragOperation(int) override {}
  void EndDrag(int) override {}
};

// Registrations follow a subtree in and out of a hosted tree, so the counts
// come back to zero when it leaves; a removed or destroyed widget is
// forgotten with its subtree.
TEST(LightWidgetTree, RegistrationsAndForgettingFollowTheSubtree)
{
  CRecordingManager manager;
  CTestLight root(C2DPoint(0, 0), C2DSize(50, 50));
  // The root gets a manager but no host, which is enough to follow registrations without a view or
  // window.
  root.Attach(nullptr, &manager);
  CTestLight branch(C2DPoint(0, 0), C2DSize(40, 40));
  CTestLight leaf(C2DPoint(1, 1), C2DSize(5, 5));
  CSource source;
  CTarget a({"A"}), ab({"A", "B"});
  EXPECT_TRUE(leaf.AddDragSource(&source));
  EXPECT_TRUE(leaf.AddDragSource(&source)); // two entries, one registration
  EXPECT_TRUE(leaf.AddDropTarget(&a));
  branch.InsertChild(&leaf, false, nullptr);
  branch.AddDropTarget(&ab);
  // Up to here the branch was attached to no manager. This one insertion has to report the drag
  // source and the drop types of both widgets.
  root.InsertChild(&branch, false, nullptr);
  EXPECT_EQ(manager.sources, 1);
  // "A" is counted for the leaf's target and for the branch's, "B" for the branch's alone.
  EXPECT_EQ(manager.types, (std::map<std::string, int>{{"A", 2}, {"B", 1}}));
  EXPECT_EQ(leaf.GetDragSourceAt(C2DPoint(2, 2)), &source);
  EXPECT_EQ(leaf.GetDragSourceAt(C2DPoint(9, 9)), nullptr) << "outside the widget";
  // Set straight in the fake, so that the null expected below can come only from the leaf being
  // forgotten.
  manager.focus = &leaf;
  root.RemoveChild(&branch);
  EXPECT_EQ(manager.sources, 0);
  EXPECT_EQ(manager.types, (std::map<std::string, int>{{"A", 0}, {"B", 0}}));
  // Just the branch was removed, but the leaf below it must be reported as well; the root stays
  // and is absent.
  EXPECT_EQ(manager.forgotten, (std::set<ILightWidget*>{&branch, &leaf}));
  EXPECT_EQ(manager.focus, nullptr);
  // Destroying a hosted widget also tells the manager.
  auto* doomed = new CTestLight(C2DPoint(0, 0), C2DSize(5, 5));
  root.InsertChild(doomed, true, nullptr);
  // The pointer is dead after RemoveAllChildren, so the test checks the manager's capture against
  // null and never uses doomed again.
  manager.capture = doomed;
  root.RemoveAllChildren();
  EXPECT_EQ(manager.capture, nullptr);
  // The source was added twice, so two removals succeed and the third finds no entry.
  EXPECT_TRUE(leaf.RemoveDragSource(&source));
  EXPECT_TRUE(leaf.RemoveDragSource(&source));
  EXPECT_FALSE(leaf.RemoveDragSource(&source));
  branch.RemoveChild(&leaf);
  root.Attach(nullptr, nullptr);
}

// The scale of the host's view reaches every graphics of a tree attached to it.
TEST(LightWidgetTree, TheHostsScaleRefreshesTheWholeTree)
{
  struct CScaleGraphics : Testing::CTestGraphics
  {
    CScaleGraphics() : CTestGraphics(C2DSize(5, 5), Core::CColor(0, 0, 0)) {}
    // Keeps the scale it was last given. The start value 0 is no real scale and so shows that a
    // refresh never came.
    void Refresh(double scale) override { last = scale; }
    double last = 0;
  };
  // Sits two levels below the root, so it sees the scale only if the refresh goes down the tree.
  // The light widget that receives it owns it.
  auto* deep = new CScaleGraphics();
  auto* root = new CTestLight(C2DPoint(0, 0), C2DSize(10, 10));
  auto* child = new CTestLight(C2DPoint(0, 0), C2DSize(10, 10));
  child->InsertChild(new LightWidgets::CGraphicsLightWidget(deep, true), true, nullptr);
  root->InsertChild(child, true, nullptr);
  NG::INativeWindow* window = NG::GetNativeGUI().CreateWindow({0, 0, 50, 50}, 0);
  // The cast relies on the off-screen back end having made the window. A scale of 2.0 can be told
  // apart from the usual 1.0.
  static_cast<NG::COffscreenWindow*>(window)->SetBackingScaleFactor(2.0);
  {
    // The block ends the host before its window is closed, and deep is read while the host still
    // exists.
    CTestLightHost host(root);
    host.Create(&window->GetContentView());
    root->SetParent(nullptr, true, nullptr); // detach and attach again, now that the view exists
    root->Attach(&host, &host.Manager());
    EXPECT_EQ(deep->last, 2.0);
  }
  window->Close();
}

} // namespace
} // namespace Korva::GUI
